// Vantrel/Revenue/RevenueMoney.hpp
//
// How the revenue tab writes amounts and counts. An amount stands behind its currency's prefix ("$",
// "€", "CHF ", else the code and a space), in the full form with two decimals, half-to-even, grouped
// in the user's locale, or in the compact form of the axes and tight rows: millions ("1.0M"),
// thousands from ten thousand on ("12.3k"), else two decimals, always with a point and no grouping.
// Without a currency the prefix is the dollar's. A figure that is not finite shows "—".
//
// Thread-safety: pure functions.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "Core/Foundation/LocaleFormat.hpp"

namespace vantrel::app {

struct RevenueMoney {
    static constexpr const char* missing = "\u2014";

    static std::string currencySymbol(const std::string& code);
    static std::string full(double amount, const std::optional<std::string>& currency,
                            const LocaleFormat& locale);
    static std::string compact(double amount, const std::optional<std::string>& currency);
    static std::string count(std::int64_t value, const LocaleFormat& locale);
};

}  // namespace vantrel::app
