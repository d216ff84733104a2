/*
 * Scales the stored points to the widget's current size each time it paints, then draws them as a
 * curve with an optional fading fill. The setters only store a value and ask for a repaint. No
 * scaled points are kept, so a resize leaves nothing stale.
 */
#include "Vantrel/Design/Charts/Sparkline.hpp"

#include <algorithm>

#include <QLinearGradient>
#include <QPainter>

#include "Vantrel/Design/Charts/ChartScale.hpp"
#include "Vantrel/Design/Charts/MonotoneCurve.hpp"

namespace vantrel::app::charts {

namespace {

// Room at the edges for half the line's width and for the dot of radius 2 that stands for a single
// point.
constexpr double inset = 2;

}  // namespace

Sparkline::Sparkline(QWidget* parent) : QWidget(parent) {}

void Sparkline::setPoints(std::vector<QPointF> points) {
    points_ = std::move(points);
    update();
}

void Sparkline::setColor(DesignTokens::ColorRole color) {
    color_ = color;
    update();
}

void Sparkline::setArea(bool area) {
    area_ = area;
    update();
}

void Sparkline::setDomain(std::optional<std::pair<double, double>> domain) {
    domain_ = domain;
    update();
}

std::vector<QPointF> Sparkline::drawnPoints() const {
    if (points_.empty())
        return {};
    // Scanning for the extremes means the scale does not depend on the order of the points. The
    // iterators are dereferenced below, hence the early return for an empty list.
    const auto [xLow, xHigh] = std::minmax_element(
        points_.begin(), points_.end(), [](const auto& a, const auto& b) { return a.x() < b.x(); });
    const auto [yLow, yHigh] = std::minmax_element(
        points_.begin(), points_.end(), [](const auto& a, const auto& b) { return a.y() < b.y(); });
    const auto yDomain = domain_.value_or(std::pair{yLow->y(), yHigh->y()});
    const LinearScale xs{xLow->x(), xHigh->x(), inset, width() - inset};
    // The range runs from bottom to top because widget y grows downwards. With the domain (10, 1)
    // and a height of 28, 10 lands at y 26 and 1 at y 2.
    const LinearScale ys{yDomain.first, yDomain.second, height() - inset, inset};
    std::vector<QPointF> drawn;
    drawn.reserve(points_.size());
    // A single point has no x extent to scale by, so it is centred.
    for (const auto& point : points_)
        drawn.emplace_back(points_.size() == 1 ? width() / 2.0 : xs.map(point.x()), ys.map(point.y()));
    return drawn;
}

void Sparkline::paintEvent(QPaintEvent*) {
    const auto points = drawnPoints();
    if (points.empty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor color = (paletteFor(*this).*color_).qcolor();
    if (area_ && points.size() > 1)
        fillMonotoneArea(painter, points, color, 0, height(), 0.3, 0);
    // The area fill leaves its gradient brush on the painter; without this reset the open curve
    // would be filled too.
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(color, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    if (points.size() == 1) {
        painter.setBrush(color);
        painter.drawEllipse(points.front(), 2, 2);
        return;
    }
    painter.drawPath(monotoneCurve(points));
}

}  // namespace vantrel::app::charts
