#include "Tracking/TrackedCompetitor.hpp"

#include "Foundation/Text.hpp"
#include "Foundation/URL.hpp"
#include "Stores/CoreStore.hpp"
#include "Tracking/ASOError.hpp"
#include "Tracking/CompetitorSnapshot.hpp"

namespace vantrel {

namespace {

constexpr const char* kColumns =
    R"("id", "appStoreId", "country", "displayName", "notes", "createdAt", "app")";

std::vector<TrackedCompetitor> select(CoreStore& store, const std::string& where, const std::string& value) {
    store.ensureTables(TrackedCompetitor::table());
    auto row =
        store.connection().prepare(std::string("SELECT ") + kColumns + R"( FROM "TrackedCompetitor" WHERE )" +
                                   where + R"( ORDER BY "rowid")");
    row.bind(1, std::string_view(value));
    std::vector<TrackedCompetitor> out;
    while (row.step())
        out.emplace_back(row.text(0), row.text(1), row.text(2), row.text(3), row.text(4),
                         timePointFromNanoseconds(row.integer(5)), row.optionalText(6));
    return out;
}

std::optional<std::string> canonicalApp(const std::optional<std::string>& app) {
    return app ? std::optional(CoreStore::canonicalUUID(*app)) : std::nullopt;
}

}  // namespace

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

std::optional<CompetitorSnapshot> TrackedCompetitor::latestSnapshot(CoreStore& store) const {
    return CompetitorSnapshot::latest(snapshots(store));
}

std::optional<std::string> TrackedCompetitor::appStoreURL(const std::string& webBaseURL) const {
    if (appStoreId.empty() || country.empty())
        return std::nullopt;
    const auto base = publicstore::normalizedBase(webBaseURL);
    try {
        publicstore::requireValidBase(base);
    } catch (const ASOError&) {
        return std::nullopt;
    }
    return base + "/" + url::encodeSegment(country) + "/app/id" + url::encodeSegment(appStoreId);
}

const ModelTable& TrackedCompetitor::table() {
    static const ModelTable table{
        "TrackedCompetitor",
        {R"(CREATE TABLE IF NOT EXISTS "TrackedCompetitor" (
    "id" TEXT NOT NULL UNIQUE,
    "appStoreId" TEXT NOT NULL,
    "country" TEXT NOT NULL,
    "displayName" TEXT NOT NULL,
    "notes" TEXT NOT NULL,
    "createdAt" INTEGER NOT NULL,
    "app" TEXT REFERENCES "ManagedApp"("id") ON DELETE CASCADE))",
         R"(CREATE INDEX IF NOT EXISTS "TrackedCompetitor_app" ON "TrackedCompetitor"("app"))"}};
    return table;
}

void TrackedCompetitor::insert(CoreStore& store, const TrackedCompetitor& competitor) {
    store.ensureTables(table());
    store.connection()
        .prepare(std::string(R"(INSERT INTO "TrackedCompetitor" ()") + kColumns +
                 ") VALUES (?, ?, ?, ?, ?, ?, ?)")
        .bind(1, std::string_view(CoreStore::canonicalUUID(competitor.id)))
        .bind(2, std::string_view(competitor.appStoreId))
        .bind(3, std::string_view(competitor.country))
        .bind(4, std::string_view(competitor.displayName))
        .bind(5, std::string_view(competitor.notes))
        .bind(6, nanosecondsSinceEpoch(competitor.createdAt))
        .bind(7, canonicalApp(competitor.app))
        .run();
    store.changes().emit("TrackedCompetitor");
}

void TrackedCompetitor::save(CoreStore& store, const TrackedCompetitor& competitor) {
    store.ensureTables(table());
    const auto changed =
        store.connection()
            .prepare(R"(UPDATE "TrackedCompetitor" SET "appStoreId" = ?, "country" = ?, "displayName" = ?,
                        "notes" = ?, "createdAt" = ?, "app" = ? WHERE "id" = ?)")
            .bind(1, std::string_view(competitor.appStoreId))
            .bind(2, std::string_view(competitor.country))
            .bind(3, std::string_view(competitor.displayName))
            .bind(4, std::string_view(competitor.notes))
            .bind(5, nanosecondsSinceEpoch(competitor.createdAt))
            .bind(6, canonicalApp(competitor.app))
            .bind(7, std::string_view(CoreStore::canonicalUUID(competitor.id)))
            .run();
    if (changed == 0)
        throw StoreError(StoreError::Kind::saveFailed,
                         "The tracked competitor " + competitor.id + " is not in the data store.");
    store.changes().emit("TrackedCompetitor");
}

std::optional<TrackedCompetitor> TrackedCompetitor::find(CoreStore& store, const std::string& id) {
    auto rows = select(store, R"("id" = ?)", CoreStore::canonicalUUID(id));
    if (rows.empty())
        return std::nullopt;
    return std::move(rows.front());
}

std::vector<TrackedCompetitor> TrackedCompetitor::forApp(CoreStore& store, const std::string& appID) {
    return select(store, R"("app" = ?)", CoreStore::canonicalUUID(appID));
}

void TrackedCompetitor::remove(CoreStore& store, const std::string& id) {
    store.ensureTables(table());
    store.ensureTables(CompetitorSnapshot::table());
    store.connection()
        .prepare(R"(DELETE FROM "TrackedCompetitor" WHERE "id" = ?)")
        .bind(1, std::string_view(CoreStore::canonicalUUID(id)))
        .run();
    store.changes().emit("TrackedCompetitor");
}

}  // namespace vantrel
