// Vantrel/Coachmarks/Views/CoachmarkBubble.hpp
//
// The outline of the coach-mark card: a rounded body with a triangular arrow on one edge, as one path.
// In `rect` the body gives up `arrowHeight` on the arrow's side; the arrow's base lies on the body's
// edge and its tip on the rect's edge, its centre where coachmarkArrowCentre puts it (never nearer than
// cornerRadius + arrowWidth / 2 + 4 to a side). Filling the path draws body and arrow as one shape.
//
// Thread-safety: a pure function.
#pragma once

#include <QPainterPath>
#include <QRectF>

#include "Vantrel/Coachmarks/CoachmarkGeometry.hpp"

namespace vantrel::app {

QPainterPath coachmarkBubblePath(const QRectF& rect, CoachmarkBubbleSide side, double arrowPosition,
                                 double cornerRadius = CoachmarkMetrics::bubbleCornerRadius,
                                 double arrowHeight = CoachmarkMetrics::bubbleArrowHeight,
                                 double arrowWidth = CoachmarkMetrics::bubbleArrowWidth);

}  // namespace vantrel::app
