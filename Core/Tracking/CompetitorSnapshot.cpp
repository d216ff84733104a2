/*
 * Appends dated listing copies of competitors to SQLite and reads them back per competitor.
 * Writing and reading share one column list, and both first make sure that the competitor table
 * and then the snapshot table exist. Rows are only added here, so the history of a competitor is
 * its rows in key order.
 */
#include "Core/Tracking/CompetitorSnapshot.hpp"

#include "Core/Stores/CoreStore.hpp"
#include "Core/Stores/RowMapping.hpp"
#include "Core/Tracking/LatestCapture.hpp"
#include "Core/Tracking/TrackedCompetitor.hpp"

namespace vantrel {

namespace {

// The table's persistentID is left out because the struct has no field for it; it serves only to
// order rows by insertion.
const RowMapping<CompetitorSnapshot>& snapshotRows() {
    using S = CompetitorSnapshot;
    static const RowMapping<S> rows({
        columns::uuid("id", &S::id),
        columns::instant("capturedAt", &S::capturedAt),
        columns::optionalText("name", &S::name),
        columns::optionalText("sellerName", &S::sellerName),
        columns::optionalText("primaryGenre", &S::primaryGenre),
        columns::optionalReal("averageRating", &S::averageRating),
        columns::optionalInteger("ratingCount", &S::ratingCount),
        columns::optionalText("appDescription", &S::appDescription),
        columns::optionalText("releaseNotes", &S::releaseNotes),
        columns::optionalText("version", &S::version),
        columns::optionalText("lastUpdateDate", &S::lastUpdateDate),
        columns::optionalReal("price", &S::price),
        columns::optionalText("currency", &S::currency),
        columns::optionalText("subtitle", &S::subtitle),
        columns::optionalInteger("aggregateRatingCount", &S::aggregateRatingCount),
        columns::boolean("htmlFetchFailed", &S::htmlFetchFailed),
        columns::optionalUUID("competitor", &S::competitor),
    });
    return rows;
}

// The competitor table comes first because the snapshot table's foreign key refers to it.
void ensure(CoreStore& store) {
    store.ensureTables(TrackedCompetitor::table());
    store.ensureTables(CompetitorSnapshot::table());
}

}  // namespace

// Uses the same helper as KeywordSnapshot::latest, so both kinds of snapshot follow one rule for
// picking the newest.
std::optional<CompetitorSnapshot> CompetitorSnapshot::latest(
    const std::vector<CompetitorSnapshot>& snapshots) {
    return latestCapture(snapshots);
}

const ModelTable& CompetitorSnapshot::table() {
    // The UNIQUE id makes a second insert of the same snapshot fail rather than add a copy. The
    // competitor column may be null; such a row is never returned by forCompetitor().
    static const ModelTable table{
        "CompetitorSnapshot",
        {R"(CREATE TABLE IF NOT EXISTS "CompetitorSnapshot" (
    "persistentID" INTEGER PRIMARY KEY AUTOINCREMENT,
    "id" TEXT NOT NULL UNIQUE,
    "capturedAt" INTEGER NOT NULL,
    "name" TEXT,
    "sellerName" TEXT,
    "primaryGenre" TEXT,
    "averageRating" REAL,
    "ratingCount" INTEGER,
    "appDescription" TEXT,
    "releaseNotes" TEXT,
    "version" TEXT,
    "lastUpdateDate" TEXT,
    "price" REAL,
    "currency" TEXT,
    "subtitle" TEXT,
    "aggregateRatingCount" INTEGER,
    "htmlFetchFailed" INTEGER NOT NULL,
    "competitor" TEXT REFERENCES "TrackedCompetitor"("id") ON DELETE CASCADE))",
         R"(CREATE INDEX IF NOT EXISTS "CompetitorSnapshot_competitor" ON "CompetitorSnapshot"("competitor"))"},
        "persistentID"};
    return table;
}

// Opens no transaction of its own, so a caller can group it with other writes, as
// CompetitorTrackerService::refresh does with the rename. In that case the announcement is made
// while the caller's transaction is still open.
void CompetitorSnapshot::insert(CoreStore& store, const CompetitorSnapshot& snapshot) {
    ensure(store);
    const auto& rows = snapshotRows();
    auto statement = store.connection().prepare(rows.insertInto("CompetitorSnapshot"));
    rows.bind(statement, snapshot);
    statement.run();
    store.announce("CompetitorSnapshot");
}

std::vector<CompetitorSnapshot> CompetitorSnapshot::forCompetitor(CoreStore& store,
                                                                  const std::string& competitorID) {
    ensure(store);
    auto query = store.connection().prepare(
        snapshotRows().selectFrom("CompetitorSnapshot", R"(WHERE "competitor" = ? ORDER BY "persistentID")"));
    // The competitor column is compared as text, so the id is first brought to its canonical
    // spelling.
    query.bind(1, std::string_view(CoreStore::canonicalUUID(competitorID)));
    return snapshotRows().readAll(query);
}

}  // namespace vantrel
