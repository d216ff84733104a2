// tests/Vantrel/Support.hpp
//
// Helpers of the desktop tests: put a widget in one colour scheme, grab it, read its pixels and
// compare colours with a tolerance for antialiasing.
#pragma once

#include <QColor>
#include <QImage>
#include <QWidget>

#include "Design/DesignTokens.hpp"

namespace vantrel::app::testing {

// Installs the scheme's palette, lays the widget out at its size hint (or `size`; a height of 0 takes
// the height for the width) and grabs it at device pixel ratio 1.
QImage render(QWidget& widget, ColorScheme scheme, QSize size = {});

// `over` drawn on an opaque `under` (what a translucent fill looks like on screen).
QColor composite(const QColor& over, const QColor& under);

// Each channel within `tolerance` of the other's.
bool near(const QColor& a, const QColor& b, int tolerance = 3);

}  // namespace vantrel::app::testing

// Readable failures: colours print as #rrggbb.
void PrintTo(const QColor& color, std::ostream* os);
