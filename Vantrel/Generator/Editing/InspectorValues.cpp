// Vantrel/Generator/Editing/InspectorValues.cpp
#include "Vantrel/Generator/Editing/InspectorValues.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace vantrel::app::InspectorValues {

namespace {

// The truncated value as a long long; NaN reads 0 and the infinities the type's ends, which a plain
// cast would leave undefined.
long long truncated(double value) {
    if (std::isnan(value))
        return 0;
    // The largest long long, 2^63 − 1, has no exact double and rounds up to 2^63, which a cast
    // cannot hold; that is why the test below is >= and not >.
    constexpr auto largest = static_cast<double>(std::numeric_limits<long long>::max());
    if (value >= largest)
        return std::numeric_limits<long long>::max();
    if (value <= -largest)
        return std::numeric_limits<long long>::min();
    return static_cast<long long>(std::trunc(value));
}

}  // namespace

std::string readout(double value, std::string_view suffix) {
    char number[32];
    std::snprintf(number, sizeof number, "%lld", truncated(value));
    return std::string(number) + std::string(suffix);
}

std::string percentReadout(double fraction) {
    // Scaling comes before truncation: 0.456 becomes 45.6 and reads "45%".
    return readout(fraction * 100, "%");
}

int sliderPosition(double value, Range range) {
    const double span = range.upper - range.lower;
    // Written as a negation so that a NaN span is caught along with an empty or reversed range.
    // Without this return the division could be by zero and a NaN could reach lround.
    if (!(span > 0) || std::isnan(value))
        return 0;
    const double share = std::clamp((value - range.lower) / span, 0.0, 1.0);
    // In a range of −180 to 180, the value −45 has the share 135 / 360 = 0.375 and sits at
    // position 3750.
    return static_cast<int>(std::lround(share * sliderSteps));
}

// The inverse of sliderPosition(): position 3750 of −180 to 180 gives −45 again. Values between
// two steps come back as the nearest step.
double sliderValue(int position, Range range) {
    const double share = static_cast<double>(std::clamp(position, 0, sliderSteps)) / sliderSteps;
    return range.lower + share * (range.upper - range.lower);
}

QString wholeNumberText(double value, const QLocale& locale) {
    // Rounds where readout() truncates: 1289.6 shows as "1,290" in en_US. NaN and the infinities
    // show as 0.
    return locale.toString(std::isfinite(value) ? value : 0.0, 'f', 0);
}

std::optional<double> parseNumber(const QString& text, const QLocale& locale) {
    bool ok = false;
    const double value = locale.toDouble(text.trimmed(), &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

}  // namespace vantrel::app::InspectorValues
