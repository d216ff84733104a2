/*
 * Turns time points into text and back, in ISO 8601 and HTTP date form, converts them to and from
 * nanosecond counts, and provides a sleep that a stop token can end. The parsers chain small
 * readers that share the cursor `at`; each moves it only on success, and the || chain stops at the
 * first mismatch, so the order of the calls is the format itself. Input that does not fit gives
 * nullopt, not an exception.
 */
#include "Core/Foundation/Time.hpp"

#include <array>
#include <condition_variable>
#include <cstdio>
#include <mutex>

namespace vantrel {

namespace {

using namespace std::chrono;

std::string formatted(TimePoint time, bool withMilliseconds) {
    // Rounding down rather than towards zero keeps times before 1970 right. One millisecond before
    // the epoch floors to second -1 and day -1, so it prints as 1969-12-31T23:59:59.999Z.
    const auto wholeSeconds = floor<seconds>(time);
    const auto day = floor<days>(wholeSeconds);
    const year_month_day date(day);
    const hh_mm_ss clock(wholeSeconds - day);
    char buffer[64];
    int length =
        std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02uT%02d:%02d:%02lld", static_cast<int>(date.year()),
                      static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                      static_cast<int>(clock.hours().count()), static_cast<int>(clock.minutes().count()),
                      static_cast<long long>(clock.seconds().count()));
    if (withMilliseconds) {
        // Finer digits are cut, not rounded, so the fraction never reaches 1000 and spills into
        // the seconds.
        const auto millis = duration_cast<milliseconds>(time - wholeSeconds).count();
        length += std::snprintf(buffer + length, sizeof buffer - static_cast<std::size_t>(length), ".%03lld",
                                static_cast<long long>(millis));
    }
    return std::string(buffer, static_cast<std::size_t>(length)) + "Z";
}

// Reads exactly `count` ASCII digits.
bool digits(std::string_view text, std::size_t& at, std::size_t count, int& value) {
    // On failure the cursor stays put, but `value` may already hold part of a number, so it counts
    // only when the result is true.
    if (at + count > text.size())
        return false;
    value = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const char c = text[at + i];
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    at += count;
    return true;
}

// Leaving the cursor alone on a mismatch lets parse try 'Z' and then look for a sign at the same
// place.
bool literal(std::string_view text, std::size_t& at, char expected) {
    if (at >= text.size() || text[at] != expected)
        return false;
    ++at;
    return true;
}

// With `forbidden`, a '.' after the seconds is not skipped: it matches neither 'Z' nor a sign, so
// the text is refused.
enum class Fraction { forbidden, required };

std::optional<TimePoint> parse(std::string_view text, Fraction fraction) {
    std::size_t at = 0;
    int yearValue = 0, monthValue = 0, dayValue = 0, hour = 0, minute = 0, second = 0;
    if (!digits(text, at, 4, yearValue) || !literal(text, at, '-') || !digits(text, at, 2, monthValue) ||
        !literal(text, at, '-') || !digits(text, at, 2, dayValue) || !literal(text, at, 'T') ||
        !digits(text, at, 2, hour) || !literal(text, at, ':') || !digits(text, at, 2, minute) ||
        !literal(text, at, ':') || !digits(text, at, 2, second)) {
        return std::nullopt;
    }
    const year_month_day date{year(yearValue), month(static_cast<unsigned>(monthValue)),
                              day(static_cast<unsigned>(dayValue))};
    // date.ok() refuses days the calendar lacks, such as 2023-02-29. Second 60 is refused here,
    // although parseHTTPDate takes it.
    if (!date.ok() || hour > 23 || minute > 59 || second > 59)
        return std::nullopt;

    nanoseconds subsecond{0};
    if (fraction == Fraction::required) {
        if (!literal(text, at, '.'))
            return std::nullopt;
        const std::size_t start = at;
        long long nanos = 0;
        std::size_t kept = 0;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
            // Digits past the ninth are still consumed, so a long fraction is accepted, but they
            // do not count; this also keeps nanos from overflowing.
            if (kept < 9) {
                nanos = nanos * 10 + (text[at] - '0');
                ++kept;
            }
            ++at;
        }
        if (at == start)
            return std::nullopt;
        // Pads to nine digits: ".5" leaves nanos 5 and kept 1, and eight multiplications make it
        // 500000000.
        for (; kept < 9; ++kept)
            nanos *= 10;
        subsecond = nanoseconds(nanos);
    }

    minutes offset{0};
    if (literal(text, at, 'Z')) {
        // UTC
    } else if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        const bool behind = text[at] == '-';
        ++at;
        int offsetHours = 0, offsetMinutes = 0;
        if (!digits(text, at, 2, offsetHours) || !literal(text, at, ':') ||
            !digits(text, at, 2, offsetMinutes) || offsetHours > 23 || offsetMinutes > 59) {
            return std::nullopt;
        }
        offset = hours(offsetHours) + minutes(offsetMinutes);
        if (behind)
            offset = -offset;
    } else {
        return std::nullopt;
    }
    // Anything after the zone makes the whole text invalid.
    if (at != text.size())
        return std::nullopt;

    // The written time is local to its offset, so the offset is subtracted to reach UTC:
    // 12:00:00+02:00 is 10:00:00, and 12:00:00-05:00, whose offset is negative, is 17:00:00.
    const auto local = sys_days(date) + hours(hour) + minutes(minute) + seconds(second);
    return time_point_cast<TimePoint::duration>(local - offset) +
           duration_cast<TimePoint::duration>(subsecond);
}

// Reads one of `names` (three letters each) and gives its index.
template <std::size_t N>
bool oneOf(std::string_view text, std::size_t& at, const std::array<std::string_view, N>& names, int& index) {
    // Names match by exact case, so "sun" is not found.
    if (at + 3 > text.size())
        return false;
    for (std::size_t i = 0; i < N; ++i) {
        if (text.substr(at, 3) == names[i]) {
            index = static_cast<int>(i);
            at += 3;
            return true;
        }
    }
    return false;
}

}  // namespace

std::optional<TimePoint> parseHTTPDate(std::string_view text) {
    static constexpr std::array<std::string_view, 7> weekdays = {"Sun", "Mon", "Tue", "Wed",
                                                                 "Thu", "Fri", "Sat"};
    static constexpr std::array<std::string_view, 12> months = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                                "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::size_t at = 0;
    int dayName = 0, dayValue = 0, monthIndex = 0, yearValue = 0, hour = 0, minute = 0, second = 0;
    // The last test compares all that remains with " GMT", so another zone or trailing text fails.
    // The cursor is at most the text's size there, which keeps substr from throwing.
    if (!oneOf(text, at, weekdays, dayName) || !literal(text, at, ',') || !literal(text, at, ' ') ||
        !digits(text, at, 2, dayValue) || !literal(text, at, ' ') || !oneOf(text, at, months, monthIndex) ||
        !literal(text, at, ' ') || !digits(text, at, 4, yearValue) || !literal(text, at, ' ') ||
        !digits(text, at, 2, hour) || !literal(text, at, ':') || !digits(text, at, 2, minute) ||
        !literal(text, at, ':') || !digits(text, at, 2, second) || text.substr(at) != " GMT") {
        return std::nullopt;
    }
    const year_month_day date{year(yearValue), month(static_cast<unsigned>(monthIndex + 1)),
                              day(static_cast<unsigned>(dayValue))};
    // 60 is a leap second, read as the next one. The day's name says nothing more than the date.
    if (!date.ok() || hour > 23 || minute > 59 || second > 60)
        return std::nullopt;
    return time_point_cast<TimePoint::duration>(sys_days(date) + hours(hour) + minutes(minute) +
                                                seconds(second));
}

std::string iso8601(TimePoint time) {
    return formatted(time, false);
}

std::string iso8601Fractional(TimePoint time) {
    return formatted(time, true);
}

std::optional<TimePoint> parseISO8601(std::string_view text) {
    return parse(text, Fraction::forbidden);
}

std::optional<TimePoint> parseISO8601Fractional(std::string_view text) {
    return parse(text, Fraction::required);
}

std::optional<TimePoint> parseISO8601Lenient(std::string_view text) {
    // No text fits both forms, since one demands a fraction and the other refuses it, so the order
    // of the attempts does not affect the result.
    if (auto fractional = parseISO8601Fractional(text))
        return fractional;
    return parseISO8601(text);
}

// Returns true when the wait ran its course and false when a stop was requested.
bool RealSleeper::sleep(Seconds wait, std::stop_token stop) const {
    const double seconds = wait.count();
    // Tested before the length of the wait, so an already stopped caller gets false even for a
    // wait of zero.
    if (stop.stop_requested())
        return false;
    if (!(seconds > 0))
        return true;  // zero, negative and NaN do not wait
    // A century is as good as forever, and keeps the conversion below in range.
    const double capped = seconds < 3.2e9 ? seconds : 3.2e9;
    // At nanosecond resolution the cap is 3.2e18 ticks, below the 9.2e18 that 64 signed bits hold.
    const auto span = duration_cast<steady_clock::duration>(duration<double>(capped));
    std::mutex lock;
    std::condition_variable_any wake;
    std::unique_lock guard(lock);
    // The predicate is never true, so a spurious wake-up goes back to waiting; only the time
    // running out or the stop token ends it. The mutex is local and guards no data: the wait
    // merely requires one.
    wake.wait_for(guard, stop, span, [] { return false; });
    // A stop arriving just as the time runs out still counts as stopped.
    return !stop.stop_requested();
}

std::int64_t nanosecondsSinceEpoch(TimePoint time) {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(time.time_since_epoch()).count();
}

// If TimePoint ticks more coarsely than a nanosecond, the cast cuts towards zero and the count
// does not survive a round trip: with microsecond ticks, 1999 comes back as 1000.
TimePoint timePointFromNanoseconds(std::int64_t nanoseconds) {
    return TimePoint(std::chrono::duration_cast<TimePoint::duration>(std::chrono::nanoseconds(nanoseconds)));
}

}  // namespace vantrel
