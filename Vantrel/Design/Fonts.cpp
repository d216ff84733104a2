#include "Vantrel/Design/Fonts.hpp"

#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>

namespace vantrel::app {

QFont designFont(double points, QFont::Weight weight, FontDesign design) {
    const QFont application = QGuiApplication::font();
    // A font given in pixels has no point size; what it resolves to tells.
    const double body =
        application.pointSizeF() > 0 ? application.pointSizeF() : QFontInfo(application).pointSizeF();
    QFont font =
        design == FontDesign::monospaced ? QFontDatabase::systemFont(QFontDatabase::FixedFont) : application;
    font.setPointSizeF(body * points / designBodyPoints);
    font.setWeight(weight);
    return font;
}

}  // namespace vantrel::app
