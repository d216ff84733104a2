// Core/Tracking/CachedReview.hpp
//
// The local copy of one App Store Connect customer review with the sentiment and themes the AI gave
// it: a row of the data store's "CachedReview" table, unique by the review's id, gone with its app.
// `sentiment` is empty until classified, then "positive", "negative", "neutral" or "mixed";
// `themes` is the themes joined by ", ". A pulled review that is already cached changes only its
// title, body and rating (upsertPulled); its timestamps, nickname, territory and classification stay.
//
// Identity: the row key the store gives (`persistentID`, 0 until stored, never given to another row);
// == follows identity only, so a review not yet stored never equals a stored one with the same `id`.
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

struct CachedReview {
    std::int64_t persistentID = 0;
    std::string id;           // the App Store Connect review id
    std::int64_t rating = 0;  // 1...5; 0 when the review came without one
    std::string title;
    std::string body;
    std::string reviewerNickname;
    std::string territory;
    std::string createdAtRaw;  // as received
    TimePoint createdAt{};     // distantPast when createdAtRaw does not parse
    std::string sentiment;
    std::string themes;
    std::optional<TimePoint> sentimentClassifiedAt;
    std::optional<std::string> app;  // the app's id

    bool hasSentiment() const { return !sentiment.empty(); }

    friend bool operator==(const CachedReview& a, const CachedReview& b) {
        return a.persistentID != 0 && a.persistentID == b.persistentID;
    }

    static const ModelTable& table();
    // Inserts a review not yet cached and returns it with its persistentID and true; for a cached id
    // sets only title, body and rating and returns the stored row and false.
    static std::pair<CachedReview, bool> upsertPulled(CoreStore& store, const CachedReview& review);
    // Writes sentiment, themes and sentimentClassifiedAt of a stored review.
    static void saveClassification(CoreStore& store, const CachedReview& review);
    static std::optional<CachedReview> find(CoreStore& store, const std::string& id);
    static std::vector<CachedReview> forApp(CoreStore& store, const std::string& appID);  // insertion order
    static std::vector<CachedReview> unclassified(CoreStore& store, const std::string& appID);
};

}  // namespace vantrel
