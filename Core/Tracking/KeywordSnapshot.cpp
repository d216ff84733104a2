#include "Tracking/KeywordSnapshot.hpp"

#include "Stores/CoreStore.hpp"
#include "Tracking/LatestCapture.hpp"
#include "Tracking/TrackedKeyword.hpp"
#include "Tracking/TrackingRows.hpp"

namespace vantrel {

namespace {

const rows::RowTable<KeywordSnapshot>& snapshotRows() {
    using S = KeywordSnapshot;
    static const rows::RowTable<S> table{
        "KeywordSnapshot",
        {rows::uuid("id", &S::id), rows::column("capturedAt", &S::capturedAt),
         rows::column("prefixUsed", &S::prefixUsed), rows::column("autocompleteRank", &S::autocompleteRank),
         rows::column("autocompleteTotal", &S::autocompleteTotal), rows::column("ourRank", &S::ourRank),
         rows::column("totalSearchResults", &S::totalSearchResults),
         rows::column("top10AuthorityMean", &S::top10AuthorityMean),
         rows::column("top10AppIds", &S::top10AppIds), rows::uuid("keyword", &S::keyword)},
        "keyword",
        "TrackedKeyword"};
    return table;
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
    static const ModelTable table = snapshotRows().schema();
    return table;
}

void KeywordSnapshot::insert(CoreStore& store, const KeywordSnapshot& snapshot) {
    ensure(store);
    snapshotRows().insert(store.connection(), snapshot);
    store.changes().emit("KeywordSnapshot");
}

std::vector<KeywordSnapshot> KeywordSnapshot::forKeyword(CoreStore& store, const std::string& keywordID) {
    ensure(store);
    return snapshotRows().select(store.connection(), "keyword", CoreStore::canonicalUUID(keywordID));
}

void KeywordSnapshot::remove(CoreStore& store, const std::string& id) {
    ensure(store);
    snapshotRows().remove(store.connection(), CoreStore::canonicalUUID(id));
    store.changes().emit("KeywordSnapshot");
}

}  // namespace vantrel
