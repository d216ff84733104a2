#include "Tracking/CompetitorSnapshot.hpp"

#include "Stores/CoreStore.hpp"
#include "Tracking/LatestCapture.hpp"
#include "Tracking/TrackedCompetitor.hpp"
#include "Tracking/TrackingRows.hpp"

namespace vantrel {

namespace {

const rows::RowTable<CompetitorSnapshot>& snapshotRows() {
    using S = CompetitorSnapshot;
    static const rows::RowTable<S> table{
        "CompetitorSnapshot",
        {rows::uuid("id", &S::id), rows::column("capturedAt", &S::capturedAt), rows::column("name", &S::name),
         rows::column("sellerName", &S::sellerName), rows::column("primaryGenre", &S::primaryGenre),
         rows::column("averageRating", &S::averageRating), rows::column("ratingCount", &S::ratingCount),
         rows::column("appDescription", &S::appDescription), rows::column("releaseNotes", &S::releaseNotes),
         rows::column("version", &S::version), rows::column("lastUpdateDate", &S::lastUpdateDate),
         rows::column("price", &S::price), rows::column("currency", &S::currency),
         rows::column("subtitle", &S::subtitle),
         rows::column("aggregateRatingCount", &S::aggregateRatingCount),
         rows::column("htmlFetchFailed", &S::htmlFetchFailed), rows::uuid("competitor", &S::competitor)},
        "competitor",
        "TrackedCompetitor"};
    return table;
}

void ensure(CoreStore& store) {
    store.ensureTables(TrackedCompetitor::table());
    store.ensureTables(CompetitorSnapshot::table());
}

}  // namespace

std::optional<CompetitorSnapshot> CompetitorSnapshot::latest(
    const std::vector<CompetitorSnapshot>& snapshots) {
    return latestCapture(snapshots);
}

const ModelTable& CompetitorSnapshot::table() {
    static const ModelTable table = snapshotRows().schema();
    return table;
}

void CompetitorSnapshot::insert(CoreStore& store, const CompetitorSnapshot& snapshot) {
    ensure(store);
    snapshotRows().insert(store.connection(), snapshot);
    store.changes().emit("CompetitorSnapshot");
}

std::vector<CompetitorSnapshot> CompetitorSnapshot::forCompetitor(CoreStore& store,
                                                                  const std::string& competitorID) {
    ensure(store);
    return snapshotRows().select(store.connection(), "competitor", CoreStore::canonicalUUID(competitorID));
}

}  // namespace vantrel
