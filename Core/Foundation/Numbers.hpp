// Core/Foundation/Numbers.hpp
//
// Number texts that never depend on the process locale (the desktop application sets it from the
// environment): fixed decimals as printf's "%.Nf" would give in the C locale, and the shortest text
// that reads back to the same double.
//
// Thread-safety: free functions without shared state.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vantrel::numbers {

// "%.<decimals>f" in the C locale: formatFixed(1.0, 2) == "1.00", formatFixed(0.0105, 3) == "0.010".
std::string formatFixed(double value, int decimals);
// The shortest decimal text that reads back to the same value ("0.3", "1", "1e+20"); "nan", "inf"
// and "-inf" for the non-finite values.
std::string formatShortest(double value);

// A report cell as a whole number: one optional "+" or "-", then ASCII digits and nothing else, within
// the signed 64-bit range ("+3", "-2"); "1.0", " 3", "" and "1,000" are absent.
std::optional<std::int64_t> parseStrictInteger(std::string_view text);

// a + b, absent when the sum leaves the signed 64-bit range.
std::optional<std::int64_t> checkedSum(std::int64_t a, std::int64_t b);

// A report cell as a number, as strtod reads it in the C locale: non-empty, no leading white space,
// consumed completely ("12.34", "-0.7", "1e3", "0x1p3"). An overflow, an underflow to zero and the
// non-finite texts ("nan", "inf") are absent: one such cell would poison every total it joins.
std::optional<double> parseCNumber(std::string_view text);

}  // namespace vantrel::numbers
