/*
 * Computes the card's place beside a target, and its arrow's, from plain rectangles and sizes.
 */
#include "Vantrel/Coachmarks/CoachmarkGeometry.hpp"

#include <algorithm>

namespace vantrel::app {

bool coachmarkTargetVisible(const QRectF& target, const QSizeF& host) {
    return target.width() > 0 && target.height() > 0 && target.right() > 0 && target.bottom() > 0 &&
           target.left() < host.width() && target.top() < host.height();
}

CoachmarkPlacement coachmarkPlacement(const QRectF& target, const QSizeF& host) {
    using namespace CoachmarkMetrics;
    // A target ending at 500 needs a host higher than 732: 500 + 200 + 16 + 16.
    const bool below = host.height() > target.bottom() + cardHeight + cardSpacing + edgeMargin;
    const double y = below ? target.bottom() + cardSpacing : target.top() - cardHeight - cardSpacing;
    double x = target.center().x() - cardWidth / 2;
    x = std::min(x, host.width() - cardWidth - edgeMargin);
    x = std::max(x, edgeMargin);
    CoachmarkPlacement placement;
    placement.cardOrigin = QPointF(x, y);
    placement.side = below ? CoachmarkBubbleSide::top : CoachmarkBubbleSide::bottom;
    // Measured from the card's final x, so the arrow follows the target when the card was pushed
    // aside: a centre at 30 with x at 16 gives 0.041, raised to 0.05.
    placement.arrowPosition = std::clamp((target.center().x() - x) / cardWidth, 0.05, 0.95);
    return placement;
}

double coachmarkArrowCentre(double width, double arrowPosition, double cornerRadius, double arrowWidth) {
    const double limit = cornerRadius + arrowWidth / 2 + 4;
    const double centre = std::min(width * arrowPosition, width - limit);
    // std::clamp would be undefined where the limits cross.
    return centre >= limit ? centre : limit;
}

}  // namespace vantrel::app
