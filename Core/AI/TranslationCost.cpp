/*
 * Prices a call by finding its exact model id in a fixed table and scaling each token count to
 * millions, and renders the resulting amounts as text.
 */
#include "Core/AI/TranslationCost.hpp"

#include "Core/AI/ClaudeModels.hpp"
#include "Core/Foundation/Numbers.hpp"

namespace vantrel::TranslationCost {

const std::map<std::string, ModelPricing, std::less<>>& pricing() {
    static const std::map<std::string, ModelPricing, std::less<>> table = {
        {"claude-sonnet-4-6", {3, 15}},
        {"claude-sonnet-4-5", {3, 15}},
        {"claude-opus-4-7", {15, 75}},
        {"claude-haiku-4-5-20251001", {1, 5}},
    };
    return table;
}

std::optional<double> usdCost(std::string_view model, std::int64_t inputTokens, std::int64_t outputTokens) {
    if (!ClaudeResponse::Usage{inputTokens, outputTokens}.isKnown())
        return std::nullopt;
    const auto found = pricing().find(model);
    const ModelPricing price = found == pricing().end() ? fallback : found->second;
    // For claude-opus-4-7, 200,000 input and 10,000 output tokens give 0.2 * 15 + 0.01 * 75 = 3.75
    // dollars.
    return static_cast<double>(inputTokens) / 1'000'000.0 * price.inputUSDPerMTok +
           static_cast<double>(outputTokens) / 1'000'000.0 * price.outputUSDPerMTok;
}

std::string formatUSD(double amount) {
    // Appended rather than "$" + text, which GCC 12 at -O2 takes for an oversized copy.
    std::string out = "$";
    // Small amounts get more decimals so that they don't round to zero: 0.0042 becomes $0.0042,
    // where two decimals would show $0.00.
    out += numbers::formatFixed(amount, amount >= 1 ? 2 : amount >= 0.01 ? 3 : 4);
    return out;
}

}  // namespace vantrel::TranslationCost
