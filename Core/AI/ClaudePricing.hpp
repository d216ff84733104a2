// Core/AI/ClaudePricing.hpp
//
// Dollar cost of one AI call for the cost log: the tier of the first model-id prefix that matches
// (after lower-casing; a prefix test, never a substring test), else the fallback tier.
//
// Thread-safety: constants and pure functions.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vantrel::ClaudePricing {

struct Tier {
    double inputPerMillion = 0;
    double outputPerMillion = 0;
    friend bool operator==(const Tier&, const Tier&) = default;
};

const std::vector<std::pair<std::string, Tier>>& tiers();
inline constexpr Tier fallbackTier{15, 75};

Tier tier(std::string_view model);
double cost(std::string_view model, std::int64_t inputTokens, std::int64_t outputTokens);

}  // namespace vantrel::ClaudePricing
