/*
 * Stores TrackedKeyword values as rows of one table and reads them back. The column list in
 * keywordRows drives the insert, the update and the whole-row selects, while table() holds the
 * matching DDL by hand. Store functions call ensureTables before touching the table, so they work
 * on a store that does not have it yet. insert and save announce the change under the keyword's
 * app, and save uses appOf to learn which app held the row before.
 */
#include "Core/Tracking/TrackedKeyword.hpp"

#include "Core/Foundation/Text.hpp"
#include "Core/Stores/CoreStore.hpp"
#include "Core/Stores/RowMapping.hpp"
#include "Core/Tracking/KeywordSnapshot.hpp"

namespace vantrel {

namespace {

// Built on the first call and shared afterwards. The column names must match those in table().
// "persistentID" is not listed, so an insert leaves it for SQLite to assign.
const RowMapping<TrackedKeyword>& keywordRows() {
    using K = TrackedKeyword;
    static const RowMapping<K> rows({
        columns::uuid("id", &K::id),
        columns::text("term", &K::term),
        columns::text("country", &K::country),
        columns::text("notes", &K::notes),
        columns::instant("createdAt", &K::createdAt),
        columns::instant("updatedAt", &K::updatedAt),
        columns::optionalUUID("app", &K::app),
    });
    return rows;
}

}  // namespace

// Lowers the country here, so "US" is kept as "us". Code that sets the field directly bypasses
// this.
TrackedKeyword::TrackedKeyword(std::string id, std::string term, const std::string& country,
                               std::string notes, TimePoint createdAt, TimePoint updatedAt,
                               std::optional<std::string> app)
    : id(std::move(id)),
      term(std::move(term)),
      country(text::lowercased(country)),
      notes(std::move(notes)),
      createdAt(createdAt),
      updatedAt(updatedAt),
      app(std::move(app)) {}

std::vector<KeywordSnapshot> TrackedKeyword::snapshots(CoreStore& store) const {
    return KeywordSnapshot::forKeyword(store, id);
}

std::optional<KeywordSnapshot> TrackedKeyword::latestSnapshot(CoreStore& store) const {
    return KeywordSnapshot::latestForKeyword(store, id);
}

// "persistentID" only orders the rows: the model is known by its "id".
const ModelTable& TrackedKeyword::table() {
    // AUTOINCREMENT never hands out a used number again, so ordering by "persistentID" stays
    // insertion order even after deletions. IF NOT EXISTS leaves an existing table as it is: a
    // column added here does not reach it.
    static const ModelTable table{
        "TrackedKeyword",
        {R"(CREATE TABLE IF NOT EXISTS "TrackedKeyword" (
    "persistentID" INTEGER PRIMARY KEY AUTOINCREMENT,
    "id" TEXT NOT NULL UNIQUE,
    "term" TEXT NOT NULL,
    "country" TEXT NOT NULL,
    "notes" TEXT NOT NULL,
    "createdAt" INTEGER NOT NULL,
    "updatedAt" INTEGER NOT NULL,
    "app" TEXT REFERENCES "ManagedApp"("id") ON DELETE CASCADE))",
         R"(CREATE INDEX IF NOT EXISTS "TrackedKeyword_app" ON "TrackedKeyword"("app"))"},
        "persistentID"};
    return table;
}

void TrackedKeyword::insert(CoreStore& store, const TrackedKeyword& keyword) {
    store.ensureTables(table());
    const auto& rows = keywordRows();
    auto statement = store.connection().prepare(rows.insertInto("TrackedKeyword"));
    rows.bind(statement, keyword);
    statement.run();
    // Comes after run(), so an insert that throws is not announced.
    store.announce("TrackedKeyword", keyword.app);
}

void TrackedKeyword::save(CoreStore& store, const TrackedKeyword& keyword) {
    store.ensureTables(table());
    const auto& rows = keywordRows();
    auto& db = store.connection();
    db.transaction([&] {
        // A keyword moved to another app is news of the app it left too.
        const auto before = appOf(store, keyword.id);
        // The numbered placeholder points back at the parameter rows.bind fills for "id", so the
        // WHERE clause needs no bind of its own.
        auto& statement = db.reused(R"(UPDATE "TrackedKeyword" SET )" + rows.assignments("id") +
                                    R"( WHERE "id" = ?)" + std::to_string(rows.position("id")));
        rows.bind(statement, keyword);
        // No row changed means the id is not stored. The throw comes before both announcements.
        if (statement.run() == 0)
            throw StoreError(StoreError::Kind::saveFailed,
                             "The tracked keyword " + keyword.id + " is not in the data store.");
        store.announce("TrackedKeyword", keyword.app);
        if (before != keyword.app)
            store.announce("TrackedKeyword", before);
    });
}

// A missing row and a row with a null app both give nullopt, so callers cannot tell them apart
// here.
std::optional<std::string> TrackedKeyword::appOf(CoreStore& store, const std::string& id) {
    store.ensureTables(table());
    auto& query = store.connection().reused(R"(SELECT "app" FROM "TrackedKeyword" WHERE "id" = ?)");
    query.bind(1, std::string_view(CoreStore::canonicalUUID(id)));
    auto app = query.step() ? query.optionalText(0) : std::nullopt;
    // The statement is shared through reused(), so it is reset once the app has been read out,
    // rather than left open on its row.
    query.reset();
    return app;
}

std::optional<TrackedKeyword> TrackedKeyword::find(CoreStore& store, const std::string& id) {
    store.ensureTables(table());
    auto query = store.connection().prepare(keywordRows().selectFrom("TrackedKeyword", R"(WHERE "id" = ?)"));
    query.bind(1, std::string_view(CoreStore::canonicalUUID(id)));
    return keywordRows().readOne(query);
}

std::vector<TrackedKeyword> TrackedKeyword::forApp(CoreStore& store, const std::string& appID) {
    store.ensureTables(table());
    auto query = store.connection().prepare(
        keywordRows().selectFrom("TrackedKeyword", R"(WHERE "app" = ? ORDER BY "persistentID")"));
    query.bind(1, std::string_view(CoreStore::canonicalUUID(appID)));
    return keywordRows().readAll(query);
}

void TrackedKeyword::remove(CoreStore& store, const std::string& id) {
    store.ensureTables(table());
    // The delete reaches the snapshots too, so their table is ensured first.
    store.ensureTables(KeywordSnapshot::table());
    store.deleteWithCascades("TrackedKeyword", id);  // its snapshots go with it
}

}  // namespace vantrel
