#include "Tracking/CompetitorSnapshot.hpp"

#include "Stores/CoreStore.hpp"
#include "Tracking/LatestCapture.hpp"
#include "Tracking/TrackedCompetitor.hpp"

namespace vantrel {

namespace {

constexpr const char* kColumns =
    R"("id", "capturedAt", "name", "sellerName", "primaryGenre", "averageRating", "ratingCount", "appDescription",
       "releaseNotes", "version", "lastUpdateDate", "price", "currency", "subtitle", "aggregateRatingCount",
       "htmlFetchFailed", "competitor")";

}  // namespace

std::optional<CompetitorSnapshot> CompetitorSnapshot::latest(
    const std::vector<CompetitorSnapshot>& snapshots) {
    return latestCapture(snapshots);
}

const ModelTable& CompetitorSnapshot::table() {
    static const ModelTable table{
        "CompetitorSnapshot",
        {R"(CREATE TABLE IF NOT EXISTS "CompetitorSnapshot" (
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
         R"(CREATE INDEX IF NOT EXISTS "CompetitorSnapshot_competitor" ON "CompetitorSnapshot"("competitor"))"}};
    return table;
}

void CompetitorSnapshot::insert(CoreStore& store, const CompetitorSnapshot& s) {
    store.ensureTables(TrackedCompetitor::table());
    store.ensureTables(table());
    store.connection()
        .prepare(std::string(R"(INSERT INTO "CompetitorSnapshot" ()") + kColumns +
                 ") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
        .bind(1, std::string_view(CoreStore::canonicalUUID(s.id)))
        .bind(2, nanosecondsSinceEpoch(s.capturedAt))
        .bind(3, s.name)
        .bind(4, s.sellerName)
        .bind(5, s.primaryGenre)
        .bindReal(6, s.averageRating)
        .bindInteger(7, s.ratingCount)
        .bind(8, s.appDescription)
        .bind(9, s.releaseNotes)
        .bind(10, s.version)
        .bind(11, s.lastUpdateDate)
        .bindReal(12, s.price)
        .bind(13, s.currency)
        .bind(14, s.subtitle)
        .bindInteger(15, s.aggregateRatingCount)
        .bind(16, s.htmlFetchFailed)
        .bind(17, s.competitor ? std::optional(CoreStore::canonicalUUID(*s.competitor)) : std::nullopt)
        .run();
    store.changes().emit("CompetitorSnapshot");
}

std::vector<CompetitorSnapshot> CompetitorSnapshot::forCompetitor(CoreStore& store,
                                                                  const std::string& competitorID) {
    store.ensureTables(TrackedCompetitor::table());
    store.ensureTables(table());
    auto row =
        store.connection().prepare(std::string("SELECT ") + kColumns +
                                   R"( FROM "CompetitorSnapshot" WHERE "competitor" = ? ORDER BY "rowid")");
    row.bind(1, std::string_view(CoreStore::canonicalUUID(competitorID)));
    std::vector<CompetitorSnapshot> out;
    while (row.step()) {
        CompetitorSnapshot s;
        s.id = row.text(0);
        s.capturedAt = timePointFromNanoseconds(row.integer(1));
        s.name = row.optionalText(2);
        s.sellerName = row.optionalText(3);
        s.primaryGenre = row.optionalText(4);
        s.averageRating = row.optionalReal(5);
        s.ratingCount = row.optionalInteger(6);
        s.appDescription = row.optionalText(7);
        s.releaseNotes = row.optionalText(8);
        s.version = row.optionalText(9);
        s.lastUpdateDate = row.optionalText(10);
        s.price = row.optionalReal(11);
        s.currency = row.optionalText(12);
        s.subtitle = row.optionalText(13);
        s.aggregateRatingCount = row.optionalInteger(14);
        s.htmlFetchFailed = row.integer(15) != 0;
        s.competitor = row.optionalText(16);
        out.push_back(std::move(s));
    }
    return out;
}

}  // namespace vantrel
