#include "Tracking/KeywordSnapshot.hpp"

#include "Stores/CoreStore.hpp"
#include "Tracking/LatestCapture.hpp"
#include "Tracking/TrackedKeyword.hpp"

namespace vantrel {

std::optional<KeywordSnapshot> KeywordSnapshot::latest(const std::vector<KeywordSnapshot>& snapshots) {
    return latestCapture(snapshots);
}

const ModelTable& KeywordSnapshot::table() {
    static const ModelTable table{
        "KeywordSnapshot",
        {R"(CREATE TABLE IF NOT EXISTS "KeywordSnapshot" (
    "id" TEXT NOT NULL UNIQUE,
    "capturedAt" INTEGER NOT NULL,
    "prefixUsed" TEXT,
    "autocompleteRank" INTEGER,
    "autocompleteTotal" INTEGER,
    "ourRank" INTEGER,
    "totalSearchResults" INTEGER NOT NULL,
    "top10AuthorityMean" REAL,
    "top10AppIds" TEXT NOT NULL,
    "keyword" TEXT REFERENCES "TrackedKeyword"("id") ON DELETE CASCADE))",
         R"(CREATE INDEX IF NOT EXISTS "KeywordSnapshot_keyword" ON "KeywordSnapshot"("keyword"))"}};
    return table;
}

void KeywordSnapshot::insert(CoreStore& store, const KeywordSnapshot& snapshot) {
    store.ensureTables(TrackedKeyword::table());
    store.ensureTables(table());
    store.connection()
        .prepare(R"(INSERT INTO "KeywordSnapshot" ("id", "capturedAt", "prefixUsed", "autocompleteRank",
                    "autocompleteTotal", "ourRank", "totalSearchResults", "top10AuthorityMean", "top10AppIds",
                    "keyword") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?))")
        .bind(1, std::string_view(CoreStore::canonicalUUID(snapshot.id)))
        .bind(2, nanosecondsSinceEpoch(snapshot.capturedAt))
        .bind(3, snapshot.prefixUsed)
        .bindInteger(4, snapshot.autocompleteRank)
        .bindInteger(5, snapshot.autocompleteTotal)
        .bindInteger(6, snapshot.ourRank)
        .bind(7, snapshot.totalSearchResults)
        .bindReal(8, snapshot.top10AuthorityMean)
        .bind(9, std::string_view(snapshot.top10AppIds))
        .bind(10,
              snapshot.keyword ? std::optional(CoreStore::canonicalUUID(*snapshot.keyword)) : std::nullopt)
        .run();
    store.changes().emit("KeywordSnapshot");
}

std::vector<KeywordSnapshot> KeywordSnapshot::forKeyword(CoreStore& store, const std::string& keywordID) {
    store.ensureTables(TrackedKeyword::table());
    store.ensureTables(table());
    auto row = store.connection().prepare(
        R"(SELECT "id", "capturedAt", "prefixUsed", "autocompleteRank", "autocompleteTotal", "ourRank",
                  "totalSearchResults", "top10AuthorityMean", "top10AppIds", "keyword"
           FROM "KeywordSnapshot" WHERE "keyword" = ? ORDER BY "rowid")");
    row.bind(1, std::string_view(CoreStore::canonicalUUID(keywordID)));
    std::vector<KeywordSnapshot> out;
    while (row.step()) {
        KeywordSnapshot snapshot;
        snapshot.id = row.text(0);
        snapshot.capturedAt = timePointFromNanoseconds(row.integer(1));
        snapshot.prefixUsed = row.optionalText(2);
        snapshot.autocompleteRank = row.optionalInteger(3);
        snapshot.autocompleteTotal = row.optionalInteger(4);
        snapshot.ourRank = row.optionalInteger(5);
        snapshot.totalSearchResults = row.integer(6);
        snapshot.top10AuthorityMean = row.optionalReal(7);
        snapshot.top10AppIds = row.text(8);
        snapshot.keyword = row.optionalText(9);
        out.push_back(std::move(snapshot));
    }
    return out;
}

void KeywordSnapshot::remove(CoreStore& store, const std::string& id) {
    store.ensureTables(TrackedKeyword::table());
    store.ensureTables(table());
    store.connection()
        .prepare(R"(DELETE FROM "KeywordSnapshot" WHERE "id" = ?)")
        .bind(1, std::string_view(CoreStore::canonicalUUID(id)))
        .run();
    store.changes().emit("KeywordSnapshot");
}

}  // namespace vantrel
