// Core/Tracking/CompetitorSnapshot.hpp
//
// One dated copy of a competitor's public listing: the lookup's name, seller, genre, rating, texts,
// version, release date text and price, with the product page's subtitle and rating count (absent,
// and `htmlFetchFailed` true, when the page could not be read). A row of the data store's
// "CompetitorSnapshot" table; deleting its competitor deletes it. Never changed once written.
//
// Identity: `id` (a UUID, unique in the store); == follows identity only.
//
// Errors: the store functions throw StoreError.
//
// Thread-safety: values; the store functions follow CoreStore's rules (any thread).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Core/Foundation/Time.hpp"
#include "Core/Stores/CoreSchema.hpp"

namespace vantrel {

class CoreStore;

struct CompetitorSnapshot {
    std::string id;
    TimePoint capturedAt{};
    std::optional<std::string> name;
    std::optional<std::string> sellerName;
    std::optional<std::string> primaryGenre;
    std::optional<double> averageRating;
    std::optional<std::int64_t> ratingCount;
    std::optional<std::string> appDescription;
    std::optional<std::string> releaseNotes;
    std::optional<std::string> version;
    std::optional<std::string> lastUpdateDate;  // the text the store sent, never parsed
    std::optional<double> price;
    std::optional<std::string> currency;
    std::optional<std::string> subtitle;
    std::optional<std::int64_t> aggregateRatingCount;
    bool htmlFetchFailed = false;
    std::optional<std::string> competitor;  // the tracked competitor's id

    friend bool operator==(const CompetitorSnapshot& a, const CompetitorSnapshot& b) { return a.id == b.id; }

    static std::optional<CompetitorSnapshot> latest(const std::vector<CompetitorSnapshot>& snapshots);

    static const ModelTable& table();
    static void insert(CoreStore& store, const CompetitorSnapshot& snapshot);
    static std::vector<CompetitorSnapshot> forCompetitor(CoreStore& store, const std::string& competitorID);
};

}  // namespace vantrel
