/*
 * Builds the card's outline by adding a rounded rectangle and a triangle to one path and uniting
 * them, so that a stroke runs round the outside without a line across the arrow's base.
 */
#include "Vantrel/Coachmarks/Views/CoachmarkBubble.hpp"

#include <QPolygonF>

namespace vantrel::app {

QPainterPath coachmarkBubblePath(const QRectF& rect, CoachmarkBubbleSide side, double arrowPosition,
                                 double cornerRadius, double arrowHeight, double arrowWidth) {
    const bool top = side == CoachmarkBubbleSide::top;
    // In a rect 200 high, an arrow height of 10 would leave a body of 190, starting 10 lower if
    // the arrow is on top.
    const QRectF body(rect.left(), top ? rect.top() + arrowHeight : rect.top(), rect.width(),
                      rect.height() - arrowHeight);
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);  // the arrow overlaps nothing but joins the body
    path.addRoundedRect(body, cornerRadius, cornerRadius);
    const double centre =
        rect.left() + coachmarkArrowCentre(rect.width(), arrowPosition, cornerRadius, arrowWidth);
    const double half = arrowWidth / 2;
    const double base = top ? body.top() : body.bottom();
    const double tip = top ? rect.top() : rect.bottom();
    path.addPolygon(
        QPolygonF({QPointF(centre - half, base), QPointF(centre, tip), QPointF(centre + half, base)}));
    path.closeSubpath();
    return path.simplified();
}

}  // namespace vantrel::app
