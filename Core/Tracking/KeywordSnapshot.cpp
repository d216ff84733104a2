/*
 * Stores dated keyword measurements in SQLite and answers questions about them by keyword or by
 * app. A snapshot row holds only its keyword's id, so whatever concerns an app goes through the
 * TrackedKeyword table: the time-range query, the app named when a snapshot is inserted and the
 * one named when it is removed. For that reason the functions that touch the store first make sure
 * both tables exist. The insertion key orders snapshots with equal times.
 */
#include "Core/Tracking/KeywordSnapshot.hpp"

#include "Core/Stores/CoreStore.hpp"
#include "Core/Stores/RowMapping.hpp"
#include "Core/Tracking/LatestCapture.hpp"
#include "Core/Tracking/TrackedKeyword.hpp"

namespace vantrel {

namespace {

// Shared by the insert and the selects, so a column added here must also be in the CREATE TABLE
// text of table(). The persistentID is not mapped; queries use it only for ordering.
const RowMapping<KeywordSnapshot>& snapshotRows() {
    using S = KeywordSnapshot;
    static const RowMapping<S> rows({
        columns::uuid("id", &S::id),
        columns::instant("capturedAt", &S::capturedAt),
        columns::optionalText("prefixUsed", &S::prefixUsed),
        columns::optionalInteger("autocompleteRank", &S::autocompleteRank),
        columns::optionalInteger("autocompleteTotal", &S::autocompleteTotal),
        columns::optionalInteger("ourRank", &S::ourRank),
        columns::integer("totalSearchResults", &S::totalSearchResults),
        columns::optionalReal("top10AuthorityMean", &S::top10AuthorityMean),
        columns::text("top10AppIds", &S::top10AppIds),
        columns::optionalUUID("keyword", &S::keyword),
    });
    return rows;
}

void ensure(CoreStore& store) {
    store.ensureTables(TrackedKeyword::table());
    store.ensureTables(KeywordSnapshot::table());
}

}  // namespace

std::optional<KeywordSnapshot> KeywordSnapshot::latest(const std::vector<KeywordSnapshot>& snapshots) {
    return latestCapture(snapshots);
}

const ModelTable& KeywordSnapshot::table() {
    // The index on keyword and capturedAt lets SQLite reach the newest snapshot of one keyword
    // without reading its whole history, which is what latestForKeyword() asks for.
    static const ModelTable table{
        "KeywordSnapshot",
        {R"(CREATE TABLE IF NOT EXISTS "KeywordSnapshot" (
    "persistentID" INTEGER PRIMARY KEY AUTOINCREMENT,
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
         R"(CREATE INDEX IF NOT EXISTS "KeywordSnapshot_keyword" ON "KeywordSnapshot"("keyword"))",
         R"(CREATE INDEX IF NOT EXISTS "KeywordSnapshot_keyword_capturedAt" ON "KeywordSnapshot"("keyword", "capturedAt"))"},
        "persistentID"};
    return table;
}

void KeywordSnapshot::insert(CoreStore& store, const KeywordSnapshot& snapshot) {
    ensure(store);
    const auto& rows = snapshotRows();
    // The insert text is the same at each call, so one prepared statement can serve them all
    // instead of being parsed again for each snapshot.
    auto& statement = store.connection().reused(rows.insertInto("KeywordSnapshot"));
    rows.bind(statement, snapshot);
    statement.run();
    // Listeners are told the app, which the snapshot does not hold itself; without a keyword there
    // is none to name.
    store.announce("KeywordSnapshot",
                   snapshot.keyword ? TrackedKeyword::appOf(store, *snapshot.keyword) : std::nullopt);
}

std::vector<KeywordSnapshot> KeywordSnapshot::forKeyword(CoreStore& store, const std::string& keywordID) {
    ensure(store);
    auto query = store.connection().prepare(
        snapshotRows().selectFrom("KeywordSnapshot", R"(WHERE "keyword" = ? ORDER BY "persistentID")"));
    query.bind(1, std::string_view(CoreStore::canonicalUUID(keywordID)));
    return snapshotRows().readAll(query);
}

// Snapshots without a keyword never match, because a null is not IN any list.
std::vector<KeywordSnapshot> KeywordSnapshot::forAppSince(CoreStore& store, const std::string& appID,
                                                          TimePoint since) {
    ensure(store);
    store.ensureTables(TrackedKeyword::table());
    auto query = store.connection().prepare(snapshotRows().selectFrom(
        "KeywordSnapshot",
        R"(WHERE "keyword" IN (SELECT "id" FROM "TrackedKeyword" WHERE "app" = ?) AND "capturedAt" >= ? )"
        R"(ORDER BY "capturedAt", "persistentID")"));
    query.bind(1, std::string_view(CoreStore::canonicalUUID(appID)));
    // Bound as a count of nanoseconds: one second after the epoch becomes 1000000000. The
    // comparison is >=, so a snapshot taken at exactly that time is included.
    query.bind(2, nanosecondsSinceEpoch(since));
    return snapshotRows().readAll(query);
}

void KeywordSnapshot::remove(CoreStore& store, const std::string& id) {
    ensure(store);
    const auto canonical = CoreStore::canonicalUUID(id);
    auto& db = store.connection();
    db.transaction([&] {
        // The app must be read before the delete, since the join needs the snapshot's row to reach
        // its keyword.
        auto owner = db.prepare(R"(SELECT k."app" FROM "KeywordSnapshot" AS s JOIN "TrackedKeyword" AS k )"
                                R"(ON k."id" = s."keyword" WHERE s."id" = ?)");
        owner.bind(1, std::string_view(canonical));
        // Absent when no snapshot has this id, when it has no keyword or when the keyword has no
        // app. The delete and the announcement run in each case, so removing an unknown id is not
        // an error.
        const auto app = owner.step() ? owner.optionalText(0) : std::nullopt;
        db.prepare(R"(DELETE FROM "KeywordSnapshot" WHERE "id" = ?)")
            .bind(1, std::string_view(canonical))
            .run();
        store.announce("KeywordSnapshot", app);
    });
}

// With times 10, 20 and 20 inserted in that order, the second row is returned: the latest time
// wins, then the smaller key. A keyword without snapshots matches no row.
std::optional<KeywordSnapshot> KeywordSnapshot::latestForKeyword(CoreStore& store,
                                                                 const std::string& keywordID) {
    ensure(store);
    // The same tie rule as latest(): of equal times the first inserted.
    auto query = store.connection().prepare(snapshotRows().selectFrom(
        "KeywordSnapshot", R"(WHERE "keyword" = ? ORDER BY "capturedAt" DESC, "persistentID" ASC LIMIT 1)"));
    query.bind(1, std::string_view(CoreStore::canonicalUUID(keywordID)));
    return snapshotRows().readOne(query);
}

}  // namespace vantrel
