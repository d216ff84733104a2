/*
 * Fixes the arithmetic of ASOScoringEngine with hand-computed cases. Difficulty is 0.55 ×
 * authority + 0.30 × saturation + 0.15 × brevity, and opportunity is 0.6 × popularity + 0.4 ×
 * ease, where ease is 100 minus difficulty. The parameterised tests compare each component along
 * with the total, so a failure shows which input moved. Separate tests cover word counting and the
 * lower end of the hint ranks.
 */
#include "Core/ASO/ASOScoringEngine.hpp"

#include <gtest/gtest.h>

namespace vantrel {
namespace {

// Sets only the measurements that the scores are tested on; the remaining snapshot fields keep
// their defaults.
KeywordSnapshot measured(std::optional<double> authority, std::int64_t results,
                         std::optional<std::int64_t> hintRank) {
    KeywordSnapshot snapshot;
    snapshot.top10AuthorityMean = authority;
    snapshot.totalSearchResults = results;
    snapshot.autocompleteRank = hintRank;
    return snapshot;
}

struct ScoreCase {
    const char* label;
    KeywordSnapshot snapshot;
    std::string term;
    // Filled by position: score, authority, saturation, brevity. The opportunity below is score,
    // popularity, ease. Reordering the engine's fields would silently shift the expected numbers.
    ASOScoringEngine::DifficultyBreakdown difficulty;
    ASOScoringEngine::OpportunityBreakdown opportunity;
};

class ScoringTest : public ::testing::TestWithParam<ScoreCase> {};

TEST_P(ScoringTest, WeighsTheComponentsOfASnapshot) {
    const ASOScoringEngine engine;
    const auto& c = GetParam();
    const auto difficulty = engine.difficulty(c.snapshot, c.term);
    EXPECT_NEAR(difficulty.score, c.difficulty.score, 1e-9);
    EXPECT_NEAR(difficulty.authorityComponent, c.difficulty.authorityComponent, 1e-9);
    EXPECT_NEAR(difficulty.saturationComponent, c.difficulty.saturationComponent, 1e-9);
    // Brevity and popularity are whole steps and are compared exactly, while the values that come
    // from fractions get a tolerance.
    EXPECT_EQ(difficulty.brevityComponent, c.difficulty.brevityComponent);
    const auto opportunity = engine.opportunity(c.snapshot, c.term);
    EXPECT_NEAR(opportunity.score, c.opportunity.score, 1e-9);
    EXPECT_EQ(opportunity.popularityComponent, c.opportunity.popularityComponent);
    EXPECT_NEAR(opportunity.easeComponent, c.opportunity.easeComponent, 1e-9);
}

// In "typical", a mean of 14 out of 35 gives 40, 200 results give 100 and two words give 70, so
// difficulty is 22 + 30 + 10.5 = 62.5. The hint at rank 3 gives 100 − 3 × 8 = 76, so opportunity
// is 45.6 + 15 = 60.6. Without a hint, popularity is 20, more than the 4 of a very late hint.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScoringTest,
    ::testing::Values(
        ScoreCase{
            "nothingMeasured", measured(std::nullopt, 0, std::nullopt), "", {0, 0, 0, 0}, {52, 20, 100}},
        ScoreCase{"typical", measured(14, 200, 3), "photo editor", {62.5, 40, 100, 70}, {60.6, 76, 37.5}},
        // Authority and saturation stop at 100; a negative mean counts as none.
        ScoreCase{"capped", measured(70, 350, 0), "notes", {100, 100, 100, 100}, {60, 100, 0}},
        ScoreCase{"negativeAuthorityOneResult",
                  measured(-3, 1, 1),
                  "a b c",
                  {0.15 + 6, 0, 0.5, 40},
                  {0.6 * 92 + 0.4 * (100 - 6.15), 92, 100 - 6.15}},
        ScoreCase{"veryHardSecondHint", measured(35, 200, 1), "notes", {100, 100, 100, 100}, {55.2, 92, 0}},
        ScoreCase{"lateHint", measured(std::nullopt, 0, 40), "", {0, 0, 0, 0}, {0.6 * 4 + 40, 4, 100}},
        ScoreCase{"negativeHintRank", measured(std::nullopt, 0, -2), "", {0, 0, 0, 0}, {100, 100, 100}}),
    [](const auto& info) { return std::string(info.param.label); });

struct BrevityCase {
    const char* label;
    std::string term;
    double brevity;
};

class BrevityTest : public ::testing::TestWithParam<BrevityCase> {};

TEST_P(BrevityTest, CountsRunsBetweenUnicodeWhiteSpace) {
    EXPECT_EQ(ASOScoringEngine().brevityComponent(GetParam().term), GetParam().brevity);
}

// The non-ASCII spaces take several bytes in UTF-8, so a byte-wise space test would miss them.
// From five words on the value stays at 15.
INSTANTIATE_TEST_SUITE_P(
    Cases, BrevityTest,
    ::testing::Values(BrevityCase{"empty", "", 0}, BrevityCase{"onlySpace", " \t\u00A0\n", 0},
                      BrevityCase{"one", "notes", 100},
                      // Hyphens do not split; repeated and surrounding spaces make no empty words.
                      BrevityCase{"hyphenated", "  to-do   list ", 70},
                      BrevityCase{"ideographicSpace", "a\u3000b\u2003c", 40},
                      BrevityCase{"four", "a b c d", 25}, BrevityCase{"five", "a b c d e", 15},
                      BrevityCase{"six", "a b c d e f", 15}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(ScoringTest, HintRanksFromTwelveOnGiveTheFloor) {
    const ASOScoringEngine engine;
    // 100 − 11 × 8 = 12; rank 12 gives 100 − 96 = 4, and later ranks stay there.
    EXPECT_EQ(engine.popularityComponent(measured(std::nullopt, 0, 11)), 12);
    EXPECT_EQ(engine.popularityComponent(measured(std::nullopt, 0, 12)), 4);
    EXPECT_EQ(engine.popularityComponent(measured(std::nullopt, 0, 40)), 4);
}

}  // namespace
}  // namespace vantrel
