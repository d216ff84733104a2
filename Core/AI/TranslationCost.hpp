// Core/AI/TranslationCost.hpp
//
// Dollar cost of a translation call from a fixed per-model price table (exact model ids; every other id
// is priced at the fallback; unknown token counts price nothing), and the display text of a dollar amount
// ("$%.2f" from 1, "$%.3f" from 0.01, "$%.4f" below, with a full stop whatever the process locale).
//
// Thread-safety: constants and pure functions.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace vantrel::TranslationCost {

struct ModelPricing {
    double inputUSDPerMTok = 0;
    double outputUSDPerMTok = 0;
    friend bool operator==(const ModelPricing&, const ModelPricing&) = default;
};

const std::map<std::string, ModelPricing, std::less<>>& pricing();
inline constexpr ModelPricing fallback{3, 15};

// None when a count is unknown (ClaudeResponse::Usage): below zero or past any reply's size.
std::optional<double> usdCost(std::string_view model, std::int64_t inputTokens, std::int64_t outputTokens);
std::string formatUSD(double amount);

}  // namespace vantrel::TranslationCost
