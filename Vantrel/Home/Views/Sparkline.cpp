/*
 * Maps the values to points for the widget's size on each paint and draws the area, the line over
 * it and the end dot from them, so a resize or a new scheme needs nothing stored.
 */
#include "Vantrel/Home/Views/Sparkline.hpp"

#include <QPainter>
#include <QPainterPath>

#include "Vantrel/Home/HomeRules.hpp"

namespace vantrel::app {

Sparkline::Sparkline(std::vector<double> values, DesignTokens::ColorRole color, QWidget* parent)
    : QWidget(parent), values_(std::move(values)), color_(color) {}

void Sparkline::paintEvent(QPaintEvent*) {
    const auto points = home::sparklinePoints(values_, width(), height());
    // front() and back() below need at least one point.
    if (points.empty())
        return;
    const QColor color = (paletteFor(*this).*color_).qcolor();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The area starts on the bottom edge below the first point and ends below the last, so closing
    // it runs along the bottom.
    QPainterPath area(QPointF(points.front().x, height()));
    QPainterPath line(QPointF(points.front().x, points.front().y));
    for (const auto& point : points) {
        area.lineTo(point.x, point.y);
        line.lineTo(point.x, point.y);
    }
    area.lineTo(points.back().x, height());
    area.closeSubpath();
    QColor fill = color;
    fill.setAlphaF(0.14);
    painter.fillPath(area, fill);
    painter.setPen(QPen(color, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(line);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawEllipse(QPointF(points.back().x, points.back().y), 2.5, 2.5);
}

}  // namespace vantrel::app
