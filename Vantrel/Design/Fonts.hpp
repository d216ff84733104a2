// Vantrel/Design/Fonts.hpp
//
// Fonts of the design system. Lengths of the design are device-independent pixels ("points"); so are
// font sizes: a font of 12.5 points has an em of 12.5 pixels whatever the screen's DPI, which keeps
// text in proportion with the paddings around it. The system font is the application's font; the
// monospaced design is the platform's fixed-pitch font.
//
// Thread-safety: main thread only (reads the application's font and screen).
#pragma once

#include <QFont>

namespace vantrel::app {

enum class FontDesign { standard, monospaced };

QFont designFont(double points, QFont::Weight weight = QFont::Normal,
                 FontDesign design = FontDesign::standard);

// The callout text style of the platform the design came from.
inline constexpr double calloutPoints = 12;

}  // namespace vantrel::app
