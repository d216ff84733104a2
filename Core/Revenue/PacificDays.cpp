/*
 * Turns instants into Los Angeles calendar days and back, with ICU doing the calendar arithmetic.
 * The functions on a thread reuse one calendar and set its time or fields before reading it. After
 * creation only parseDay changes a setting of that calendar, and it puts it back.
 */
#include "Core/Revenue/PacificDays.hpp"

#include <unicode/gregocal.h>
#include <unicode/timezone.h>

#include <cstdio>
#include <memory>

namespace vantrel::PacificDays {

namespace {

// ICU answers an unrecognised name with its unknown zone rather than null, so both are tested
// before the default zone is taken.
std::unique_ptr<icu::TimeZone> pacificZone() {
    std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createTimeZone("America/Los_Angeles"));
    if (zone == nullptr || *zone == icu::TimeZone::getUnknown())
        zone.reset(icu::TimeZone::createDefault());
    return zone;
}

// One calendar per thread: ICU calendars hold mutable state and are not safe to share.
icu::GregorianCalendar& calendar() {
    thread_local std::unique_ptr<icu::GregorianCalendar> instance = [] {
        UErrorCode status = U_ZERO_ERROR;
        // The calendar takes ownership of the zone, hence release().
        auto made = std::make_unique<icu::GregorianCalendar>(pacificZone().release(), status);
        // Proleptic Gregorian for every date, as the platform's Gregorian calendar.
        made->setGregorianChange(-1e300, status);
        return made;
    }();
    return *instance;
}

UDate toUDate(TimePoint time) {
    return static_cast<UDate>(
        std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count());
}

TimePoint fromUDate(UDate millis) {
    return TimePoint(
        std::chrono::duration_cast<TimePoint::duration>(std::chrono::duration<double, std::milli>(millis)));
}

// Moves `cal` to local midnight by zeroing the time fields and leaves it there; ICU works out the
// offset that applies at that midnight, not at `time`.
std::optional<UDate> dayStart(icu::GregorianCalendar& cal, TimePoint time) {
    UErrorCode status = U_ZERO_ERROR;
    cal.setTime(toUDate(time), status);
    cal.set(UCAL_HOUR_OF_DAY, 0);
    cal.set(UCAL_MINUTE, 0);
    cal.set(UCAL_SECOND, 0);
    cal.set(UCAL_MILLISECOND, 0);
    const UDate start = cal.getTime(status);
    if (U_FAILURE(status))
        return std::nullopt;
    return start;
}

}  // namespace

TimePoint startOfDay(TimePoint time) {
    const auto start = dayStart(calendar(), time);
    return start ? fromUDate(*start) : time;
}

std::vector<TimePoint> enumerateDays(TimePoint from, TimePoint to) {
    auto& cal = calendar();
    const auto first = dayStart(cal, from);
    const auto last = dayStart(cal, to);
    std::vector<TimePoint> days;
    if (!first || !last || *first > *last)
        return days;
    UErrorCode status = U_ZERO_ERROR;
    // Finding `last` left the calendar on the final day, so it goes back to the first.
    cal.setTime(*first, status);
    UDate day = *first;
    while (U_SUCCESS(status) && day <= *last) {
        days.push_back(fromUDate(day));
        // Steps a calendar date rather than 24 hours: from 2024-03-10 to 2024-03-11 is 23 hours,
        // and a fixed step would land at 01:00 on the 11th, past `last`, and lose that day.
        cal.add(UCAL_DATE, 1, status);
        day = cal.getTime(status);
    }
    return days;
}

std::string dayText(TimePoint time) {
    auto& cal = calendar();
    UErrorCode status = U_ZERO_ERROR;
    cal.setTime(toUDate(time), status);
    const int era = cal.get(UCAL_ERA, status);
    int year = cal.get(UCAL_YEAR, status);
    if (era == icu::GregorianCalendar::BC)
        year = 1 - year;  // "yyyy" writes the year of the era; keep a plain number either way
    const int month = cal.get(UCAL_MONTH, status) + 1;
    const int dayOfMonth = cal.get(UCAL_DATE, status);
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", year, month, dayOfMonth);
    return buffer;
}

std::optional<TimePoint> parseDay(std::string_view text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-')
        return std::nullopt;
    int fields[3] = {0, 0, 0};
    const std::size_t starts[3] = {0, 5, 8};
    const std::size_t lengths[3] = {4, 2, 2};
    for (int i = 0; i < 3; ++i) {
        for (std::size_t k = 0; k < lengths[i]; ++k) {
            const char c = text[starts[i] + k];
            if (c < '0' || c > '9')
                return std::nullopt;
            fields[i] = fields[i] * 10 + (c - '0');
        }
    }
    auto& cal = calendar();
    // Clears the milliseconds too, which the set call below does not cover.
    cal.clear();
    // Strict mode makes getTime fail for a date such as 2024-02-30, which a lenient calendar would
    // roll over to 2024-03-01.
    cal.setLenient(false);
    cal.set(fields[0], fields[1] - 1, fields[2], 0, 0, 0);
    UErrorCode status = U_ZERO_ERROR;
    const UDate start = cal.getTime(status);
    // Restored before the failure check, since the thread's later calls share this calendar.
    cal.setLenient(true);
    if (U_FAILURE(status))
        return std::nullopt;
    return fromUDate(start);
}

}  // namespace vantrel::PacificDays
