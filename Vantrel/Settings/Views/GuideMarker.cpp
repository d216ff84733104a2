/*
 * Draws a numbered circle through one free function, which the widget calls for its own area and
 * other painting code can call with its own painter and box.
 */
#include "Vantrel/Settings/Views/GuideMarker.hpp"

#include <QPainter>

#include "Vantrel/Design/DesignTokens.hpp"
#include "Vantrel/Design/Fonts.hpp"

namespace vantrel::app {

GuideMarker::GuideMarker(int number, int size, QWidget* parent)
    : QWidget(parent), number_(number), size_(size) {
    setFixedSize(size, size);
    setAccessibleName(QStringLiteral("Step ") + QString::number(number));
}

void GuideMarker::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintGuideMarker(painter, QRectF(rect()), number_, *this);
}

void paintGuideMarker(QPainter& painter, const QRectF& box, int number, const QWidget& widget) {
    const auto& palette = paletteFor(widget);
    // The painter may be shared with other drawing, so its pen, brush, font and hints are restored
    // at the end.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(palette.ship.qcolor());
    painter.drawEllipse(box);
    // The font follows the box: a height of 20 gives a size of 11.6.
    QFont font = designFont(box.height() * 0.58, QFont::Bold);
    painter.setFont(font);
    painter.setPen(palette.textOnShip.qcolor());
    painter.drawText(box, Qt::AlignCenter, QString::number(number));
    painter.restore();
}

}  // namespace vantrel::app
