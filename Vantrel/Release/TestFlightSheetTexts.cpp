/*
 * Turns a build's attributes into the short texts of the TestFlight sheet. buildRowLabel() joins
 * version, state and upload date, and gets the date from uploadedDateText(), which tries a strict
 * ICU parse first and falls back to cutting the raw text.
 */
#include "Vantrel/Release/TestFlightSheetTexts.hpp"

#include <chrono>
#include <optional>

#include <unicode/locid.h>
#include <unicode/parsepos.h>
#include <unicode/smpdtfmt.h>
#include <unicode/unistr.h>

#include "Core/Foundation/DateText.hpp"
#include "Core/Foundation/Text.hpp"
#include "Core/Foundation/Time.hpp"

namespace vantrel::app::TestFlightSheetTexts {

namespace {

// The whole text in App Store Connect's timestamp form, strictly; none otherwise.
std::optional<TimePoint> parsedTimestamp(const std::string& text) {
    // The fixed POSIX locale keeps parsing independent of the user's language; only the output of
    // dates::mediumDate() is localised.
    UErrorCode status = U_ZERO_ERROR;
    icu::SimpleDateFormat parser(icu::UnicodeString(u"yyyy-MM-dd'T'HH:mm:ss.SSSZZZZZ"),
                                 icu::Locale("en_US_POSIX"), status);
    if (U_FAILURE(status))
        return std::nullopt;
    // Refuses out-of-range fields such as month 13 instead of rolling them over into the next
    // year.
    parser.setLenient(false);
    const icu::UnicodeString input = icu::UnicodeString::fromUTF8(text);
    icu::ParsePosition position(0);
    const UDate date = parser.parse(input, position);
    // parse() accepts a matching prefix, so the end position must equal the input length for the
    // whole text to count.
    if (position.getErrorIndex() >= 0 || position.getIndex() != input.length())
        return std::nullopt;
    // UDate is a double of milliseconds since the epoch, hence the cast to the clock's own
    // resolution.
    return TimePoint(
        std::chrono::duration_cast<TimePoint::duration>(std::chrono::duration<double, std::milli>(date)));
}

}  // namespace

std::string uploadedDateText(const std::string& uploadedDate) {
    if (const auto time = parsedTimestamp(uploadedDate))
        return dates::mediumDate(*time);
    // "2025-03-03 morning" does not parse and shows as "2025-03-03".
    return text::graphemePrefix(uploadedDate, 10);
}

// Without a marketing version, build number 57 with no known state reads "v57 · Unknown"; without
// a number either, the row starts with "v?".
std::string buildRowLabel(const ASCBuildSummary& summary) {
    const auto& attributes = summary.build.attributes;
    const std::string number = attributes.version.value_or("?");
    std::string label = "v";
    if (summary.marketingVersion && !summary.marketingVersion->empty())
        label += *summary.marketingVersion + " (" + number + ")";
    else
        label += number;
    const auto state = attributes.state();
    label += " · " + (state ? std::string(humanLabel(*state)) : std::string("Unknown"));
    if (attributes.uploadedDate) {
        const std::string date = uploadedDateText(*attributes.uploadedDate);
        // An empty date text adds nothing, so the row does not end in a dangling separator.
        if (!date.empty())
            label += " · " + date;
    }
    return label;
}

}  // namespace vantrel::app::TestFlightSheetTexts
