// Vantrel/Revenue/CheckedSums.hpp
//
// Sums of figures from reports that never leave their range: an addend that would carry the sum past
// the 64-bit range, or past the range of a double, is not added. Callers that must name what was left
// out test the result.
//
// Thread-safety: pure functions.
#pragma once

#include <cmath>
#include <cstdint>

#include "Core/Foundation/Numbers.hpp"

namespace vantrel::app {

// Adds `value` and answers true, or answers false and leaves `sum` as it was.
inline bool addChecked(std::int64_t& sum, std::int64_t value) {
    const auto next = numbers::checkedSum(sum, value);
    if (!next)
        return false;
    sum = *next;
    return true;
}

inline bool addChecked(double& sum, double value) {
    if (!std::isfinite(sum + value))
        return false;
    sum += value;
    return true;
}

}  // namespace vantrel::app
