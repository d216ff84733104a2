/*
 * Turns a list of points into painter paths by working out one slope per point and then writing
 * each interval as a cubic segment. The open curve and the closed area share the same segment
 * builder, so the upper edge of a filled area matches the line drawn over it. No state is kept
 * between calls, and points are used in the order given.
 */
#include "Vantrel/Design/Charts/MonotoneCurve.hpp"

#include <cmath>

#include <QLinearGradient>
#include <QPainter>

namespace vantrel::app::charts {

namespace {

// Two points with the same x count as flat, which avoids a division by zero.
double secant(const QPointF& a, const QPointF& b) {
    const double dx = b.x() - a.x();
    return dx == 0 ? 0 : (b.y() - a.y()) / dx;
}

void appendCurve(QPainterPath& path, const std::vector<QPointF>& points) {
    const auto tangents = monotoneTangents(points);
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        const QPointF& a = points[i];
        const QPointF& b = points[i + 1];
        // The control points lie a third of the way in from each end, along that end's tangent.
        // From (0, 0) to (3, 6) with slope 2 at both ends they are (1, 2) and (2, 4).
        const double third = (b.x() - a.x()) / 3;
        if (third <= 0) {
            path.lineTo(b);
            continue;
        }
        path.cubicTo(QPointF(a.x() + third, a.y() + tangents[i] * third),
                     QPointF(b.x() - third, b.y() - tangents[i + 1] * third), b);
    }
}

}  // namespace

std::vector<double> monotoneTangents(const std::vector<QPointF>& points) {
    const std::size_t n = points.size();
    std::vector<double> tangents(n, 0);
    if (n < 2)
        return tangents;
    std::vector<double> secants(n - 1);
    for (std::size_t i = 0; i + 1 < n; ++i)
        secants[i] = secant(points[i], points[i + 1]);
    tangents[0] = secants[0];
    tangents[n - 1] = secants[n - 2];
    // A slope is the mean of its two neighbours, or zero at a peak, a valley or beside a flat
    // stretch, so the curve turns exactly at the point.
    for (std::size_t i = 1; i + 1 < n; ++i)
        tangents[i] = secants[i - 1] * secants[i] <= 0 ? 0 : (secants[i - 1] + secants[i]) / 2;
    for (std::size_t i = 0; i + 1 < n; ++i) {
        if (secants[i] == 0) {
            tangents[i] = 0;
            tangents[i + 1] = 0;
            continue;
        }
        const double a = tangents[i] / secants[i];
        const double b = tangents[i + 1] / secants[i];
        // A tangent against the secant's direction would overshoot.
        if (a < 0)
            tangents[i] = 0;
        if (b < 0)
            tangents[i + 1] = 0;
        const double sum = a * a + b * b;
        // Slopes too steep for the interval are scaled back together. Secants 1 and 9 start with
        // slopes 1, 5, 9; the first interval has a = 1, b = 5 and a sum of 26, so t is about 0.59
        // and its slopes become 0.59 and 2.94. Scaling only shrinks a slope, so the limit kept for
        // the interval before still holds.
        if (sum > 9) {
            const double t = 3 / std::sqrt(sum);
            tangents[i] = t * a * secants[i];
            tangents[i + 1] = t * b * secants[i];
        }
    }
    return tangents;
}

QPainterPath monotoneCurve(const std::vector<QPointF>& points) {
    QPainterPath path;
    if (points.empty())
        return path;
    path.moveTo(points.front());
    appendCurve(path, points);
    return path;
}

QPainterPath monotoneArea(const std::vector<QPointF>& points, double baseline) {
    QPainterPath path;
    if (points.empty())
        return path;
    path.moveTo(points.front().x(), baseline);
    path.lineTo(points.front());
    appendCurve(path, points);
    path.lineTo(points.back().x(), baseline);
    path.closeSubpath();
    return path;
}

void fillMonotoneArea(QPainter& painter, const std::vector<QPointF>& points, const QColor& color, double top,
                      double baseline, double topOpacity, double bottomOpacity) {
    QLinearGradient gradient(0, top, 0, baseline);
    QColor upper = color;
    upper.setAlphaF(topOpacity);
    QColor lower = color;
    lower.setAlphaF(bottomOpacity);
    gradient.setColorAt(0, upper);
    gradient.setColorAt(1, lower);
    // The painter keeps this pen and brush afterwards, so a caller that strokes next must set its
    // own.
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    painter.drawPath(monotoneArea(points, baseline));
}

}  // namespace vantrel::app::charts
