/*
 * Counts, orders and phrases reviews handed in as plain vectors, without reaching for the store
 * itself. Ratings, sentiments and themes are each counted in a separate pass, so their figures
 * agree when callers give them the same vector. Ordered maps and stable sorts make ties come out
 * the same way for the same input. pageEnd() works on indexes, so the list must keep its order
 * from one page to the next.
 */
#include "Vantrel/Reviews/ReviewSummaries.hpp"

#include <algorithm>
#include <cstdio>

#include "Core/Foundation/DateText.hpp"
#include "Core/Foundation/Text.hpp"

namespace vantrel::app::reviews {

namespace {

// Pieces are trimmed and lowercased and empty ones dropped: "Sync, ,Crash," gives "sync" and
// "crash".
std::vector<std::string> themePieces(const std::string& themes) {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    // The bound is inclusive because start equals the size for empty text or after a trailing
    // comma; substr() accepts that position and yields an empty piece, and the next start ends the
    // loop.
    while (start <= themes.size()) {
        const std::size_t comma = std::min(themes.find(',', start), themes.size());
        const std::string piece =
            text::lowercased(text::trimmedWhiteSpace(std::string_view(themes).substr(start, comma - start)));
        if (!piece.empty())
            pieces.push_back(piece);
        start = comma + 1;
    }
    return pieces;
}

}  // namespace

RatingSummary ratingSummary(const std::vector<CachedReview>& reviews) {
    RatingSummary summary;
    std::int64_t sum = 0;
    for (int star = 5; star >= 1; --star)
        summary.bars[static_cast<std::size_t>(5 - star)].star = star;
    for (const auto& review : reviews) {
        ++summary.total;
        sum += review.rating;
        // A rating outside 1 to 5 has no bar, and the test keeps the index inside the array; it
        // still counts in the total and the average.
        if (review.rating >= 1 && review.rating <= 5)
            ++summary.bars[static_cast<std::size_t>(5 - review.rating)].count;
    }
    // Ratings 5, 4 and 1 give 10 / 3, which averageText() shows as 3.3; with no reviews the test
    // avoids 0 / 0.
    summary.average = summary.total == 0 ? 0 : static_cast<double>(sum) / static_cast<double>(summary.total);
    return summary;
}

std::string ratingLine(std::int64_t total) {
    return "across " + std::to_string(total) + (total == 1 ? " review" : " reviews");
}

std::string averageText(double average) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", average);
    return text;
}

const std::vector<SentimentBucket>& sentimentBuckets() {
    static const std::vector<SentimentBucket> buckets = {{"POSITIVE", "positive"},
                                                         {"MIXED", "mixed"},
                                                         {"NEUTRAL", "neutral"},
                                                         {"NEGATIVE", "negative"},
                                                         {"UNCLASSIFIED", ""}};
    return buckets;
}

std::map<std::string, std::int64_t> sentimentCounts(const std::vector<CachedReview>& reviews) {
    std::map<std::string, std::int64_t> counts;
    // Unclassified reviews gather under the empty key, the one the last bucket names. A sentiment
    // no review has gets no key, so a missing entry means zero.
    for (const auto& review : reviews)
        ++counts[review.sentiment];
    return counts;
}

std::string sentimentChip(const std::string& sentiment) {
    static const std::map<std::string, std::string> known = {
        {"positive", "POS"}, {"negative", "NEG"}, {"mixed", "MIX"}, {"neutral", "NEU"}};
    if (const auto found = known.find(sentiment); found != known.end())
        return found->second;
    return text::uppercased(sentiment);
}

std::vector<ThemeCount> topThemes(const std::vector<CachedReview>& reviews, std::size_t limit) {
    std::map<std::string, std::int64_t> counts;
    for (const auto& review : reviews) {
        for (const auto& theme : themePieces(review.themes))
            ++counts[theme];
    }
    std::vector<ThemeCount> themes;
    for (const auto& [theme, count] : counts)
        themes.push_back({theme, count});
    // The map yields themes alphabetically and the stable sort keeps that order among equal
    // counts: crash 3, price 5, sync 3 becomes price, crash, sync.
    std::stable_sort(themes.begin(), themes.end(),
                     [](const ThemeCount& a, const ThemeCount& b) { return a.count > b.count; });
    // Without this test, resize() would pad a short list with empty themes.
    if (themes.size() > limit)
        themes.resize(limit);
    return themes;
}

std::vector<CachedReview> newestFirst(std::vector<CachedReview> reviews) {
    std::stable_sort(reviews.begin(), reviews.end(),
                     [](const CachedReview& a, const CachedReview& b) { return a.createdAt > b.createdAt; });
    return reviews;
}

std::size_t pageEnd(const std::vector<CachedReview>& reviews, std::size_t from) {
    std::size_t end = from;
    std::size_t bytes = 0;
    // The bytes are tested before the next review is added, so the one that crosses the limit
    // stays in the page: sizes 20'000, 15'000 and 10 end it after the second.
    while (end < reviews.size() && end - from < pageReviews && (end == from || bytes < pageTextBytes)) {
        bytes += reviews[end].title.size() + reviews[end].body.size();
        ++end;
    }
    return end;
}

std::string cachedSubtitle(std::size_t count) {
    if (count == 0)
        return "No reviews cached yet — click Refresh to pull from App Store Connect.";
    if (count == 1)
        return "1 review cached";
    return std::to_string(count) + " reviews cached";
}

std::string pullSummary(std::int64_t fetched, std::int64_t newRecords, std::int64_t classified) {
    return "Pulled " + std::to_string(fetched) + " · " + std::to_string(newRecords) + " new · " +
           std::to_string(classified) + " classified";
}

std::string replyActionLabel(bool hasLogEntry) {
    return hasLogEntry ? "Edit reply…" : "Reply…";
}

std::string dateLine(const CachedReview& review, TimePoint now) {
    return review.territory + "  " + dates::relativeNamed(review.createdAt, now);
}

std::string responseCaption(const ReviewReplyLog::Entry& entry, TimePoint now) {
    std::string caption = "Developer response · " + dates::relativeNamed(entry.sentAt, now);
    if (entry.state == ReviewReplyLog::pendingState)
        caption += " · waiting for Apple's check";
    return caption;
}

}  // namespace vantrel::app::reviews
