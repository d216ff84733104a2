// Vantrel/Reviews/ReviewSummaries.hpp
//
// What the reviews tab shows of an app's review cache, recomputed whole from the cached rows: the
// rating distribution and its average, the sentiment buckets, the most frequent themes, the list
// newest first, and the header's and rows' texts. Pure functions; nothing is kept between calls.
//
// Thread-safety: free functions.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Core/Foundation/Time.hpp"
#include "Core/Tracking/CachedReview.hpp"
#include "Vantrel/Reviews/ReviewReplyLog.hpp"

namespace vantrel::app::reviews {

struct BucketBar {
    int star = 0;
    std::int64_t count = 0;
    friend bool operator==(const BucketBar&, const BucketBar&) = default;
};

struct RatingSummary {
    std::array<BucketBar, 5> bars;  // 5 down to 1
    std::int64_t total = 0;
    double average = 0;
};

struct ThemeCount {
    std::string theme;
    std::int64_t count = 0;
    friend bool operator==(const ThemeCount&, const ThemeCount&) = default;
};

struct SentimentBucket {
    std::string caption;    // "POSITIVE", ...
    std::string sentiment;  // the stored text it counts; empty for the unclassified
};

RatingSummary ratingSummary(const std::vector<CachedReview>& reviews);
// "across 12 reviews"
std::string ratingLine(std::int64_t total);
// "3.5"
std::string averageText(double average);

// The five buckets in the order shown.
const std::vector<SentimentBucket>& sentimentBuckets();
std::map<std::string, std::int64_t> sentimentCounts(const std::vector<CachedReview>& reviews);
// "POS", "NEG", "MIX", "NEU", another value in upper case; empty when unclassified.
std::string sentimentChip(const std::string& sentiment);

// Themes trimmed and in lower case, most frequent first; at most `limit`.
std::vector<ThemeCount> topThemes(const std::vector<CachedReview>& reviews, std::size_t limit = 20);

std::vector<CachedReview> newestFirst(std::vector<CachedReview> reviews);

// The list's cards are made a page at a time: a page is `pageReviews` reviews, or fewer when their
// titles and bodies pass `pageTextBytes` bytes (never none). The end of the page that starts at `from`.
inline constexpr std::size_t pageReviews = 30;
inline constexpr std::size_t pageTextBytes = 30'000;
std::size_t pageEnd(const std::vector<CachedReview>& reviews, std::size_t from);

std::string cachedSubtitle(std::size_t count);
std::string pullSummary(std::int64_t fetched, std::int64_t newRecords, std::int64_t classified);
std::string replyActionLabel(bool hasLogEntry);
// A row's storefront and date: "US  3 hours ago"
std::string dateLine(const CachedReview& review, TimePoint now);
// "Developer response · 2 hours ago · waiting for Apple's check"
std::string responseCaption(const ReviewReplyLog::Entry& entry, TimePoint now);

}  // namespace vantrel::app::reviews
