#include "Tracking/TrackedKeyword.hpp"

#include "Foundation/Text.hpp"
#include "Stores/CoreStore.hpp"
#include "Tracking/KeywordSnapshot.hpp"
#include "Tracking/TrackingRows.hpp"

namespace vantrel {

namespace {

const rows::RowTable<TrackedKeyword>& keywordRows() {
    using K = TrackedKeyword;
    static const rows::RowTable<K> table{
        "TrackedKeyword",
        {rows::uuid("id", &K::id), rows::column("term", &K::term), rows::column("country", &K::country),
         rows::column("notes", &K::notes), rows::column("createdAt", &K::createdAt),
         rows::column("updatedAt", &K::updatedAt), rows::uuid("app", &K::app)},
        "app",
        "ManagedApp"};
    return table;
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
    static const ModelTable table = keywordRows().schema();
    return table;
}

void TrackedKeyword::insert(CoreStore& store, const TrackedKeyword& keyword) {
    store.ensureTables(table());
    keywordRows().insert(store.connection(), keyword);
    store.changes().emit("TrackedKeyword");
}

void TrackedKeyword::save(CoreStore& store, const TrackedKeyword& keyword) {
    store.ensureTables(table());
    if (keywordRows().update(store.connection(), keyword) == 0)
        throw StoreError(StoreError::Kind::saveFailed,
                         "The tracked keyword " + keyword.id + " is not in the data store.");
    store.changes().emit("TrackedKeyword");
}

std::optional<TrackedKeyword> TrackedKeyword::find(CoreStore& store, const std::string& id) {
    store.ensureTables(table());
    auto found = keywordRows().select(store.connection(), "id", CoreStore::canonicalUUID(id));
    return found.empty() ? std::nullopt : std::optional(std::move(found.front()));
}

std::vector<TrackedKeyword> TrackedKeyword::forApp(CoreStore& store, const std::string& appID) {
    store.ensureTables(table());
    return keywordRows().select(store.connection(), "app", CoreStore::canonicalUUID(appID));
}

void TrackedKeyword::remove(CoreStore& store, const std::string& id) {
    store.ensureTables(table());
    store.ensureTables(KeywordSnapshot::table());
    keywordRows().remove(store.connection(), CoreStore::canonicalUUID(id));
    store.changes().emit("TrackedKeyword");
}

}  // namespace vantrel
