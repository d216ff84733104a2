#include "Tracking/TrackedCompetitor.hpp"

#include "Foundation/Text.hpp"
#include "Foundation/URL.hpp"
#include "Stores/CoreStore.hpp"
#include "Tracking/ASOError.hpp"
#include "Tracking/CompetitorSnapshot.hpp"
#include "Tracking/TrackingRows.hpp"

namespace vantrel {

namespace {

const rows::RowTable<TrackedCompetitor>& competitorRows() {
    using C = TrackedCompetitor;
    static const rows::RowTable<C> table{
        "TrackedCompetitor",
        {rows::uuid("id", &C::id), rows::column("appStoreId", &C::appStoreId),
         rows::column("country", &C::country), rows::column("displayName", &C::displayName),
         rows::column("notes", &C::notes), rows::column("createdAt", &C::createdAt),
         rows::uuid("app", &C::app)},
        "app",
        "ManagedApp"};
    return table;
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
    static const ModelTable table = competitorRows().schema();
    return table;
}

void TrackedCompetitor::insert(CoreStore& store, const TrackedCompetitor& competitor) {
    store.ensureTables(table());
    competitorRows().insert(store.connection(), competitor);
    store.changes().emit("TrackedCompetitor");
}

void TrackedCompetitor::save(CoreStore& store, const TrackedCompetitor& competitor) {
    store.ensureTables(table());
    if (competitorRows().update(store.connection(), competitor) == 0)
        throw StoreError(StoreError::Kind::saveFailed,
                         "The tracked competitor " + competitor.id + " is not in the data store.");
    store.changes().emit("TrackedCompetitor");
}

std::optional<TrackedCompetitor> TrackedCompetitor::find(CoreStore& store, const std::string& id) {
    store.ensureTables(table());
    auto found = competitorRows().select(store.connection(), "id", CoreStore::canonicalUUID(id));
    return found.empty() ? std::nullopt : std::optional(std::move(found.front()));
}

std::vector<TrackedCompetitor> TrackedCompetitor::forApp(CoreStore& store, const std::string& appID) {
    store.ensureTables(table());
    return competitorRows().select(store.connection(), "app", CoreStore::canonicalUUID(appID));
}

void TrackedCompetitor::remove(CoreStore& store, const std::string& id) {
    store.ensureTables(table());
    store.ensureTables(CompetitorSnapshot::table());
    competitorRows().remove(store.connection(), CoreStore::canonicalUUID(id));
    store.changes().emit("TrackedCompetitor");
}

}  // namespace vantrel
