/*
 * Turns amounts and counts into display text. full() leaves the number to the locale, while
 * compact() shortens large amounts with fixed formatting and takes no locale. Both return
 * `missing` for NaN or infinity and share one prefix lookup, in which an absent currency reads as
 * USD.
 */
#include "Vantrel/Revenue/RevenueMoney.hpp"

#include <cmath>

#include "Core/Foundation/Numbers.hpp"

namespace vantrel::app {

namespace {

std::string prefixOf(const std::optional<std::string>& currency) {
    return RevenueMoney::currencySymbol(currency.value_or("USD"));
}

}  // namespace

std::string RevenueMoney::currencySymbol(const std::string& code) {
    struct Row {
        const char* code;
        const char* prefix;
    };
    static constexpr Row table[] = {{"USD", "$"},      {"EUR", "\u20AC"}, {"GBP", "\u00A3"},
                                    {"JPY", "\u00A5"}, {"CNY", "\u00A5"}, {"CHF", "CHF "},
                                    {"AUD", "A$"},     {"CAD", "C$"},     {"NOK", "kr "},
                                    {"SEK", "kr "},    {"DKK", "kr "}};
    for (const Row& row : table)
        if (code == row.code)
            return row.prefix;
    // A code outside the table becomes its own prefix, so PLN gives "PLN " before the number.
    return code + " ";
}

std::string RevenueMoney::full(double amount, const std::optional<std::string>& currency,
                               const LocaleFormat& locale) {
    if (!std::isfinite(amount))
        return missing;
    std::string number = locale.decimal(amount, 2);
    if (number.empty())
        number = "0.00";
    return prefixOf(currency) + number;
}

std::string RevenueMoney::compact(double amount, const std::optional<std::string>& currency) {
    if (!std::isfinite(amount))
        return missing;
    // The steps compare the magnitude, so negative amounts shorten too: -12345 becomes -12.3k,
    // 1234567 becomes 1.2M, and 9999 keeps its two decimals.
    const double magnitude = std::fabs(amount);
    std::string number;
    if (magnitude >= 1'000'000)
        number = numbers::formatFixed(amount / 1'000'000, 1) + "M";
    else if (magnitude >= 10'000)
        number = numbers::formatFixed(amount / 1'000, 1) + "k";
    else
        number = numbers::formatFixed(amount, 2);
    return prefixOf(currency) + number;
}

std::string RevenueMoney::count(std::int64_t value, const LocaleFormat& locale) {
    std::string text = locale.integer(value);
    // Falls back to plain digits when the locale yields no text, so a count is never blank.
    return text.empty() ? std::to_string(value) : text;
}

}  // namespace vantrel::app
