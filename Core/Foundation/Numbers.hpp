// Core/Foundation/Numbers.hpp
//
// Number texts that never depend on the process locale (the desktop application sets it from the
// environment): fixed decimals as printf's "%.Nf" would give in the C locale, and the shortest text
// that reads back to the same double.
//
// Thread-safety: free functions without shared state.
#pragma once

#include <string>
#include <string_view>

namespace vantrel::numbers {

// "%.<decimals>f" in the C locale: formatFixed(1.0, 2) == "1.00", formatFixed(0.0105, 3) == "0.010".
std::string formatFixed(double value, int decimals);
// The shortest decimal text that reads back to the same value ("0.3", "1", "1e+20"); "nan", "inf"
// and "-inf" for the non-finite values.
std::string formatShortest(double value);

}  // namespace vantrel::numbers
