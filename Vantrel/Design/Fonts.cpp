#include "Design/Fonts.hpp"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QScreen>

namespace vantrel::app {

QFont designFont(double points, QFont::Weight weight, FontDesign design) {
    QFont font = design == FontDesign::monospaced ? QFontDatabase::systemFont(QFontDatabase::FixedFont)
                                                  : QGuiApplication::font();
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double dpi = screen != nullptr ? screen->logicalDotsPerInchY() : 96.0;
    font.setPointSizeF(points * 72.0 / dpi);
    font.setWeight(weight);
    return font;
}

}  // namespace vantrel::app
