// Core/Tracking/TrackedKeyword.hpp
//
// A search term one of the user's apps watches in one storefront: a row of the data store's
// "TrackedKeyword" table. Its measurements are KeywordSnapshot rows that go with it (cascade); the
// keyword goes with its app. The country is kept in lower case; the term as given.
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
#include "Core/Stores/CoreSchema.hpp"

namespace vantrel {

class CoreStore;
struct KeywordSnapshot;

struct TrackedKeyword {
    std::string id;
    std::string term;
    std::string country;  // lower case
    std::string notes;
    TimePoint createdAt{};
    TimePoint updatedAt{};           // the last refresh
    std::optional<std::string> app;  // the app's id

    TrackedKeyword() = default;
    TrackedKeyword(std::string id, std::string term, const std::string& country, std::string notes,
                   TimePoint createdAt, TimePoint updatedAt, std::optional<std::string> app);

    // The snapshots in insertion order, and the latest of them (KeywordSnapshot::latest).
    std::vector<KeywordSnapshot> snapshots(CoreStore& store) const;
    std::optional<KeywordSnapshot> latestSnapshot(CoreStore& store) const;

    friend bool operator==(const TrackedKeyword& a, const TrackedKeyword& b) { return a.id == b.id; }

    static const ModelTable& table();
    static void insert(CoreStore& store, const TrackedKeyword& keyword);  // fails on a stored id
    static void save(CoreStore& store, const TrackedKeyword& keyword);    // updates a stored one
    static std::optional<TrackedKeyword> find(CoreStore& store, const std::string& id);
    // The app the stored keyword `id` belongs to; none when it is not stored or belongs to no app.
    static std::optional<std::string> appOf(CoreStore& store, const std::string& id);
    static std::vector<TrackedKeyword> forApp(CoreStore& store, const std::string& appID);  // insertion order
    static void remove(CoreStore& store, const std::string& id);  // with its snapshots
};

}  // namespace vantrel
