/*
 * Checks two separate price calculations, both in dollars per million tokens, and the text form of
 * an amount. TranslationCost looks up the exact model ID, ClaudePricing a prefix of the
 * lower-cased ID, and their fallback prices differ.
 */
#include "Core/AI/TranslationCost.hpp"

#include <gtest/gtest.h>

#include "Core/AI/ClaudePricing.hpp"

namespace vantrel {
namespace {

TEST(TranslationCostTest, PricesExactModelIdsAndFallsBackOtherwise) {
    EXPECT_EQ(TranslationCost::usdCost("claude-haiku-4-5-20251001", 1'000'000, 200'000), 2.0);
    EXPECT_EQ(TranslationCost::usdCost("claude-haiku-4-5", 1'000'000, 0), 3.0);  // no prefix match
    EXPECT_EQ(TranslationCost::usdCost("claude-opus-4-7", 0, 1'000'000), 75.0);
    EXPECT_EQ(TranslationCost::usdCost("CLAUDE-OPUS-4-7", 0, 1'000'000), 15.0);  // exact, case included
    const double gpt = TranslationCost::usdCost("openai/gpt-4.1-mini", 1000, 500).value();
    EXPECT_EQ(gpt, 0.003 + 0.0075);
    // The binary sum lies just under 0.0105, which is why three decimals give 0.010 and not 0.011.
    EXPECT_LT(gpt, 0.0105);
    EXPECT_EQ(TranslationCost::formatUSD(gpt), "$0.010");
}

TEST(TranslationCostTest, FormatsByMagnitude) {
    // Two decimals from 1 up, three from 0.01 up, four below that, negative amounts included.
    const std::vector<std::pair<double, std::string>> cases = {
        {1234.5, "$1234.50"}, {1.0, "$1.00"},   {0.5, "$0.500"},    {0.01, "$0.010"},
        {0.009, "$0.0090"},   {0.0, "$0.0000"}, {-2.0, "$-2.0000"},
    };
    for (const auto& [amount, text] : cases)
        EXPECT_EQ(TranslationCost::formatUSD(amount), text) << amount;
}

TEST(ClaudePricingTest, TiersMatchLowerCasedPrefixesOnly) {
    EXPECT_EQ(ClaudePricing::cost("claude-haiku-4-5-20251001", 2000, 1000), 0.002 + 0.005);
    EXPECT_EQ(ClaudePricing::tier("Claude-Haiku-4-5"), (ClaudePricing::Tier{1, 5}));
    EXPECT_EQ(ClaudePricing::tier("claude-sonnet-4-6"), (ClaudePricing::Tier{3, 15}));
    EXPECT_EQ(ClaudePricing::tier("anthropic/claude-haiku-4.5"), ClaudePricing::fallbackTier);
    // The fallback here is 15 in and 75 out, so 1000 tokens in cost 0.015; TranslationCost charges
    // 3 and 15 for the same model.
    EXPECT_EQ(ClaudePricing::cost("openai/gpt-4.1-mini", 1000, 500), 0.015 + 0.0375);
}

}  // namespace
}  // namespace vantrel
