/*
 * Prices one AI call in dollars by finding the model's tier in a short prefix table and applying
 * its rates per million tokens.
 */
#include "Core/AI/ClaudePricing.hpp"

#include "Core/Foundation/Text.hpp"

namespace vantrel::ClaudePricing {

const std::vector<std::pair<std::string, Tier>>& tiers() {
    static const std::vector<std::pair<std::string, Tier>> table = {
        {"claude-haiku", Tier{1, 5}},
        {"claude-sonnet", Tier{3, 15}},
        {"claude-opus", Tier{15, 75}},
    };
    return table;
}

Tier tier(std::string_view model) {
    const std::string lowered = text::lowercased(model);
    for (const auto& [prefix, found] : tiers()) {
        if (lowered.starts_with(prefix))
            return found;
    }
    return fallbackTier;
}

// For "claude-sonnet-4", 2,000 input and 500 output tokens give 0.002 * 3 + 0.0005 * 15 = 0.0135.
// Counts are used as they come, so the -1 of an unknown count must be screened out before the
// call.
double cost(std::string_view model, std::int64_t inputTokens, std::int64_t outputTokens) {
    const Tier found = tier(model);
    return static_cast<double>(inputTokens) / 1'000'000.0 * found.inputPerMillion +
           static_cast<double>(outputTokens) / 1'000'000.0 * found.outputPerMillion;
}

}  // namespace vantrel::ClaudePricing
