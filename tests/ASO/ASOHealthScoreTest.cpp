/*
 * Checks the health score that ASOHealthScore computes from a keyword list, the stored snapshots
 * and a fixed "now". The expected figures follow one formula: 0.2 × coverage + 0.5 × visibility +
 * 0.3 × opportunity uptake, rounded to two decimals. Coverage is the share of tracked keywords
 * with a fresh snapshot, and the other two parts are taken over the fresh keywords alone. Tests
 * call track to fill store and list together, then health, which computes everything anew.
 */
#include "Core/ASO/ASOHealthScore.hpp"

#include <gtest/gtest.h>

#include "Core/Foundation/Crypto.hpp"
#include "Core/Tracking/KeywordSnapshot.hpp"
#include "tests/Tracking/TrackingTestSupport.hpp"

namespace vantrel {
namespace {

using Band = ASOHealthScore::Band;

// A snapshot's measurements; its age is given in seconds before "now".
struct Measurement {
    std::int64_t ageSeconds = 0;
    std::optional<std::int64_t> ourRank;
    std::optional<double> authority;
    std::int64_t results = 0;
    std::optional<std::int64_t> hintRank;
};

// Opportunity 60: the hardest term (difficulty 100) at the first hint.
Measurement hardFirstHint(std::int64_t age, std::optional<std::int64_t> rank) {
    // A mean of 35 and 200 results both reach their caps, so a one-word term has difficulty 55 +
    // 30 + 15 = 100 and opportunity 0.6 × 100 + 0.4 × 0 = 60. Terms of two or more words would
    // change both.
    return {age, rank, 35, 200, 0};
}
// Opportunity 50: difficulty 89 at the fourth hint (0.6 × 76 + 0.4 × 11).
Measurement fourthHint(std::int64_t age, std::optional<std::int64_t> rank) {
    return {age, rank, 28, 200, 3};
}

class HealthScoreTest : public ::testing::Test {
protected:
    testing::TrackingStore world;
    // Held fixed for the whole test, so an age of exactly 604800 seconds cannot slip past the
    // limit while the test runs.
    TimePoint now = testing::at(500);
    std::vector<TrackedKeyword> keywords;

    void track(const std::string& term, const std::vector<Measurement>& measurements) {
        TrackedKeyword keyword(crypto::uuidV4(), term, "us", "", now, now, testing::kAppID);
        TrackedKeyword::insert(world.store, keyword);
        for (const auto& m : measurements) {
            KeywordSnapshot snapshot;
            snapshot.id = crypto::uuidV4();
            snapshot.capturedAt = now - std::chrono::seconds(m.ageSeconds);
            snapshot.ourRank = m.ourRank;
            snapshot.top10AuthorityMean = m.authority;
            snapshot.totalSearchResults = m.results;
            snapshot.autocompleteRank = m.hintRank;
            snapshot.keyword = keyword.id;
            KeywordSnapshot::insert(world.store, snapshot);
        }
        keywords.push_back(keyword);
    }

    // Reads the current keywords list, so a test may change the list between two calls.
    ASOHealthScore health() { return ASOHealthScore(keywords, world.store, ASOScoringEngine(), now); }
};

TEST_F(HealthScoreTest, NoKeywordsAndNoFreshKeywordsScoreZero) {
    EXPECT_EQ(health(), ASOHealthScore());
    EXPECT_EQ(health().band(), Band::poor);

    track("never", {});
    // One second more than seven days, 7 × 86400 = 604800, and so no longer fresh.
    track("stale", {hardFirstHint(604801, 1)});
    // Only the latest snapshot counts, even when it is the stale one.
    track("staleLatest", {hardFirstHint(604801, 1), hardFirstHint(700000, 1)});
    track("stale2", {{900000, 1, std::nullopt, 0, std::nullopt}});
    const auto score = health();
    EXPECT_EQ(score.trackedCount, 4);
    EXPECT_EQ(score.freshCount, 0);
    EXPECT_EQ(score.score, 0);
    EXPECT_EQ(score.coverage, 0);
    EXPECT_EQ(score.band(), Band::poor);
}

TEST_F(HealthScoreTest, WeighsCoverageVisibilityAndUptake) {
    track("a", {hardFirstHint(604800, 3)});  // exactly seven days old: still fresh
    track("b", {hardFirstHint(0, 20)});
    track("c", {hardFirstHint(604801, 1)});
    track("d", {});
    const auto score = health();
    EXPECT_EQ(score.trackedCount, 4);
    EXPECT_EQ(score.freshCount, 2);
    EXPECT_EQ(score.coverage, 50);
    EXPECT_EQ(score.visibility, 100);
    EXPECT_NEAR(score.opportunityUptake, 60, 1e-9);
    // 0.2 × 50 + 0.5 × 100 + 0.3 × 60 = 10 + 50 + 18. The stale "c" and the unmeasured "d" lower
    // coverage only.
    EXPECT_EQ(score.score, 78);
    EXPECT_EQ(score.band(), Band::good);
}

TEST_F(HealthScoreTest, RankTwentyIsVisibleButNotTwentyOneOrUnranked) {
    track("a", {hardFirstHint(10, 20)});
    track("b", {hardFirstHint(10, 21)});
    EXPECT_EQ(health().visibility, 50);
    // Only the list entry goes; the rows of "b" stay in the store. Visibility is again one of two,
    // which shows that the list decides which keywords count.
    keywords.pop_back();
    track("c", {hardFirstHint(10, std::nullopt)});
    EXPECT_EQ(health().visibility, 50);
}

TEST_F(HealthScoreTest, RoundsOnlyTheScoreHalvesAwayFromZero) {
    track("a", {fourthHint(0, 5)});
    track("b", {fourthHint(0, std::nullopt)});
    track("c", {fourthHint(0, 40)});
    const auto score = health();
    EXPECT_EQ(score.coverage, 100);
    EXPECT_DOUBLE_EQ(score.visibility, 100.0 / 3);
    EXPECT_NEAR(score.opportunityUptake, 50, 1e-9);
    // 20 + 16.667 + 15 = 51.667 becomes 51.67, while visibility above keeps its full 33.33….
    EXPECT_EQ(score.score, 51.67);
    EXPECT_EQ(score.band(), Band::average);
}

TEST_F(HealthScoreTest, TheBandFollowsTheRoundedScore) {
    // Weighted sum 32.996: 0.2 × 100 + 0.3 × 43.32 for a two-word term at the tenth hint.
    track("photo editor", {{0, std::nullopt, 14, 8, 9}});
    // Judged before rounding, 32.996 would fall in the poor band, which ends below 33.
    EXPECT_EQ(health().score, 33);
    EXPECT_EQ(health().band(), Band::average);

    const std::vector<std::pair<double, Band>> limits = {
        {32.99, Band::poor}, {33, Band::average}, {65.99, Band::average}, {66, Band::good}};
    for (const auto& [value, band] : limits) {
        ASOHealthScore score;
        score.score = value;
        EXPECT_EQ(score.band(), band) << value;
    }
}

}  // namespace
}  // namespace vantrel
