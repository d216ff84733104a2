// tests/Vantrel/Support.hpp
//
// Helpers of the desktop tests: put a widget in one colour scheme, grab it, read its pixels and
// compare colours with a tolerance for antialiasing.
#pragma once

#include <QColor>
#include <QImage>
#include <QString>
#include <QWidget>

#include "Vantrel/Design/DesignTokens.hpp"

namespace vantrel::app::testing {

// Installs the scheme's palette, lays the widget out at its size hint (or `size`; a height of 0 takes
// the height for the width) and grabs it at device pixel ratio 1.
QImage render(QWidget& widget, ColorScheme scheme, QSize size = {});

// Where gallery renders go: VANTREL_RENDER_DIR (set under CTest), else a folder in the temporary directory.
QString renderFolder();

// Renders the widget in both schemes, as render() does, to <renderFolder>/<name>-light.png and
// <name>-dark.png.
void saveSchemeRenders(QWidget& widget, const QString& name, QSize size = {});

// The application's own style while the guard lives; the previous style comes back after.
class ScopedDesignStyle {
public:
    ScopedDesignStyle();
    ~ScopedDesignStyle();
    ScopedDesignStyle(const ScopedDesignStyle&) = delete;
    ScopedDesignStyle& operator=(const ScopedDesignStyle&) = delete;

private:
    QString previous_;
};

// `over` drawn on an opaque `under` (what a translucent fill looks like on screen).
QColor composite(const QColor& over, const QColor& under);

// Each channel within `tolerance` of the other's.
bool near(const QColor& a, const QColor& b, int tolerance = 3);

}  // namespace vantrel::app::testing

// Readable failures: colours print as #rrggbb.
void PrintTo(const QColor& color, std::ostream* os);
