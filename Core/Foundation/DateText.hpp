// Core/Foundation/DateText.hpp
//
// Points in time as the user reads them, in the process locale and the local time zone (ICU's
// defaults): relative with named days and long units ("yesterday", "3 hours ago", "in 2 days"), full
// date with medium time, medium date with short time, medium date alone, and the month's short name
// with the day ("Mar 5", the skeleton "MMMd").
//
// The relative text takes the largest unit of which the distance holds at least one (years of 365
// days, months of 30, weeks, days, hours, minutes, seconds); under one second it is the named "now".
//
// Errors: none; a formatter ICU cannot build gives the ISO 8601 text.
//
// Thread-safety: free functions; each call builds its own formatter.
#pragma once

#include <string>

#include "Core/Foundation/Time.hpp"

namespace vantrel::dates {

std::string relativeNamed(TimePoint time, TimePoint now);
std::string fullDateMediumTime(TimePoint time);
std::string mediumDateShortTime(TimePoint time);
// "Mar 5, 2024" in en_US.
std::string mediumDate(TimePoint time);
// "Mar 5" in en_US.
std::string monthDay(TimePoint time);

}  // namespace vantrel::dates
