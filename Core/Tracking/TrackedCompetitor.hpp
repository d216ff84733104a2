// Core/Tracking/TrackedCompetitor.hpp
//
// Another app on the public App Store that the user watches for one of their apps in one storefront:
// a row of the data store's "TrackedCompetitor" table. Each refresh appends a CompetitorSnapshot row,
// which goes with the competitor (cascade); the competitor goes with its app. The country is kept in
// lower case. Nothing prevents two competitors of one app with the same id and storefront.
//
// Identity: `id` (a UUID, unique in the store); == follows identity only.
//
// Errors: the store functions throw StoreError.
//
// Thread-safety: values; the store functions follow CoreStore's rules (any thread).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Core/Foundation/Time.hpp"
#include "Core/PublicStore/PublicStore.hpp"
#include "Core/Stores/CoreSchema.hpp"

namespace vantrel {

class CoreStore;
struct CompetitorSnapshot;

struct TrackedCompetitor {
    std::string id;
    std::string appStoreId;  // decimal, no surrounding white space
    std::string country;     // lower case
    std::string displayName;
    std::string notes;
    TimePoint createdAt{};
    std::optional<std::string> app;  // the app's id

    TrackedCompetitor() = default;
    TrackedCompetitor(std::string id, std::string appStoreId, const std::string& country,
                      std::string displayName, std::string notes, TimePoint createdAt,
                      std::optional<std::string> app);

    std::vector<CompetitorSnapshot> snapshots(CoreStore& store) const;  // insertion order
    // The greatest capturedAt; on a tie the first in insertion order.
    std::optional<CompetitorSnapshot> latestSnapshot(CoreStore& store) const;
    // "<web base>/<country>/app/id<appStoreId>"; absent when the id or the country is empty (in that
    // order) or the address would not be valid.
    std::optional<std::string> appStoreURL(
        const std::string& webBaseURL = publicstore::appStoreWebBaseURL()) const;

    friend bool operator==(const TrackedCompetitor& a, const TrackedCompetitor& b) { return a.id == b.id; }

    static const ModelTable& table();
    static void insert(CoreStore& store, const TrackedCompetitor& competitor);
    static void save(CoreStore& store, const TrackedCompetitor& competitor);
    static std::optional<TrackedCompetitor> find(CoreStore& store, const std::string& id);
    static std::vector<TrackedCompetitor> forApp(CoreStore& store,
                                                 const std::string& appID);  // insertion order
    static void remove(CoreStore& store, const std::string& id);             // with its snapshots
};

}  // namespace vantrel
