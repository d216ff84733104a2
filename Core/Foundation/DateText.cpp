/*
 * Turns time points into text for the default locale through ICU. The absolute forms share one
 * helper and differ only in their date and time styles, while the month with day asks ICU for a
 * pattern by skeleton and the relative form first picks a unit and a signed count. A formatter is
 * built for each call, and one that cannot be built leads to ISO 8601 text instead.
 */
#include "Core/Foundation/DateText.hpp"

#include <cmath>
#include <memory>

#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/reldatefmt.h>
#include <unicode/unistr.h>

namespace vantrel::dates {

namespace {

std::string utf8(const icu::UnicodeString& text) {
    std::string out;
    text.toUTF8String(out);
    return out;
}

UDate icuDate(TimePoint time) {
    using namespace std::chrono;
    // UDate is a double of milliseconds since 1970, so anything finer is cut off here.
    return static_cast<UDate>(duration_cast<milliseconds>(time.time_since_epoch()).count());
}

std::string formatted(TimePoint time, icu::DateFormat::EStyle dateStyle, icu::DateFormat::EStyle timeStyle) {
    std::unique_ptr<icu::DateFormat> format(
        icu::DateFormat::createDateTimeInstance(dateStyle, timeStyle, icu::Locale::getDefault()));
    // This factory takes no status argument and signals failure with a null pointer.
    if (!format)
        return iso8601(time);
    icu::UnicodeString out;
    format->format(icuDate(time), out);
    return utf8(out);
}

}  // namespace

std::string relativeNamed(TimePoint time, TimePoint now) {
    using namespace std::chrono;
    const double seconds = duration<double>(time - now).count();
    const double distance = std::fabs(seconds);
    struct Unit {
        double seconds;
        URelativeDateTimeUnit unit;
    };
    static constexpr Unit units[] = {
        {365.0 * 86400, UDAT_REL_UNIT_YEAR}, {30.0 * 86400, UDAT_REL_UNIT_MONTH},
        {7.0 * 86400, UDAT_REL_UNIT_WEEK},   {86400, UDAT_REL_UNIT_DAY},
        {3600, UDAT_REL_UNIT_HOUR},          {60, UDAT_REL_UNIT_MINUTE},
        {1, UDAT_REL_UNIT_SECOND},
    };
    double offset = 0;
    URelativeDateTimeUnit unit = UDAT_REL_UNIT_SECOND;
    // The units run from largest to smallest, so the first match is the largest that fits: 45 days
    // back gives -45 / 30 = -1.5, cut to -1 month. Without a match the offset stays 0 seconds,
    // which reads as "now".
    for (const auto& candidate : units) {
        if (distance >= candidate.seconds) {
            offset = std::trunc(seconds / candidate.seconds);
            unit = candidate.unit;
            break;
        }
    }
    UErrorCode status = U_ZERO_ERROR;
    icu::RelativeDateTimeFormatter format(icu::Locale::getDefault(), nullptr, UDAT_STYLE_LONG,
                                          UDISPCTX_CAPITALIZATION_NONE, status);
    if (U_FAILURE(status))
        return iso8601(time);
    icu::UnicodeString out;
    format.format(offset, unit, out, status);
    if (U_FAILURE(status))
        return iso8601(time);
    return utf8(out);
}

std::string fullDateMediumTime(TimePoint time) {
    return formatted(time, icu::DateFormat::kFull, icu::DateFormat::kMedium);
}

std::string mediumDateShortTime(TimePoint time) {
    return formatted(time, icu::DateFormat::kMedium, icu::DateFormat::kShort);
}

std::string mediumDate(TimePoint time) {
    return formatted(time, icu::DateFormat::kMedium, icu::DateFormat::kNone);
}

std::string monthDay(TimePoint time) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::DateFormat> format(icu::DateFormat::createInstanceForSkeleton(
        icu::UnicodeString("MMMd"), icu::Locale::getDefault(), status));
    // The first ten characters of the ISO text are its date, as in 2024-03-05.
    if (U_FAILURE(status) || !format)
        return iso8601(time).substr(0, 10);
    icu::UnicodeString out;
    format->format(icuDate(time), out);
    return utf8(out);
}

}  // namespace vantrel::dates
