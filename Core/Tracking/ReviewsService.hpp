// Core/Tracking/ReviewsService.hpp
//
// Keeps one app's review cache (CachedReview) in step with App Store Connect and classifies the
// cached reviews with the AI. A refresh pulls the newest reviews with their developer responses in
// one request, inserts the new ones and rewrites title, body and rating of those already cached (one
// transaction), then, when asked and an AI client is set, classifies every unclassified review of
// the app, one request at a time, into "positive", "negative", "neutral" or "mixed" with short themes,
// and stores the classifications together (one transaction) once the last is in.
// An app without an App Store id gives an empty outcome and sends nothing.
//
// Errors: the App Store Connect request's error (ASCError) and store failures (StoreError) are thrown.
// A review whose classification fails adds one line "<id>: <description>" to the outcome's errors and
// stays unclassified for the next refresh. A stop between two classifications throws
// OperationCancelled; the classifications stored until then stay.
//
// Progress: (classified so far, reviews to classify) before each classification and after the last.
//
// Thread-safety: immutable; the clients and the store are shared and thread-safe.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "Core/AI/ClaudeClientProtocol.hpp"
#include "Core/Client/ASCClientProtocol.hpp"
#include "Core/Foundation/Time.hpp"
#include "Core/Stores/ManagedModels.hpp"
#include "Core/Tracking/CachedReview.hpp"

namespace vantrel {

class CoreStore;

class ReviewsService {
public:
    struct SentimentResult {
        std::string sentiment;  // lower case, one of the four
        std::vector<std::string> themes;
        friend bool operator==(const SentimentResult&, const SentimentResult&) = default;
    };

    struct RefreshOutcome {
        std::int64_t fetched = 0;
        std::int64_t newRecords = 0;
        std::int64_t classified = 0;
        std::vector<std::string> errors;
        std::map<std::string, CustomerReviewResponseAttributes> responses;  // by review id
        std::set<std::string> fetchedReviewIds;
        friend bool operator==(const RefreshOutcome&, const RefreshOutcome&) = default;
    };

    using Progress = std::function<void(std::int64_t classified, std::int64_t total)>;

    // The AI is asked for up to three themes of one to four words, and may answer with any number of
    // any length: what is kept of its answer.
    static constexpr std::size_t maxThemes = 5;
    static constexpr std::size_t maxThemeCharacters = 40;

    // Without an AI client a refresh never classifies.
    ReviewsService(std::shared_ptr<const ASCClientProtocol> asc,
                   std::shared_ptr<const ClaudeClientProtocol> claude, std::string model,
                   std::shared_ptr<const Clock> clock = std::make_shared<SystemClock>());

    RefreshOutcome refresh(const ManagedApp& app, CoreStore& store, std::int64_t limit,
                           const std::optional<std::string>& territory, bool classifySentiment,
                           const Progress& progress = {}, std::stop_token stop = {}) const;

    // One AI request; throws its error, or ClaudeError decoding for a reply that does not read.
    SentimentResult classify(const CachedReview& review, const ClaudeClientProtocol& claude,
                             std::stop_token stop = {}) const;
    // The JSON object from the first "{" to the last "}"; throws ClaudeError decoding: the reply is
    // the AI service's, and its error names that service. Of its themes the first maxThemes that are
    // not blank are kept, trimmed, each cut to maxThemeCharacters with "…".
    static SentimentResult parseSentiment(std::string_view reply);
    static std::string userPrompt(const CachedReview& review);
    static const std::string& classifierPrompt();

private:
    std::shared_ptr<const ASCClientProtocol> asc_;
    std::shared_ptr<const ClaudeClientProtocol> claude_;
    std::string model_;
    std::shared_ptr<const Clock> clock_;
};

}  // namespace vantrel
