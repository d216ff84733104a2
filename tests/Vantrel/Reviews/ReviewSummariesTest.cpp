/*
 * Checks the free functions that turn cached reviews into what the reviews tab shows: rating bars
 * and their average, sentiment and theme counts, captions, the order of rows and where a page
 * ends. Each test builds CachedReview values in memory, without a store.
 */
#include <gtest/gtest.h>

#include "Vantrel/Reviews/ReviewSummaries.hpp"

namespace vantrel::app::reviews {
namespace {

using namespace std::chrono_literals;

CachedReview review(std::int64_t rating, std::string sentiment = {}, std::string themes = {}) {
    CachedReview r;
    r.rating = rating;
    r.sentiment = std::move(sentiment);
    r.themes = std::move(themes);
    return r;
}

TEST(ReviewSummariesTest, RatingsGiveBarsFromFiveDownAndTheAverage) {
    // 5 + 4 + 4 + 1 is 14, over 4 reviews 3.5. A bar's index is 5 minus its rating, so bars[0] is
    // five stars and bars[4] one star.
    const auto summary = ratingSummary({review(5), review(4), review(4), review(1)});
    EXPECT_EQ(averageText(summary.average), "3.5");
    EXPECT_EQ(summary.bars[0], (BucketBar{5, 1}));
    EXPECT_EQ(summary.bars[1], (BucketBar{4, 2}));
    // A rating nobody gave keeps its bar with a count of 0, so the indexes stay fixed.
    EXPECT_EQ(summary.bars[2], (BucketBar{3, 0}));
    EXPECT_EQ(summary.bars[4], (BucketBar{1, 1}));
    EXPECT_EQ(ratingLine(summary.total), "across 4 reviews");
    EXPECT_EQ(ratingLine(1), "across 1 review");
    // No reviews give an average of 0 instead of a division by zero.
    EXPECT_EQ(ratingSummary({}).average, 0);
    EXPECT_EQ(cachedSubtitle(0), "No reviews cached yet — click Refresh to pull from App Store Connect.");
    EXPECT_EQ(cachedSubtitle(1), "1 review cached");
    EXPECT_EQ(cachedSubtitle(12), "12 reviews cached");
}

TEST(ReviewSummariesTest, SentimentsCountByTheirTextAndChipsShortenTheKnownOnes) {
    // A review without a sentiment is counted under the empty key, and an unknown sentiment under
    // its own text. A sentiment that no review has gets no entry, so at() on it would throw.
    const auto counts = sentimentCounts({review(5, "positive"), review(3), review(2, "angry")});
    EXPECT_EQ(counts.at("positive"), 1);
    EXPECT_EQ(counts.at(""), 1);
    EXPECT_FALSE(counts.contains("negative"));
    EXPECT_EQ(sentimentChip("positive"), "POS");
    EXPECT_EQ(sentimentChip("mixed"), "MIX");
    EXPECT_EQ(sentimentChip("angry"), "ANGRY");
    EXPECT_EQ(sentimentChip(""), "");
}

TEST(ReviewSummariesTest, ThemesAreTrimmedLowerCasedAndMostFrequentFirst) {
    // Both spellings become "login issue", and the empty parts between and after the commas give
    // no theme.
    const auto themes =
        topThemes({review(1, "", "Login issue, slow startup"), review(2, "", " login ISSUE ,,")});
    ASSERT_EQ(themes.size(), 2u);
    EXPECT_EQ(themes[0], (ThemeCount{"login issue", 2}));
    EXPECT_EQ(themes[1], (ThemeCount{"slow startup", 1}));

    std::vector<CachedReview> many;
    for (int i = 0; i < 25; ++i)
        many.push_back(review(3, "", "theme " + std::to_string(i)));
    // Themes 23 and 24 now count 2 and the other 23 themes 1, so these two lead the list, which is
    // cut at 20.
    many.push_back(review(3, "", "theme 24, theme 23"));
    const auto top = topThemes(many);
    ASSERT_EQ(top.size(), 20u);
    EXPECT_EQ(top[0].count, 2);
    EXPECT_EQ(top[1].count, 2);
    EXPECT_TRUE(topThemes({review(1)}).empty());
}

TEST(ReviewSummariesTest, RowsTellTheResponseAndTheReplyAction) {
    const TimePoint now = TimePoint(1'800'000'000s);
    EXPECT_EQ(responseCaption({"t", now - 2h, std::string("PENDING_PUBLISH")}, now),
              "Developer response · 2 hours ago · waiting for Apple's check");
    EXPECT_EQ(responseCaption({"t", now - 2h, std::string("PUBLISHED")}, now),
              "Developer response · 2 hours ago");
    EXPECT_EQ(replyActionLabel(true), "Edit reply…");
    EXPECT_EQ(replyActionLabel(false), "Reply…");
    EXPECT_EQ(pullSummary(50, 3, 3), "Pulled 50 · 3 new · 3 classified");

    auto older = review(1);
    older.id = "old";
    older.createdAt = now - 48h;
    auto newer = review(1);
    newer.id = "new";
    newer.createdAt = now;
    EXPECT_EQ(newestFirst({older, newer}).front().id, "new");
}

TEST(ReviewSummariesTest, APageEndsAtThirtyReviewsOrOnceItsTextsPassThirtyThousandBytes) {
    const auto cached = [](std::vector<std::size_t> bodies) {
        std::vector<CachedReview> made(bodies.size());
        for (std::size_t i = 0; i < bodies.size(); ++i)
            made[i].body = std::string(bodies[i], 'w');
        return made;
    };
    EXPECT_EQ(pageEnd(cached(std::vector<std::size_t>(100, 40)), 0), 30u);
    // 90 + 30 would be 120, so the end stops at the size of the list.
    EXPECT_EQ(pageEnd(cached(std::vector<std::size_t>(100, 40)), 90), 100u);
    // Three bodies make exactly 30,000 bytes, which still fits; the fourth would make 40,000.
    EXPECT_EQ(pageEnd(cached({10'000, 10'000, 10'000, 10'000}), 0), 3u);
    EXPECT_EQ(pageEnd(cached({50'000, 10}), 0), 1u);  // never an empty page
    EXPECT_EQ(pageEnd(cached({50'000, 10}), 2), 2u);
    EXPECT_EQ(pageEnd({}, 0), 0u);
}

}  // namespace
}  // namespace vantrel::app::reviews
