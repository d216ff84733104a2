/*
 * Stores and loads the competitor apps a user watches, and builds their store page address. One
 * row mapping, competitorRows, serves every insert, update and select, so the columns and the
 * struct's fields are paired in a single place. Each function that reads or writes competitor rows
 * first ensures the table exists, so callers need no setup call. Snapshots live in their own table
 * and are reached through the competitor's id.
 */
#include "Core/Tracking/TrackedCompetitor.hpp"

#include "Core/Foundation/Text.hpp"
#include "Core/Foundation/URL.hpp"
#include "Core/PublicStore/ASOError.hpp"
#include "Core/Stores/CoreStore.hpp"
#include "Core/Stores/RowMapping.hpp"
#include "Core/Tracking/CompetitorSnapshot.hpp"

namespace vantrel {

namespace {

// A new column has to be added both here and in the CREATE TABLE statement of table(), since the
// SQL built from this mapping names its columns.
const RowMapping<TrackedCompetitor>& competitorRows() {
    using C = TrackedCompetitor;
    static const RowMapping<C> rows({
        columns::uuid("id", &C::id),
        columns::text("appStoreId", &C::appStoreId),
        columns::text("country", &C::country),
        columns::text("displayName", &C::displayName),
        columns::text("notes", &C::notes),
        columns::instant("createdAt", &C::createdAt),
        columns::optionalUUID("app", &C::app),
    });
    return rows;
}

}  // namespace

// The country is lower-cased here only; code that assigns the field directly must do so itself, as
// neither insert nor save in this class does it.
TrackedCompetitor::TrackedCompetitor(std::string id, std::string appStoreId, const std::string& country,
                                     std::string displayName, std::string notes, TimePoint createdAt,
                                     std::optional<std::string> app)
    : id(std::move(id)),
      appStoreId(std::move(appStoreId)),
      country(text::lowercased(country)),
      displayName(std::move(displayName)),
      notes(std::move(notes)),
      createdAt(createdAt),
      app(std::move(app)) {}

std::vector<CompetitorSnapshot> TrackedCompetitor::snapshots(CoreStore& store) const {
    return CompetitorSnapshot::forCompetitor(store, id);
}

// Loads all of the competitor's snapshots to pick one, so the cost grows with the length of its
// history.
std::optional<CompetitorSnapshot> TrackedCompetitor::latestSnapshot(CoreStore& store) const {
    return CompetitorSnapshot::latest(snapshots(store));
}

std::optional<std::string> TrackedCompetitor::appStoreURL(const std::string& webBaseURL) const {
    if (appStoreId.empty() || country.empty())
        return std::nullopt;
    // The base is normalized before it is checked, so the check sees the same text that the
    // address is built from. An invalid base is reported by exception, which is turned into an
    // absent address here.
    const auto base = publicstore::normalizedBase(webBaseURL);
    try {
        publicstore::requireValidBase(base);
    } catch (const ASOError&) {
        return std::nullopt;
    }
    return base + "/" + url::encodeSegment(country) + "/app/id" + url::encodeSegment(appStoreId);
}

// "persistentID" only orders the rows: the model is known by its "id".
const ModelTable& TrackedCompetitor::table() {
    // AUTOINCREMENT never reuses a number, so ordering by it gives insertion order even after
    // deletions. The "app" column may be null; such a row belongs to no app and forApp does not
    // find it. The index serves forApp's lookup. IF NOT EXISTS leaves an existing table untouched,
    // so editing the column list here does not alter stores already created.
    static const ModelTable table{
        "TrackedCompetitor",
        {R"(CREATE TABLE IF NOT EXISTS "TrackedCompetitor" (
    "persistentID" INTEGER PRIMARY KEY AUTOINCREMENT,
    "id" TEXT NOT NULL UNIQUE,
    "appStoreId" TEXT NOT NULL,
    "country" TEXT NOT NULL,
    "displayName" TEXT NOT NULL,
    "notes" TEXT NOT NULL,
    "createdAt" INTEGER NOT NULL,
    "app" TEXT REFERENCES "ManagedApp"("id") ON DELETE CASCADE))",
         R"(CREATE INDEX IF NOT EXISTS "TrackedCompetitor_app" ON "TrackedCompetitor"("app"))"},
        "persistentID"};
    return table;
}

// The id is unique in the table, so inserting a competitor whose id is already stored fails
// instead of replacing the row.
void TrackedCompetitor::insert(CoreStore& store, const TrackedCompetitor& competitor) {
    store.ensureTables(table());
    const auto& rows = competitorRows();
    auto statement = store.connection().prepare(rows.insertInto("TrackedCompetitor"));
    rows.bind(statement, competitor);
    statement.run();
    store.announce("TrackedCompetitor");
}

void TrackedCompetitor::save(CoreStore& store, const TrackedCompetitor& competitor) {
    store.ensureTables(table());
    const auto& rows = competitorRows();
    // The WHERE clause reuses the parameter number the mapping gives "id", so the single bind
    // below supplies both the new values and the row to match.
    auto statement =
        store.connection().prepare(R"(UPDATE "TrackedCompetitor" SET )" + rows.assignments("id") +
                                   R"( WHERE "id" = ?)" + std::to_string(rows.position("id")));
    rows.bind(statement, competitor);
    // No matching row means the competitor was never inserted or has since been removed. That is
    // an error, not a reason to insert it, and no change is announced.
    if (statement.run() == 0)
        throw StoreError(StoreError::Kind::saveFailed,
                         "The tracked competitor " + competitor.id + " is not in the data store.");
    store.announce("TrackedCompetitor");
}

std::optional<TrackedCompetitor> TrackedCompetitor::find(CoreStore& store, const std::string& id) {
    store.ensureTables(table());
    auto query =
        store.connection().prepare(competitorRows().selectFrom("TrackedCompetitor", R"(WHERE "id" = ?)"));
    // The id is brought to canonical form first, because the SQL compares it as plain text.
    query.bind(1, std::string_view(CoreStore::canonicalUUID(id)));
    return competitorRows().readOne(query);
}

std::vector<TrackedCompetitor> TrackedCompetitor::forApp(CoreStore& store, const std::string& appID) {
    store.ensureTables(table());
    auto query = store.connection().prepare(
        competitorRows().selectFrom("TrackedCompetitor", R"(WHERE "app" = ? ORDER BY "persistentID")"));
    query.bind(1, std::string_view(CoreStore::canonicalUUID(appID)));
    return competitorRows().readAll(query);
}

void TrackedCompetitor::remove(CoreStore& store, const std::string& id) {
    store.ensureTables(table());
    // The snapshot table is ensured as well, because the cascading delete also reaches it and it
    // may not have been created yet if no snapshot was ever stored.
    store.ensureTables(CompetitorSnapshot::table());
    store.deleteWithCascades("TrackedCompetitor", id);  // its snapshots go with it
}

}  // namespace vantrel
