/*
 * Converts by shifting a fixed offset: 978307210 seconds after 1970 gives 10.0, and times before
 * 2001 come out negative.
 */
#include "Core/Foundation/ReferenceDate.hpp"

namespace vantrel {

namespace {

constexpr double referenceDateOffset = 978307200.0;  // 2001-01-01 in seconds since 1970

}  // namespace

double secondsSinceReferenceDate(TimePoint time) {
    return std::chrono::duration<double>(time.time_since_epoch()).count() - referenceDateOffset;
}

TimePoint dateFromReferenceSeconds(double seconds) {
    // The offset is added back while still in doubles, before the cast to clock ticks.
    return TimePoint(std::chrono::duration_cast<TimePoint::duration>(
        std::chrono::duration<double>(seconds + referenceDateOffset)));
}

}  // namespace vantrel
