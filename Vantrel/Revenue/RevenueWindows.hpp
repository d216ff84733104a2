// Vantrel/Revenue/RevenueWindows.hpp
//
// The two windows of days a revenue pull asks for: the `days` Los Angeles days up to yesterday, and as
// many days just before them.
//
// Thread-safety: pure functions.
#pragma once

#include <vector>

#include "Core/Foundation/Time.hpp"

namespace vantrel::app {

struct RevenueWindows {
    std::vector<TimePoint> current;   // oldest first, yesterday last
    std::vector<TimePoint> previous;  // ending the day before `current` starts

    static RevenueWindows endingYesterday(TimePoint now, int days);
};

}  // namespace vantrel::app
