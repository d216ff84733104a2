// Vantrel/Generator/Editing/InspectorValues.hpp
//
// How the inspector shows and reads numbers. A slider's readout is the value truncated toward zero,
// "%lld", then the suffix ("-45°" at −45.7°; " pt" carries its own blank); the 0…1 rows show the value
// × 100 the same way with "%". Sliders have 10,000 steps over their range; a stored value outside the
// range sits at the nearer end. Number fields show whole numbers grouped in the given locale ("1,290"
// in en_US) and read the same form back; text that does not parse, or parses to NaN or an infinity,
// gives none, so the field shows its value again.
//
// Thread-safety: pure functions.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <QLocale>
#include <QString>

namespace vantrel::app::InspectorValues {

inline constexpr int sliderSteps = 10000;

struct Range {
    double lower = 0;
    double upper = 1;
};

std::string readout(double value, std::string_view suffix);
std::string percentReadout(double fraction);
int sliderPosition(double value, Range range);
double sliderValue(int position, Range range);

QString wholeNumberText(double value, const QLocale& locale);
std::optional<double> parseNumber(const QString& text, const QLocale& locale);

}  // namespace vantrel::app::InspectorValues
