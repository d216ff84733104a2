// Vantrel/Design/Charts/MonotoneCurve.hpp
//
// The one curve of the application's line and area charts: a monotone cubic through the points
// (Fritsch and Carlson's tangents), so between two neighbours the line never overshoots either of
// them: a rank line never rises past #1 and a revenue line never dips below zero between two
// positive days. Points come in ascending x; a point with the same x as the one before it joins
// straight.
//
// Thread-safety: pure functions.
#pragma once

#include <vector>

class QPainter;

#include <QColor>
#include <QPainterPath>
#include <QPointF>

namespace vantrel::app::charts {

// The tangent (dy/dx) the curve takes at each point.
std::vector<double> monotoneTangents(const std::vector<QPointF>& points);
// The curve from the first point to the last; one point gives a path of that point alone.
QPainterPath monotoneCurve(const std::vector<QPointF>& points);
// The curve closed down (or up) to the horizontal line at `baseline`, for filled areas.
QPainterPath monotoneArea(const std::vector<QPointF>& points, double baseline);
// Fills that area with `color` fading from `topOpacity` at `top` to `bottomOpacity` at the baseline.
void fillMonotoneArea(QPainter& painter, const std::vector<QPointF>& points, const QColor& color, double top,
                      double baseline, double topOpacity, double bottomOpacity);

}  // namespace vantrel::app::charts
