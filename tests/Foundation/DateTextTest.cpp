// Dates as the user reads them: named relative days, long units, and the two absolute styles, in a
// fixed locale and zone.
#include <gtest/gtest.h>

#include <unicode/locid.h>
#include <unicode/timezone.h>

#include "Core/Foundation/DateText.hpp"

namespace vantrel {
namespace {

using namespace std::chrono;

// The calls below pass no locale or zone, so the fixture sets ICU's process-wide defaults and puts
// the old ones back for the tests that follow.
class DateText : public ::testing::Test {
protected:
    void SetUp() override {
        previousLocale_ = icu::Locale::getDefault();
        // createDefault hands over a copy that the caller must free, hence the unique_ptr.
        previousZone_.reset(icu::TimeZone::createDefault());
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale::setDefault(icu::Locale("en_US"), status);
        // adoptDefault takes ownership of the new zone, whereas setDefault in TearDown copies, so
        // previousZone_ still frees its own.
        icu::TimeZone::adoptDefault(icu::TimeZone::createTimeZone("UTC"));
    }
    void TearDown() override {
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale::setDefault(previousLocale_, status);
        icu::TimeZone::setDefault(*previousZone_);
    }
    icu::Locale previousLocale_;
    std::unique_ptr<icu::TimeZone> previousZone_;
};

TEST_F(DateText, RelativeNamesDaysAndWritesLongUnits) {
    const TimePoint now = TimePoint(seconds(1'765'962'000));  // 2025-12-17 09:00 UTC
    EXPECT_EQ(dates::relativeNamed(now - hours(3), now), "3 hours ago");
    // 30 hours before 09:00 is 03:00 on the 16th, the day before, so the day is named and not
    // counted in hours.
    EXPECT_EQ(dates::relativeNamed(now - hours(30), now), "yesterday");
    EXPECT_EQ(dates::relativeNamed(now - minutes(1), now), "1 minute ago");
    EXPECT_EQ(dates::relativeNamed(now + hours(49), now), "in 2 days");
    // 400 days back is 2024-11-12, in the previous calendar year.
    EXPECT_EQ(dates::relativeNamed(now - days(400), now), "last year");
    EXPECT_EQ(dates::relativeNamed(now, now), "now");
}

TEST_F(DateText, AbsoluteStyles) {
    const TimePoint time = TimePoint(seconds(1'765'962'000) + seconds(15));
    // U+202F is a narrow no-break space; an ordinary space before AM would not match.
    EXPECT_EQ(dates::mediumDateShortTime(time), "Dec 17, 2025, 9:00\u202fAM");
    EXPECT_EQ(dates::fullDateMediumTime(time), "Wednesday, December 17, 2025 at 9:00:15\u202fAM");
    EXPECT_EQ(dates::mediumDate(time), "Dec 17, 2025");
    EXPECT_EQ(dates::monthDay(time), "Dec 17");
    EXPECT_EQ(dates::monthDay(TimePoint(seconds(1'772'668'800))), "Mar 5");  // 2026-03-05 00:00 UTC
}

}  // namespace
}  // namespace vantrel
