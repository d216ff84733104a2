#include "Vantrel/Revenue/RevenueWindows.hpp"

#include <chrono>

#include "Core/Revenue/PacificDays.hpp"

namespace vantrel::app {
namespace {

// A day lasts 23 to 25 hours, so an hour before its start lies in the day before.
TimePoint dayBefore(TimePoint day) {
    return PacificDays::startOfDay(PacificDays::startOfDay(day) - std::chrono::hours(1));
}

TimePoint daysBefore(TimePoint day, int count) {
    for (int i = 0; i < count; ++i)
        day = dayBefore(day);
    return day;
}

}  // namespace

RevenueWindows RevenueWindows::endingYesterday(TimePoint now, int days) {
    const TimePoint last = dayBefore(PacificDays::startOfDay(now));
    const TimePoint first = daysBefore(last, days - 1);
    const TimePoint previousLast = dayBefore(first);
    const TimePoint previousFirst = daysBefore(previousLast, days - 1);
    return {PacificDays::enumerateDays(first, last), PacificDays::enumerateDays(previousFirst, previousLast)};
}

}  // namespace vantrel::app
