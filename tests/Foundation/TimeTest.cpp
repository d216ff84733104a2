/*
 * Checks the writing and parsing of ISO 8601 times, the reading of HTTP dates, and a sleep that
 * can be stopped. Expected times are built from plain numbers by at, so they do not depend on the
 * parsers under test. Both parser tables use an empty optional for a text that must be refused.
 * The sleeper tests use real time, with long durations only where a stop request should end the
 * wait.
 */
#include "Core/Foundation/Time.hpp"

#include <thread>

#include <gtest/gtest.h>

namespace vantrel {
namespace {

using namespace std::chrono;

// The clock fields are added as durations to midnight UTC, with no range check, so the caller must
// pass a date that exists.
TimePoint at(int y, unsigned m, unsigned d, int hh, int mm, int ss, milliseconds extra = milliseconds(0)) {
    return sys_days(year(y) / month(m) / day(d)) + hours(hh) + minutes(mm) + seconds(ss) + extra;
}

TEST(ISO8601Test, WritesUTCWithWholeSecondsOrMilliseconds) {
    // The extra 999 microseconds show that digits are cut off and not rounded: rounding would
    // write .251.
    const auto time = at(2026, 3, 1, 9, 15, 0, milliseconds(250)) + microseconds(999);
    EXPECT_EQ(iso8601(time), "2026-03-01T09:15:00Z");
    EXPECT_EQ(iso8601Fractional(time), "2026-03-01T09:15:00.250Z");
    EXPECT_EQ(iso8601(TimePoint{}), "1970-01-01T00:00:00Z");
    // This time is half a second before the epoch, so the count is negative. The second must be
    // rounded down, not towards zero, to give 23:59:59 and .500.
    EXPECT_EQ(iso8601Fractional(at(1969, 12, 31, 23, 59, 59, milliseconds(500))), "1969-12-31T23:59:59.500Z");
    EXPECT_EQ(iso8601(at(2024, 2, 29, 23, 59, 59, milliseconds(999))), "2024-02-29T23:59:59Z");
}

// The two strict parsers divide the forms between them: in these rows a text with a fraction is
// read by one and a text without it by the other, and no row sets both fields.
struct ParseCase {
    std::string text;
    std::optional<TimePoint> whole;
    std::optional<TimePoint> fractional;
};

class ISO8601ParseTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ISO8601ParseTest, ParsesStrictly) {
    const auto& c = GetParam();
    EXPECT_EQ(parseISO8601(c.text), c.whole) << c.text;
    EXPECT_EQ(parseISO8601Fractional(c.text), c.fractional) << c.text;
    // The lenient parser should accept what either strict one accepts and refuse the rest, so its
    // result is derived from the row instead of being listed.
    EXPECT_EQ(parseISO8601Lenient(c.text), c.fractional ? c.fractional : c.whole) << c.text;
}

const auto kNone = std::optional<TimePoint>();

// An offset is subtracted to reach UTC: 22:45 on 28 February at -10:30 is 33:15, which is 09:15 on
// 1 March. A fraction may have one digit or many; in the row with twelve, the digits past the
// ninth have no effect. Digits must be ASCII, and spaces around the text are not skipped.
INSTANTIATE_TEST_SUITE_P(
    Cases, ISO8601ParseTest,
    ::testing::Values(
        ParseCase{"2026-03-01T09:15:00Z", at(2026, 3, 1, 9, 15, 0), kNone},
        ParseCase{"2026-03-01T09:15:00.250Z", kNone, at(2026, 3, 1, 9, 15, 0, milliseconds(250))},
        ParseCase{"2026-03-01T09:15:00.5Z", kNone, at(2026, 3, 1, 9, 15, 0, milliseconds(500))},
        ParseCase{"2026-03-01T09:15:00.123456789123Z", kNone,
                  at(2026, 3, 1, 9, 15, 0) + duration_cast<TimePoint::duration>(nanoseconds(123456789))},
        ParseCase{"2026-03-01T10:15:00+01:00", at(2026, 3, 1, 9, 15, 0), kNone},
        ParseCase{"2026-02-28T22:45:00-10:30", at(2026, 3, 1, 9, 15, 0), kNone},
        ParseCase{"2026-03-01T09:15:00.250+00:00", kNone, at(2026, 3, 1, 9, 15, 0, milliseconds(250))},
        ParseCase{"2024-02-29T00:00:00Z", at(2024, 2, 29, 0, 0, 0), kNone},
        // out of range fields
        ParseCase{"2025-02-29T00:00:00Z", kNone, kNone}, ParseCase{"2026-13-01T00:00:00Z", kNone, kNone},
        ParseCase{"2026-00-01T00:00:00Z", kNone, kNone}, ParseCase{"2026-04-31T00:00:00Z", kNone, kNone},
        ParseCase{"2026-03-01T24:00:00Z", kNone, kNone}, ParseCase{"2026-03-01T09:60:00Z", kNone, kNone},
        ParseCase{"2026-03-01T09:15:60Z", kNone, kNone}, ParseCase{"2026-03-01T09:15:00+24:00", kNone, kNone},
        // forms that are not the strict one
        ParseCase{"2026-03-01 09:15:00Z", kNone, kNone}, ParseCase{"2026-03-01t09:15:00Z", kNone, kNone},
        ParseCase{"2026-03-01T09:15:00z", kNone, kNone}, ParseCase{"2026-03-01T09:15:00", kNone, kNone},
        ParseCase{"2026-03-01", kNone, kNone}, ParseCase{"20260301T091500Z", kNone, kNone},
        ParseCase{"2026-3-01T09:15:00Z", kNone, kNone}, ParseCase{"2026-03-01T09:15Z", kNone, kNone},
        ParseCase{"2026-03-01T09:15:00.Z", kNone, kNone}, ParseCase{"2026-03-01T09:15:00+0100", kNone, kNone},
        ParseCase{"2026-03-01T09:15:00+01", kNone, kNone}, ParseCase{" 2026-03-01T09:15:00Z", kNone, kNone},
        ParseCase{"2026-03-01T09:15:00Z ", kNone, kNone}, ParseCase{"+2026-03-01T09:15:00Z", kNone, kNone},
        ParseCase{"٢٠٢٦-03-01T09:15:00Z", kNone, kNone}, ParseCase{"", kNone, kNone}));

struct HTTPDateCase {
    std::string text;
    std::optional<TimePoint> expected;
};

class HTTPDateTest : public ::testing::TestWithParam<HTTPDateCase> {};

TEST_P(HTTPDateTest, ReadsTheCurrentFormOnly) {
    EXPECT_EQ(parseHTTPDate(GetParam().text), GetParam().expected) << GetParam().text;
}

// Second 60 is accepted here and carries into the next minute, so the last row of 2025 lands on 1
// January 2026; the ISO 8601 parsers above refuse it. Widths, letter case and the GMT suffix must
// match exactly.
INSTANTIATE_TEST_SUITE_P(
    Cases, HTTPDateTest,
    ::testing::Values(HTTPDateCase{"Sun, 06 Nov 1994 08:49:37 GMT", at(1994, 11, 6, 8, 49, 37)},
                      HTTPDateCase{"Thu, 29 Feb 2024 23:59:59 GMT", at(2024, 2, 29, 23, 59, 59)},
                      HTTPDateCase{"Wed, 31 Dec 2025 23:59:60 GMT", at(2026, 1, 1, 0, 0, 0)},  // leap second
                      HTTPDateCase{"Sun, 29 Feb 2025 10:00:00 GMT", kNone},
                      HTTPDateCase{"Sun, 06 Nov 1994 24:00:00 GMT", kNone},
                      HTTPDateCase{"Sun, 6 Nov 1994 08:49:37 GMT", kNone},
                      HTTPDateCase{"Sun, 06 nov 1994 08:49:37 GMT", kNone},
                      HTTPDateCase{"Sun, 06 Nov 1994 08:49:37 UTC", kNone},
                      HTTPDateCase{"Sun, 06 Nov 1994 08:49:37 GMT ", kNone},
                      HTTPDateCase{"Sunday, 06-Nov-94 08:49:37 GMT", kNone},  // obsolete forms
                      HTTPDateCase{"Sun Nov  6 08:49:37 1994", kNone}, HTTPDateCase{"", kNone}));

TEST(ISO8601Test, RoundTrips) {
    // Seven milliseconds need their leading zeros: written as .7 instead of .007, they would come
    // back as 700.
    const auto time = at(2031, 7, 4, 23, 1, 2, milliseconds(7));
    EXPECT_EQ(parseISO8601Fractional(iso8601Fractional(time)), time);
    EXPECT_EQ(parseISO8601(iso8601(time)), floor<seconds>(time));
}

TEST(RealSleeperTest, ReturnsFalseWhenStopped) {
    const RealSleeper sleeper;
    std::stop_source stopped;
    stopped.request_stop();
    EXPECT_FALSE(sleeper.sleep(Seconds(3600), stopped.get_token()));
    // A stop that was already requested wins over a duration of zero, which without a stop returns
    // true, as the next test shows.
    EXPECT_FALSE(sleeper.sleep(Seconds(0), stopped.get_token()));

    // A stop from another thread ends a long sleep.
    std::stop_source source;
    // The delay lets the sleep begin first, but a stop that comes earlier gives the same result,
    // so the test does not depend on timing.
    std::thread stopper([&] {
        std::this_thread::sleep_for(milliseconds(20));
        source.request_stop();
    });
    EXPECT_FALSE(sleeper.sleep(Seconds(3600), source.get_token()));
    // The thread uses source by reference and must be joined before either goes out of scope; a
    // std::thread destroyed while joinable ends the program.
    stopper.join();
}

TEST(RealSleeperTest, ReturnsTrueWhenTheTimeRunsOut) {
    const RealSleeper sleeper;
    std::stop_source source;
    EXPECT_TRUE(sleeper.sleep(Seconds(0.001), source.get_token()));
    EXPECT_TRUE(sleeper.sleep(Seconds(0), source.get_token()));
    EXPECT_TRUE(sleeper.sleep(Seconds(-5), source.get_token()));
    // NaN compares false with any number, so a check for "zero or less" alone would not catch it;
    // like a negative duration, it must count as time that has run out. A default stop_token can
    // never be stopped.
    EXPECT_TRUE(sleeper.sleep(Seconds(std::numeric_limits<double>::quiet_NaN()), std::stop_token()));
}

}  // namespace
}  // namespace vantrel
