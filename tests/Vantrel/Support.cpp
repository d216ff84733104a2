#include "Support.hpp"

#include <cstdlib>
#include <ostream>

#include <QApplication>
#include <QLayout>

namespace vantrel::app::testing {

QImage render(QWidget& widget, ColorScheme scheme, QSize size) {
    widget.setPalette(schemePalette(scheme));
    widget.setAutoFillBackground(true);
    widget.ensurePolished();
    if (widget.layout() != nullptr) {
        widget.layout()->activate();
    }
    QSize target = size.isValid() ? size : widget.sizeHint();
    if ((!size.isValid() || size.height() == 0) && widget.hasHeightForWidth()) {
        target.setHeight(widget.heightForWidth(target.width()));
    }
    widget.resize(target);
    if (widget.layout() != nullptr) {
        widget.layout()->activate();
    }
    QApplication::processEvents();
    return widget.grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

QColor composite(const QColor& over, const QColor& under) {
    const double a = over.alphaF();
    const auto mix = [a](int top, int bottom) { return static_cast<int>(top * a + bottom * (1 - a) + 0.5); };
    return QColor(mix(over.red(), under.red()), mix(over.green(), under.green()),
                  mix(over.blue(), under.blue()));
}

bool near(const QColor& a, const QColor& b, int tolerance) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

}  // namespace vantrel::app::testing

void PrintTo(const QColor& color, std::ostream* os) {
    *os << color.name(QColor::HexArgb).toStdString();
}
