/*
 * Turns short series of search ranks into snapshots and checks which alert, if any, the detector
 * draws from them. A table of series goes through a helper that spaces the snapshots a day apart,
 * and one parameterized test compares severity and texts with the expected ones. Two plain tests
 * cover what the table does not reach: the edge of the time window and the order of alerts when
 * many keywords are judged together. The current time is passed in as a value, so no clock is
 * needed.
 */
#include "Core/Tracking/RankVelocityDetector.hpp"

#include <gtest/gtest.h>

#include "tests/Tracking/TrackingTestSupport.hpp"

namespace vantrel {
namespace {

using Severity = RankVelocityDetector::Severity;
// Seven days in seconds, 7 * 86400.
constexpr double kWeek = 604800;

// A rank that stands for a search that returned no result at all.
constexpr std::int64_t kEmptySearch = -1;

// Snapshots one day apart ending now, in the given order of ranks, each of a search of 200 results
// (none for kEmptySearch).
std::vector<KeywordSnapshot> daily(const std::vector<std::optional<std::int64_t>>& ranks, TimePoint now) {
    std::vector<KeywordSnapshot> out;
    for (std::size_t i = 0; i < ranks.size(); ++i) {
        KeywordSnapshot s;
        s.id = "s" + std::to_string(i);
        // The last rank is captured at now and each earlier one a day before the next: of three
        // ranks, index 0 lies 48 hours back.
        s.capturedAt = now - std::chrono::hours(24) * static_cast<int>(ranks.size() - 1 - i);
        // An absent optional never equals -1, so a missing rank stays a search that had results
        // but not our app.
        const bool empty = ranks[i] == kEmptySearch;
        s.ourRank = empty ? std::nullopt : ranks[i];
        // Both kinds of missing rank end up as nullopt above, so the total of 0 or 200 is all that
        // tells an outage from being off the chart.
        s.totalSearchResults = empty ? 0 : 200;
        out.push_back(s);
    }
    return out;
}

// An absent severity means that no alert is expected, and the two texts are then not read.
struct VelocityCase {
    std::vector<std::optional<std::int64_t>> ranks;  // oldest first
    std::optional<Severity> severity;
    std::string summary;
    std::string detail;
};

class RankVelocity : public ::testing::TestWithParam<VelocityCase> {};

TEST_P(RankVelocity, ComparesTheOldestAndNewestRankInTheWindow) {
    const auto now = testing::at(100);
    auto snapshots = daily(GetParam().ranks, now);
    std::reverse(snapshots.begin(), snapshots.end());  // the order given does not matter
    const auto alert = RankVelocityDetector::detect("notes", snapshots, kWeek, now);
    if (!GetParam().severity) {
        EXPECT_EQ(alert, std::nullopt);
        return;
    }
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->severity, *GetParam().severity);
    EXPECT_EQ(alert->keywordTerm, "notes");
    EXPECT_EQ(alert->summary, GetParam().summary);
    EXPECT_EQ(alert->detail, GetParam().detail);
    // 36 characters is the length of a UUID in its hyphenated form; the value itself is left open.
    EXPECT_EQ(alert->id.size(), 36u);
}

// A higher number is a worse rank, and a move counts from 5 spots: 10 to 15 warns, 10 to 14 is
// silent. Ranks between the two ends are ignored, so 7, 40, 8 is a change of one. Empty searches
// are skipped before the ends are chosen, so 12, empty, 20 is a drop of 8.
INSTANTIATE_TEST_SUITE_P(
    Cases, RankVelocity,
    ::testing::Values(
        VelocityCase{{}, std::nullopt, "", ""}, VelocityCase{{3}, std::nullopt, "", ""},
        VelocityCase{
            {10, 15},
            Severity::warning,
            "Rank dropped 5 spots",
            "Was at #10, now at #15. A 5+ position drop is rare without a metadata or competitor shift "
            "\u2014 investigate."},
        VelocityCase{{10, 14}, std::nullopt, "", ""}, VelocityCase{{14, 10}, std::nullopt, "", ""},
        VelocityCase{
            {15, 10},
            Severity::win,
            "Rank climbed 5 spots",
            "From #15 to #10. Big move; figure out what triggered it so you can repeat the pattern."},
        VelocityCase{{7, 40, 8}, std::nullopt, "", ""},
        VelocityCase{
            {12, std::nullopt},
            Severity::warning,
            "Fell out of the top 200",
            "Was at #12, now no longer ranking. Look at competitor moves or recent metadata changes."},
        VelocityCase{
            {std::nullopt, 90},
            Severity::win,
            "Now ranking at #90",
            "Earlier this period the term was off-chart for our app. Whatever changed is helping \u2014 "
            "keep it."},
        VelocityCase{{std::nullopt, 5, std::nullopt}, std::nullopt, "", ""},
        // An empty search is an outage of the search, not a fall out of the results.
        VelocityCase{{3, kEmptySearch}, std::nullopt, "", ""},
        VelocityCase{{kEmptySearch, 3}, std::nullopt, "", ""},
        VelocityCase{{kEmptySearch, kEmptySearch}, std::nullopt, "", ""},
        VelocityCase{
            {12, kEmptySearch, 20},
            Severity::warning,
            "Rank dropped 8 spots",
            "Was at #12, now at #20. A 5+ position drop is rare without a metadata or competitor shift "
            "\u2014 investigate."},
        VelocityCase{
            {12, kEmptySearch, std::nullopt},
            Severity::warning,
            "Fell out of the top 200",
            "Was at #12, now no longer ranking. Look at competitor moves or recent metadata changes."}));

TEST(RankVelocityDetector, OnlySnapshotsInsideTheWindowCount) {
    const auto now = testing::at(500);
    // A series of one rank is captured at the time passed in, here eight days ago and so a day
    // outside the window.
    auto old = daily({3}, now - std::chrono::hours(24 * 8));
    auto today = daily({40}, now);
    std::vector<KeywordSnapshot> both{old[0], today[0]};
    // Only today's snapshot is left in the window, and one snapshot gives nothing to compare.
    EXPECT_EQ(RankVelocityDetector::detect("x", both, kWeek, now), std::nullopt);

    both[0].capturedAt = now - std::chrono::seconds(604800);  // exactly a window old counts
    const auto alert = RankVelocityDetector::detect("x", both, kWeek, now);
    ASSERT_TRUE(alert);
    // 40 - 3 = 37, so the older snapshot now takes part.
    EXPECT_EQ(alert->summary, "Rank dropped 37 spots");
}

TEST(RankVelocityDetector, DetectAllPutsWarningsFirstThenTermsInCodePointOrder) {
    const auto now = testing::at(100);
    const auto win = daily({30, 10}, now);
    const auto warning = daily({10, 30}, now);
    // The quiet keyword moves by one spot and yields no alert, so six entries give five alerts.
    const auto alerts = RankVelocityDetector::detectAll({{"b", win},
                                                         {"a", win},
                                                         {"quiet", daily({10, 11}, now)},
                                                         {"c", warning},
                                                         {"B", win},
                                                         {"\u00e9", warning}},
                                                        kWeek, now);
    std::vector<std::string> order;
    for (const auto& alert : alerts)
        order.push_back(alert.keywordTerm);
    // Within each severity the order is by code point, not by alphabet: capital B comes before a,
    // and c before the accented e.
    EXPECT_EQ(order, (std::vector<std::string>{"c", "\u00e9", "B", "a", "b"}));
    EXPECT_EQ(alerts[0].severity, Severity::warning);
    // Two warnings come first, so index 2 is the first win.
    EXPECT_EQ(alerts[2].severity, Severity::win);
}

}  // namespace
}  // namespace vantrel
