/*
 * Picks a currency code by narrowing: each overload of current() supplies one more input, the
 * locale's code and then the stored text, until the last one decides from plain values alone.
 * set() writes the key that the middle overload reads, so a choice takes effect at the next call.
 */
#include "Core/Revenue/DisplayCurrency.hpp"

#include <unicode/locid.h>
#include <unicode/ucurr.h>
#include <unicode/unistr.h>

#include <array>
#include <cstring>

namespace vantrel::DisplayCurrency {

std::string current(const Preferences& preferences, const FXRates* rates) {
    return current(preferences, rates, localeCurrencyCode());
}

std::string current(const Preferences& preferences, const FXRates* rates,
                    const std::optional<std::string>& localeCurrency) {
    return current(preferences.string(storageKey), rates, localeCurrency);
}

std::string current(const std::optional<std::string>& stored, const FXRates* rates,
                    const std::optional<std::string>& localeCurrency) {
    if (stored && !stored->empty())
        return *stored;
    if (!localeCurrency)
        return "EUR";
    // A given table settles the matter alone: with a table lacking CHF, a CHF locale gives EUR
    // although CHF is in the list below.
    if (rates != nullptr)
        return rates->supports(*localeCurrency) ? *localeCurrency : "EUR";
    static constexpr std::array<const char*, 4> fallback = {"EUR", "USD", "GBP", "CHF"};
    for (const char* code : fallback) {
        if (*localeCurrency == code)
            return *localeCurrency;
    }
    return "EUR";
}

void set(const std::string& code, Preferences& preferences) {
    preferences.setString(storageKey, code);
}

std::optional<std::string> localeCurrencyCode() {
    const icu::Locale& locale = icu::Locale::getDefault();
    // LANG=C comes through as en_US_POSIX: that is no user's choice of a currency.
    if (std::strcmp(locale.getVariant(), "POSIX") == 0 || *locale.getCountry() == '\0')
        return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    // Room for three letters and the terminating zero ICU writes; the length it returns leaves the
    // zero out.
    std::array<UChar, 4> code{};
    const int32_t length =
        ucurr_forLocale(locale.getName(), code.data(), static_cast<int32_t>(code.size()), &status);
    if (U_FAILURE(status) || length <= 0)
        return std::nullopt;
    std::string text;
    icu::UnicodeString(code.data(), length).toUTF8String(text);
    return text;
}

}  // namespace vantrel::DisplayCurrency
