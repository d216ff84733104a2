/*
 * Pulls an app's customer reviews into the local cache and, on request, has an AI label the
 * unlabelled ones. refresh drives the whole path: pulledReview turns each fetched resource into a
 * cache row, and classify sends userPrompt with classifierPrompt and hands the reply to
 * parseSentiment. The pull is committed before classification starts, so a failing AI request
 * cannot undo it. Classifications gather in memory and are written in one transaction, both on
 * normal completion and when the run is cancelled.
 */
#include "Core/Tracking/ReviewsService.hpp"

#include "Core/AI/ClaudeError.hpp"
#include "Core/Foundation/Cancellation.hpp"
#include "Core/Foundation/JSON.hpp"
#include "Core/Foundation/Text.hpp"
#include "Core/Stores/CoreStore.hpp"

namespace vantrel {

namespace {

// Attributes the service left out become 0 or empty text. A creation date that is missing or does
// not parse becomes distantPast, while createdAtRaw keeps the received text.
CachedReview pulledReview(const ASCResource<CustomerReviewAttributes>& resource, const std::string& appID) {
    const auto& a = resource.attributes;
    CachedReview review;
    review.id = resource.id;
    review.rating = a.rating.value_or(0);
    review.title = a.title.value_or("");
    review.body = a.body.value_or("");
    review.reviewerNickname = a.reviewerNickname.value_or("");
    review.territory = a.territory.value_or("");
    review.createdAtRaw = a.createdDate.value_or("");
    review.createdAt = parseISO8601Lenient(review.createdAtRaw).value_or(distantPast);
    review.app = appID;
    return review;
}

}  // namespace

ReviewsService::ReviewsService(std::shared_ptr<const ASCClientProtocol> asc,
                               std::shared_ptr<const ClaudeClientProtocol> claude, std::string model,
                               std::shared_ptr<const Clock> clock)
    : asc_(std::move(asc)), claude_(std::move(claude)), model_(std::move(model)), clock_(std::move(clock)) {}

ReviewsService::RefreshOutcome ReviewsService::refresh(const ManagedApp& app, CoreStore& store,
                                                       std::int64_t limit,
                                                       const std::optional<std::string>& territory,
                                                       bool classifySentiment, const Progress& progress,
                                                       std::stop_token stop) const {
    RefreshOutcome outcome;
    if (app.appStoreId.empty())
        return outcome;
    // The request runs before the cache is touched, so when it throws, the stored reviews stay as
    // they were.
    auto pulled = asc_->getCustomerReviewsWithResponses(app.appStoreId, limit, territory, stop);
    outcome.fetched = static_cast<std::int64_t>(pulled.reviews.size());
    outcome.responses = std::move(pulled.responses);
    store.ensureTables(CachedReview::table());
    store.connection().transaction([&] {
        for (const auto& resource : pulled.reviews) {
            outcome.fetchedReviewIds.insert(resource.id);
            // The second part of the upsert's result tells whether the row was new; fetched counts
            // updated reviews too, so newRecords can be lower.
            if (CachedReview::upsertPulled(store, pulledReview(resource, app.id)).second)
                ++outcome.newRecords;
        }
    });

    if (!classifySentiment || !claude_)
        return outcome;
    // Taken from the cache rather than from the pull, so reviews left unclassified by an earlier
    // refresh get another try, even if this pull did not bring them.
    auto pending = CachedReview::unclassified(store, app.id);
    const auto total = static_cast<std::int64_t>(pending.size());
    // Stored together at the end, so the whole pull's classifications are one change of the cache.
    std::vector<CachedReview> classified;
    // Captures the list by reference, so each call writes whatever has been gathered by then. It
    // is called on the two ways out below.
    const auto storeClassified = [&] {
        store.connection().transaction([&] {
            for (const auto& review : classified)
                CachedReview::saveClassification(store, review);
        });
    };
    // Two levels of try keep the outcomes apart: the inner one turns a single review's failure
    // into an error line and moves on, the outer one handles a stop of the whole loop.
    try {
        for (auto& review : pending) {
            if (progress)
                progress(outcome.classified, total);
            throwIfCancelled(stop);
            SentimentResult result;
            try {
                // Cancellation is caught ahead of the general handler, so that a stop during the
                // request ends the run and is not recorded as this review's error.
                result = classify(review, *claude_, stop);
            } catch (const OperationCancelled&) {
                throw;
            } catch (const std::exception& error) {
                outcome.errors.push_back(review.id + ": " + error.what());
                continue;
            }
            review.sentiment = result.sentiment;
            review.themes = text::joined(result.themes, ", ");
            review.sentimentClassifiedAt = clock_->now();
            classified.push_back(review);
            ++outcome.classified;
        }
    } catch (const OperationCancelled&) {
        // Saves the answers already received before passing the cancellation on; without this they
        // would be lost and requested again by the next refresh.
        storeClassified();
        throw;
    }
    storeClassified();
    // Failed reviews are not counted, so the last call can stay below the total: three pending
    // with one failure reports 2 of 3. With nothing pending, progress is never called.
    if (progress && total > 0)
        progress(outcome.classified, total);
    return outcome;
}

ReviewsService::SentimentResult ReviewsService::classify(const CachedReview& review,
                                                         const ClaudeClientProtocol& claude,
                                                         std::stop_token stop) const {
    const ClaudeRequest request{
        model_, 400,         classifierPrompt(), {ClaudeRequest::Message::user(userPrompt(review))},
        0.0,    std::nullopt};
    const auto response = claude.send(request, stop);
    return parseSentiment(text::trimmedWhiteSpace(response.combinedText()));
}

ReviewsService::SentimentResult ReviewsService::parseSentiment(std::string_view reply) {
    // Cutting from the first to the last brace drops prose or code fences around the object. A
    // reply whose only closing brace comes before its opening one is rejected.
    const auto open = reply.find('{');
    const auto close = reply.rfind('}');
    if (open == std::string_view::npos || close == std::string_view::npos || close < open)
        throw ClaudeError::decoding("no JSON object in classifier response");
    std::string sentiment;
    std::vector<std::string> themes;
    try {
        const auto document = parseJSON(reply.substr(open, close - open + 1));
        const JSONReader reader(document);
        sentiment = reader.get<std::string>("sentiment");
        themes = reader.get<std::vector<std::string>>("themes");
    } catch (const JSONDecodeError& error) {
        // Parse and read failures are rethrown as the error type used for the other bad replies,
        // so callers of this function see one kind for all of them.
        throw ClaudeError::decoding(std::string("decode: ") + error.what());
    }
    // Compared and returned in lower case, so "Positive" is accepted as "positive"; the error text
    // keeps the AI's own spelling.
    const auto lowered = text::lowercased(sentiment);
    if (lowered != "positive" && lowered != "negative" && lowered != "neutral" && lowered != "mixed")
        throw ClaudeError::decoding("unknown sentiment '" + sentiment + "'");
    SentimentResult result{lowered, {}};
    for (const auto& theme : themes) {
        // Counts kept themes, not those read, so blanks use up no place: of seven themes with the
        // second blank, the first and the third to sixth are kept.
        if (result.themes.size() == maxThemes)
            break;
        if (auto trimmed = text::trimmedHorizontal(theme); !trimmed.empty())
            result.themes.push_back(text::abbreviated(trimmed, maxThemeCharacters));
    }
    return result;
}

std::string ReviewsService::userPrompt(const CachedReview& review) {
    // A review that came without a rating was cached as 0 and is sent as "0/5 stars"; an empty
    // title or body is sent as "(none)".
    return "Rating: " + std::to_string(review.rating) + "/5 stars\n" +
           "Title: " + (review.title.empty() ? "(none)" : review.title) + "\n" +
           "Body: " + (review.body.empty() ? "(none)" : review.body) + "\n" +
           "Territory: " + review.territory + "\n\nReturn JSON only.";
}

const std::string& ReviewsService::classifierPrompt() {
    // The key names and the four bucket words must stay in step with parseSentiment, which reads
    // those keys and rejects any other bucket. The string is static because callers receive a
    // reference to it.
    static const std::string prompt =
        R"PROMPT(You classify App Store customer reviews into a single sentiment bucket and extract up to 3 short themes (each 1–4 words).

Sentiment buckets:
  - "positive" — the reviewer is happy
  - "negative" — the reviewer is upset
  - "neutral"  — informational, no strong feeling
  - "mixed"    — clear positive AND negative points in same review

Themes are concrete: "auth bug", "slow startup", "great UI",  "crashes on iPhone 13", "love new feature". Avoid generic words like "good" / "bad".

Output requirement: respond with ONLY a JSON object, no prose, no markdown fences. Schema:

{"sentiment": "positive|negative|neutral|mixed", "themes": ["..."]})PROMPT";
    return prompt;
}

}  // namespace vantrel
