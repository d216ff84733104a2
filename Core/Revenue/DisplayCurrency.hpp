// Core/Revenue/DisplayCurrency.hpp
//
// The currency revenue totals are shown in: the user's stored choice ("Revenue.displayCurrency",
// taken as stored), else the currency of the user's locale when it can be shown (it is in the given
// rate table, or, without one, among EUR, USD, GBP and CHF), else "EUR". The locale's currency is
// ICU's for its default locale; the C and POSIX locales have none.
//
// Thread-safety: free functions; the preferences object decides for itself.
#pragma once

#include <optional>
#include <string>

#include "Core/Foundation/Preferences.hpp"
#include "Core/Revenue/FXRates.hpp"

namespace vantrel::DisplayCurrency {

inline constexpr const char* storageKey = "Revenue.displayCurrency";

// Never empty.
std::string current(const Preferences& preferences, const FXRates* rates);
// The same with the locale's currency given (absent: the locale has none).
std::string current(const Preferences& preferences, const FXRates* rates,
                    const std::optional<std::string>& localeCurrency);
// The same from the stored choice itself (absent or empty: no choice).
std::string current(const std::optional<std::string>& stored, const FXRates* rates,
                    const std::optional<std::string>& localeCurrency);
// Stores the code unchanged and unchecked.
void set(const std::string& code, Preferences& preferences);

// The currency of ICU's default locale; absent for C/POSIX and locales without a region.
std::optional<std::string> localeCurrencyCode();

}  // namespace vantrel::DisplayCurrency
