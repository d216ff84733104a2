/*
 * Turns numbers, money and times into text, and orders names, for one locale through ICU. Each
 * method looks up the locale and builds its ICU objects for that call alone, so calls share
 * nothing and an empty locale name follows ICU's default as it stands then. The methods taking a
 * double amount end in formatted(), which also converts to UTF-8; integer has its own path to keep
 * 64-bit precision. ICU reports failure through a status code, which the methods answer with an
 * empty string or a plainer fallback.
 */
#include "Core/Foundation/LocaleFormat.hpp"

#include <unicode/coll.h>
#include <unicode/datefmt.h>
#include <unicode/dtptngen.h>
#include <unicode/locid.h>
#include <unicode/numberformatter.h>
#include <unicode/reldatefmt.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <cmath>
#include <memory>

namespace vantrel {

namespace {

icu::Locale localeNamed(const std::string& name) {
    return name.empty() ? icu::Locale::getDefault() : icu::Locale(name.c_str());
}

std::string utf8(const icu::UnicodeString& text) {
    std::string out;
    text.toUTF8String(out);
    return out;
}

// Malformed UTF-8 becomes U+FFFD rather than an error. The length is passed along, so the view
// needs no terminating NUL.
icu::UnicodeString unicode(std::string_view text) {
    return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

std::string formatted(const icu::number::LocalizedNumberFormatter& formatter, double value) {
    UErrorCode status = U_ZERO_ERROR;
    const auto result = formatter.formatDouble(value, status);
    if (U_FAILURE(status))
        return {};
    return utf8(result.toString(status));
}

}  // namespace

std::string LocaleFormat::currency(double amount, const std::string& code, int fractionDigits) const {
    UErrorCode status = U_ZERO_ERROR;
    const icu::CurrencyUnit unit(unicode(code).getTerminatedBuffer(), status);
    auto formatter = icu::number::NumberFormatter::withLocale(localeNamed(locale_))
                         .precision(icu::number::Precision::fixedFraction(fractionDigits));
    // A code ICU rejects, such as one of two letters, still gives a text: 5 with 2 digits and "AB"
    // becomes "5.00 AB" in en_US.
    if (U_FAILURE(status))
        return formatted(formatter, amount) + " " + code;
    // The precision set above overrides the currency's own digit count, so yen with 2 digits shows
    // two decimals.
    return formatted(formatter.unit(unit), amount);
}

// An exact half goes to the even neighbour: with 2 digits, 0.125 gives "0.12" and 0.375 gives
// "0.38" in en_US.
std::string LocaleFormat::decimal(double value, int fractionDigits) const {
    return formatted(icu::number::NumberFormatter::withLocale(localeNamed(locale_))
                         .roundingMode(UNUM_ROUND_HALFEVEN)
                         .precision(icu::number::Precision::fixedFraction(fractionDigits)),
                     value);
}

// formatInt takes the value as 64 bits; going through a double would lose digits above 2^53. On
// failure the digits come back ungrouped.
std::string LocaleFormat::integer(long long value) const {
    UErrorCode status = U_ZERO_ERROR;
    const auto result = icu::number::NumberFormatter::withLocale(localeNamed(locale_))
                            .precision(icu::number::Precision::integer())
                            .formatInt(static_cast<int64_t>(value), status);
    if (U_FAILURE(status))
        return std::to_string(value);
    return utf8(result.toString(status));
}

std::string LocaleFormat::date(TimePoint time, const std::string& skeleton,
                               const std::string& timeZone) const {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale locale = localeNamed(locale_);
    std::unique_ptr<icu::DateTimePatternGenerator> generator(
        icu::DateTimePatternGenerator::createInstance(locale, status));
    if (U_FAILURE(status) || !generator)
        return {};
    const icu::UnicodeString pattern = generator->getBestPattern(unicode(skeleton), status);
    // The constructor does nothing when status already holds a failure, so one check covers both
    // the pattern and the format.
    icu::SimpleDateFormat format(pattern, locale, status);
    if (U_FAILURE(status))
        return {};
    if (!timeZone.empty()) {
        std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createTimeZone(unicode(timeZone)));
        // For a name it does not know, ICU returns its "unknown" zone, which behaves as GMT.
        // Skipping it keeps the default zone the format was built with. setTimeZone copies, so
        // `zone` keeps its ownership.
        if (zone && *zone != icu::TimeZone::getUnknown())
            format.setTimeZone(*zone);
    }
    const auto millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count();
    icu::UnicodeString out;
    format.format(static_cast<UDate>(millis), out);
    return utf8(out);
}

// The percent unit only adds the sign; the scale multiplies by 100. So 0.1234 with 1 digit becomes
// 12.34, then "12.3%" in en_US.
std::string LocaleFormat::percent(double fraction, int fractionDigits) const {
    return formatted(icu::number::NumberFormatter::withLocale(localeNamed(locale_))
                         .unit(icu::NoUnit::percent())
                         .scale(icu::number::Scale::powerOfTen(2))
                         .precision(icu::number::Precision::fixedFraction(fractionDigits)),
                     fraction);
}

std::string LocaleFormat::relative(TimePoint time, TimePoint now) const {
    // Negative for the past; the sign is kept through the division and lets ICU choose between
    // "ago" and "in".
    const double seconds = std::chrono::duration<double>(time - now).count();
    const double magnitude = std::fabs(seconds);
    struct Step {
        double seconds;
        URelativeDateTimeUnit unit;
    };
    // Largest first, because the first step that fits wins. Units are fixed lengths, not calendar
    // ones: 364 days is 12 months (364 / 30, truncated), and 36 hours ago is -1 day, "yesterday"
    // in English, whatever the dates.
    static constexpr Step steps[] = {{365 * 86400.0, UDAT_REL_UNIT_YEAR}, {30 * 86400.0, UDAT_REL_UNIT_MONTH},
                                     {7 * 86400.0, UDAT_REL_UNIT_WEEK},   {86400.0, UDAT_REL_UNIT_DAY},
                                     {3600.0, UDAT_REL_UNIT_HOUR},        {60.0, UDAT_REL_UNIT_MINUTE}};
    double amount = std::trunc(seconds);
    URelativeDateTimeUnit unit = UDAT_REL_UNIT_SECOND;
    for (const Step& step : steps) {
        if (magnitude >= step.seconds) {
            amount = std::trunc(seconds / step.seconds);
            unit = step.unit;
            break;
        }
    }
    UErrorCode status = U_ZERO_ERROR;
    icu::RelativeDateTimeFormatter formatter(localeNamed(locale_), nullptr, UDAT_STYLE_LONG,
                                             UDISPCTX_CAPITALIZATION_NONE, status);
    if (U_FAILURE(status))
        return {};
    icu::UnicodeString text;
    // format, unlike formatNumeric, prefers words such as "yesterday" to "1 day ago" where the
    // locale has them.
    formatter.format(amount, unit, text, status);
    return U_FAILURE(status) ? std::string() : utf8(text);
}

int LocaleFormat::compareIgnoringCase(std::string_view a, std::string_view b) const {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Collator> collator(icu::Collator::createInstance(localeNamed(locale_), status));
    if (U_FAILURE(status) || !collator)
        return a.compare(b);
    // Secondary strength compares letters and accents but not case: "Apple" and "apple" give 0,
    // "resume" and "résumé" do not. A caller that needs a strict order must break such ties
    // itself.
    collator->setStrength(icu::Collator::SECONDARY);
    const auto order =
        collator->compareUTF8(icu::StringPiece(a.data(), static_cast<int32_t>(a.size())),
                              icu::StringPiece(b.data(), static_cast<int32_t>(b.size())), status);
    if (U_FAILURE(status))
        return a.compare(b);
    return order == UCOL_LESS ? -1 : order == UCOL_GREATER ? 1 : 0;
}

}  // namespace vantrel
