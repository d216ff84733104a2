// Core/Foundation/ReferenceDate.hpp
//
// Points in time as seconds since 2001-01-01 00:00:00 UTC, the date form of the caches and logs kept
// as JSON (the response cache, the cost log, the rates and the workspace proceeds).
//
// Thread-safety: free functions.
#pragma once

#include "Core/Foundation/Time.hpp"

namespace vantrel {

double secondsSinceReferenceDate(TimePoint time);
TimePoint dateFromReferenceSeconds(double seconds);

}  // namespace vantrel
