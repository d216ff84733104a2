// Core/Foundation/Time.hpp
//
// Points in time, their ISO 8601 texts, and the clock and sleep seams. Texts are UTC "internet
// date-times": 2026-03-01T09:15:00Z, or with milliseconds 2026-03-01T09:15:00.250Z. Parsing is strict:
// full date with dashes, "T", time with colons, then "Z" or an offset "+hh:mm"/"-hh:mm"; anything else
// (spaces, missing zone, out-of-range fields) gives absent.
//
// Thread-safety: free functions and immutable clocks; RealSleeper may be shared.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

namespace vantrel {

using TimePoint = std::chrono::system_clock::time_point;
// A span of time as waits, polls and back-offs take it: seconds, fractions kept.
using Seconds = std::chrono::duration<double>;

// The distant past: what an unreadable date reads as. Stored as the smallest nanosecond count.
inline constexpr TimePoint distantPast = TimePoint::min();

// Whole seconds, "Z" (sub-seconds are truncated).
std::string iso8601(TimePoint time);
// Milliseconds, "Z".
std::string iso8601Fractional(TimePoint time);
// Strict form without fractional seconds.
std::optional<TimePoint> parseISO8601(std::string_view text);
// Strict form that requires fractional seconds (any number of digits).
std::optional<TimePoint> parseISO8601Fractional(std::string_view text);
// Fractional form first, then the whole-seconds form.
std::optional<TimePoint> parseISO8601Lenient(std::string_view text);
// The date of an HTTP "Date" header in its one current form, "Sun, 06 Nov 1994 08:49:37 GMT"; the
// obsolete forms and anything else give absent.
std::optional<TimePoint> parseHTTPDate(std::string_view text);

// The form the data store keeps points in time in: nanoseconds since 1970 (UTC).
std::int64_t nanosecondsSinceEpoch(TimePoint time);
TimePoint timePointFromNanoseconds(std::int64_t nanoseconds);

class Clock {
public:
    virtual ~Clock() = default;
    virtual TimePoint now() const = 0;
};

class SystemClock final : public Clock {
public:
    TimePoint now() const override { return std::chrono::system_clock::now(); }
};

// Waits `wait`; returns false when `stop` was requested before the time ran out. A wait that is zero,
// negative or not a number waits nothing.
class Sleeper {
public:
    virtual ~Sleeper() = default;
    virtual bool sleep(Seconds wait, std::stop_token stop) const = 0;
};

class RealSleeper final : public Sleeper {
public:
    bool sleep(Seconds wait, std::stop_token stop) const override;
};

}  // namespace vantrel
