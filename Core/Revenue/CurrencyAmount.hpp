// Core/Revenue/CurrencyAmount.hpp
//
// Money of one currency as a whole number of its minor units (cents of USD, yen, fils of KWD), so that
// sums of report rows are exact: three units at 1.40 USD are 420 cents and read 4.2, where summing
// doubles gives 4.199999999999999, and a year of 0.70 rows reads 42000, not 41999.99999998566.
//
// A report's amount is read as the decimal it is written as ("1.40", "-0.7", "140"); a text that is
// no plain decimal but still a C number ("1e3", "0x1p3") is read through its double. A product is
// rounded to whole minor units half away from zero, so an amount finer than the currency's digits
// counts to the nearest minor unit.
//
// Thread-safety: values and pure functions; ICU's currency data is read-only.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace vantrel {

struct CurrencyAmount {
    std::int64_t minorUnits = 0;
    int minorDigits = 2;

    // The currency's minor digits as ICU knows them (JPY 0, USD 2, KWD 3); 2 for a code it does not.
    static int minorDigitsOf(std::string_view currencyCode);
    // `amount` (a report cell) × `count` in whole minor units of a currency with `minorDigits`. Absent
    // when the amount is no number or the product leaves the signed 64-bit range.
    static std::optional<std::int64_t> product(std::string_view amount, std::int64_t count, int minorDigits);

    // The nearest double: written in its shortest form it reads as the currency writes the amount
    // (4.2, 0.3, 42000, 1.235).
    double value() const;

    friend bool operator==(const CurrencyAmount&, const CurrencyAmount&) = default;
};

}  // namespace vantrel
