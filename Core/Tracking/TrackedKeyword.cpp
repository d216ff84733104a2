#include "Tracking/TrackedKeyword.hpp"

#include "Foundation/Text.hpp"
#include "Stores/CoreStore.hpp"
#include "Tracking/KeywordSnapshot.hpp"

namespace vantrel {

namespace {

constexpr const char* kColumns = R"("id", "term", "country", "notes", "createdAt", "updatedAt", "app")";

TrackedKeyword readRow(const SQLiteStatement& row) {
    return TrackedKeyword(row.text(0), row.text(1), row.text(2), row.text(3),
                          timePointFromNanoseconds(row.integer(4)), timePointFromNanoseconds(row.integer(5)),
                          row.optionalText(6));
}

std::vector<TrackedKeyword> select(CoreStore& store, const std::string& where, const std::string& value) {
    store.ensureTables(TrackedKeyword::table());
    auto statement =
        store.connection().prepare(std::string("SELECT ") + kColumns + R"( FROM "TrackedKeyword" WHERE )" +
                                   where + R"( ORDER BY "rowid")");
    statement.bind(1, std::string_view(value));
    std::vector<TrackedKeyword> out;
    while (statement.step())
        out.push_back(readRow(statement));
    return out;
}

}  // namespace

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
    return KeywordSnapshot::latest(snapshots(store));
}

const ModelTable& TrackedKeyword::table() {
    static const ModelTable table{
        "TrackedKeyword",
        {R"(CREATE TABLE IF NOT EXISTS "TrackedKeyword" (
    "id" TEXT NOT NULL UNIQUE,
    "term" TEXT NOT NULL,
    "country" TEXT NOT NULL,
    "notes" TEXT NOT NULL,
    "createdAt" INTEGER NOT NULL,
    "updatedAt" INTEGER NOT NULL,
    "app" TEXT REFERENCES "ManagedApp"("id") ON DELETE CASCADE))",
         R"(CREATE INDEX IF NOT EXISTS "TrackedKeyword_app" ON "TrackedKeyword"("app"))"}};
    return table;
}

void TrackedKeyword::insert(CoreStore& store, const TrackedKeyword& keyword) {
    store.ensureTables(table());
    store.connection()
        .prepare(std::string(R"(INSERT INTO "TrackedKeyword" ()") + kColumns +
                 ") VALUES (?, ?, ?, ?, ?, ?, ?)")
        .bind(1, std::string_view(CoreStore::canonicalUUID(keyword.id)))
        .bind(2, std::string_view(keyword.term))
        .bind(3, std::string_view(keyword.country))
        .bind(4, std::string_view(keyword.notes))
        .bind(5, nanosecondsSinceEpoch(keyword.createdAt))
        .bind(6, nanosecondsSinceEpoch(keyword.updatedAt))
        .bind(7, keyword.app ? std::optional(CoreStore::canonicalUUID(*keyword.app)) : std::nullopt)
        .run();
    store.changes().emit("TrackedKeyword");
}

void TrackedKeyword::save(CoreStore& store, const TrackedKeyword& keyword) {
    store.ensureTables(table());
    const auto changed =
        store.connection()
            .prepare(R"(UPDATE "TrackedKeyword" SET "term" = ?, "country" = ?, "notes" = ?, "createdAt" = ?,
                        "updatedAt" = ?, "app" = ? WHERE "id" = ?)")
            .bind(1, std::string_view(keyword.term))
            .bind(2, std::string_view(keyword.country))
            .bind(3, std::string_view(keyword.notes))
            .bind(4, nanosecondsSinceEpoch(keyword.createdAt))
            .bind(5, nanosecondsSinceEpoch(keyword.updatedAt))
            .bind(6, keyword.app ? std::optional(CoreStore::canonicalUUID(*keyword.app)) : std::nullopt)
            .bind(7, std::string_view(CoreStore::canonicalUUID(keyword.id)))
            .run();
    if (changed == 0)
        throw StoreError(StoreError::Kind::saveFailed,
                         "The tracked keyword " + keyword.id + " is not in the data store.");
    store.changes().emit("TrackedKeyword");
}

std::optional<TrackedKeyword> TrackedKeyword::find(CoreStore& store, const std::string& id) {
    auto rows = select(store, R"("id" = ?)", CoreStore::canonicalUUID(id));
    if (rows.empty())
        return std::nullopt;
    return std::move(rows.front());
}

std::vector<TrackedKeyword> TrackedKeyword::forApp(CoreStore& store, const std::string& appID) {
    return select(store, R"("app" = ?)", CoreStore::canonicalUUID(appID));
}

void TrackedKeyword::remove(CoreStore& store, const std::string& id) {
    store.ensureTables(table());
    store.ensureTables(KeywordSnapshot::table());
    store.connection()
        .prepare(R"(DELETE FROM "TrackedKeyword" WHERE "id" = ?)")
        .bind(1, std::string_view(CoreStore::canonicalUUID(id)))
        .run();
    store.changes().emit("TrackedKeyword");
}

}  // namespace vantrel
