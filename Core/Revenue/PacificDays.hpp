// Core/Revenue/PacificDays.hpp
//
// The calendar days in which App Store Connect dates its sales and analytics reports: Gregorian days
// of "America/Los_Angeles" (the process's zone when ICU lacks it), written "yyyy-MM-dd" with ASCII
// digits as the en_US_POSIX locale does. Day starts are local midnights, so a range across a
// daylight-saving change keeps one day per date.
//
// Thread-safety: free functions; each thread works on its own calendar.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Core/Foundation/Time.hpp"

namespace vantrel::PacificDays {

// The start of every day from the day of `from` to the day of `to`, both included; empty when `from`
// lies on a later day. Stops early, with the days found so far, should the calendar fail to step.
std::vector<TimePoint> enumerateDays(TimePoint from, TimePoint to);

// The start of the day that contains `time`.
TimePoint startOfDay(TimePoint time);

// "2024-03-09" for any instant of that Los Angeles day.
std::string dayText(TimePoint time);

// The start of the day a "yyyy-MM-dd" text names; absent for anything else (no such date included).
std::optional<TimePoint> parseDay(std::string_view text);

}  // namespace vantrel::PacificDays
