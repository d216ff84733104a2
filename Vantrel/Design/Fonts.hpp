// Vantrel/Design/Fonts.hpp
//
// Fonts of the design system. The design's type scale is written against a body text of 13 points;
// here it is relative to the application's font, so text follows the size the desktop asks for: a
// design size of 12.5 is the application font scaled by 12.5 / 13. Paddings stay in device-independent
// pixels. The system font is the application's font; the monospaced design is the platform's
// fixed-pitch font at the same scale.
//
// Thread-safety: main thread only (reads the application's font).
#pragma once

#include <QFont>

namespace vantrel::app {

enum class FontDesign { standard, monospaced };

// The body size the design's sizes are written against.
inline constexpr double designBodyPoints = 13;

QFont designFont(double points, QFont::Weight weight = QFont::Normal,
                 FontDesign design = FontDesign::standard);

// The callout text style of the platform the design came from.
inline constexpr double calloutPoints = 12;

}  // namespace vantrel::app
