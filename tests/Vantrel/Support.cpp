/*
 * Turns widgets into images for the desktop tests and gives them the means to compare colours.
 * render() fixes palette and size before it grabs, and saveSchemeRenders() calls it once per
 * colour scheme. The style guard swaps the style of the whole application, so it affects all
 * widgets while it lives.
 */
#include "tests/Vantrel/Support.hpp"

#include <cstdlib>
#include <ostream>

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLayout>
#include <QStyle>

#include "Vantrel/Design/DesignStyle.hpp"

namespace vantrel::app::testing {

QImage render(QWidget& widget, ColorScheme scheme, QSize size) {
    widget.setPalette(schemePalette(scheme));
    widget.setAutoFillBackground(true);
    widget.ensurePolished();
    if (widget.layout() != nullptr) {
        widget.layout()->activate();
    }
    QSize target = size.isValid() ? size : widget.sizeHint();
    // A default QSize is invalid and takes the size hint; 300 x 0 is valid, keeps its width of 300
    // and asks the widget for the height.
    if ((!size.isValid() || size.height() == 0) && widget.hasHeightForWidth()) {
        target.setHeight(widget.heightForWidth(target.width()));
    }
    widget.resize(target);
    // The resize changes the space to share out, so the layout runs again before the grab.
    if (widget.layout() != nullptr) {
        widget.layout()->activate();
    }
    QApplication::processEvents();
    return widget.grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

QString renderFolder() {
    return qEnvironmentVariable("VANTREL_RENDER_DIR",
                                QDir::temp().filePath(QStringLiteral("vantrel-design-renders")));
}

void saveSchemeRenders(QWidget& widget, const QString& name, QSize size) {
    const QString folder = renderFolder();
    ASSERT_TRUE(QDir().mkpath(folder)) << folder.toStdString();
    for (const auto scheme : {ColorScheme::light, ColorScheme::dark}) {
        const QImage image = render(widget, scheme, size);
        ASSERT_FALSE(image.isNull());
        const QString file =
            QDir(folder).filePath(name + (scheme == ColorScheme::dark ? QStringLiteral("-dark.png")
                                                                      : QStringLiteral("-light.png")));
        EXPECT_TRUE(image.save(file)) << file.toStdString();
    }
}

// The name is kept, not the pointer, because setStyle() deletes the style it replaces.
ScopedDesignStyle::ScopedDesignStyle() : previous_(QApplication::style()->name()) {
    QApplication::setStyle(new DesignStyle);
}

ScopedDesignStyle::~ScopedDesignStyle() {
    QApplication::setStyle(previous_);
}

QColor composite(const QColor& over, const QColor& under) {
    const double a = over.alphaF();
    // Adding 0.5 rounds instead of cutting: 255 over 0 at a = 0.25 gives 63.75, stored as 64.
    const auto mix = [a](int top, int bottom) { return static_cast<int>(top * a + bottom * (1 - a) + 0.5); };
    return QColor(mix(over.red(), under.red()), mix(over.green(), under.green()),
                  mix(over.blue(), under.blue()));
}

// Alpha is not compared.
bool near(const QColor& a, const QColor& b, int tolerance) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

}  // namespace vantrel::app::testing

// Stands in the global namespace, as QColor does, because GoogleTest finds it by
// argument-dependent lookup.
void PrintTo(const QColor& color, std::ostream* os) {
    *os << color.name(QColor::HexArgb).toStdString();
}
