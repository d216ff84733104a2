/*
 * Draws an arc over a faint full ring and turns it with a timer that runs only between the show
 * and hide events. Each tick advances the angle and asks for a repaint, which draws from that
 * angle.
 */
#include "Vantrel/Design/ActivityIndicator.hpp"

#include <QPainter>
#include <QTimerEvent>

#include "Vantrel/Design/DesignTokens.hpp"

namespace vantrel::app {

ActivityIndicator::ActivityIndicator(int side, QWidget* parent) : QWidget(parent), side_(side) {
    setFixedSize(side, side);
    setAccessibleName(QStringLiteral("In progress"));
}

void ActivityIndicator::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double pen = std::max(1.5, side_ / 8.0);
    // The stroke reaches half its width beyond the path, so this inset keeps it inside the widget.
    const QRectF box = QRectF(rect()).adjusted(pen, pen, -pen, -pen);
    QColor color = paletteFor(*this).textDim.qcolor();
    QColor track = color;
    track.setAlphaF(0.2);
    painter.setPen(QPen(track, pen));
    painter.drawEllipse(box);
    painter.setPen(QPen(color, pen, Qt::SolidLine, Qt::RoundCap));
    // Qt counts arcs in sixteenths of a degree, counterclockwise; the negated angle makes the
    // 100-degree arc turn clockwise.
    painter.drawArc(box, -angle_ * 16, 100 * 16);
}

void ActivityIndicator::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    timer_.start(50, this);
}

void ActivityIndicator::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    timer_.stop();
}

void ActivityIndicator::timerEvent(QTimerEvent* event) {
    if (event->timerId() != timer_.timerId())
        return QWidget::timerEvent(event);
    // Twelve ticks of 50 ms make a full turn.
    angle_ = (angle_ + 30) % 360;
    update();
}

}  // namespace vantrel::app
