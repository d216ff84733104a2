// Core/Foundation/LocaleFormat.hpp
//
// Texts for people in one locale, by ICU: money in a currency, plain decimals and whole numbers with
// the locale's grouping, a fraction as a percentage, a point in
// time relative to another ("5 minutes ago", "yesterday"), and a collator order of names. The locale
// is ICU's name ("en_US", "de_DE"); empty means ICU's default locale, which follows the process
// environment. A currency code ICU does not know still gives a text (the code as its symbol).
//
// Thread-safety: immutable value; every call makes its own ICU objects.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "Core/Foundation/Time.hpp"

namespace vantrel {

class LocaleFormat {
public:
    explicit LocaleFormat(std::string locale = {}) : locale_(std::move(locale)) {}

    const std::string& locale() const { return locale_; }

    // The amount in the currency with exactly `fractionDigits` digits after the separator.
    std::string currency(double amount, const std::string& code, int fractionDigits) const;
    // The value with exactly `fractionDigits` digits, rounded half-to-even, with the locale's grouping
    // and decimal mark: 1234.565 with 2 digits gives "1,234.56" in en_US and "1.234,56" in de_DE.
    std::string decimal(double value, int fractionDigits) const;
    // A whole number with the locale's grouping: "1,234,567" in en_US.
    std::string integer(long long value) const;
    // `time` by an ICU skeleton ("MMMd" gives "Dec 17" in en_US, "17. Dez." in de_DE) in the named
    // zone; an empty or unknown zone name is the process's zone.
    std::string date(TimePoint time, const std::string& skeleton, const std::string& timeZone = {}) const;
    // 0.123 with 0 digits: "12%" in en_US.
    std::string percent(double fraction, int fractionDigits) const;
    // `time` against `now` in the largest whole unit that fits (seconds up to years), in words, with
    // the locale's names for neighbouring days where it has them.
    std::string relative(TimePoint time, TimePoint now) const;
    // Negative, 0 or positive: `a` sorts before, with or after `b`, ignoring case but not accents.
    int compareIgnoringCase(std::string_view a, std::string_view b) const;

private:
    std::string locale_;
};

}  // namespace vantrel
