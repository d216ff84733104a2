// Vantrel/Coachmarks/CoachmarkGeometry.hpp
//
// Where the coach-mark card goes. Lengths are points in the host's coordinates (its top-left is 0, 0).
//
// coachmarkTargetVisible: a target counts when it has a width and a height and some part of it lies
// inside the host; one only partly inside still counts.
//
// coachmarkPlacement: the card (cardWidth × cardHeight) goes below the target when the host's height
// is strictly greater than the target's bottom + cardHeight + cardSpacing + 16, otherwise above it, at
// cardSpacing from the target; its y is never clamped, so a card above a target near the top of a short
// window can stick out of the top. Horizontally it is centred on the target, then kept 16 points from
// the right edge and, winning over that in a window narrower than the card + 32, 16 from the left.
// The bubble's arrow points up (top) when the card is below, down (bottom) when above; its position is
// the target's centre as a fraction of the card's width, limited to 0.05…0.95.
//
// coachmarkArrowCentre: the arrow's centre measured from the bubble's left edge: width × position, but
// never closer than radius + arrowWidth / 2 + 4 to either side; the left limit wins when both cannot
// hold.
//
// Thread-safety: pure functions.
#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>

namespace vantrel::app {

namespace CoachmarkMetrics {
inline constexpr double cardWidth = 340;
inline constexpr double cardHeight = 200;
inline constexpr double cardPadding = 18;
inline constexpr double highlightInset = 8;
inline constexpr double highlightCorner = 10;
inline constexpr double cardSpacing = 16;
inline constexpr double edgeMargin = 16;
inline constexpr double bubbleCornerRadius = 14;
inline constexpr double bubbleArrowHeight = 10;
inline constexpr double bubbleArrowWidth = 18;
}  // namespace CoachmarkMetrics

enum class CoachmarkBubbleSide { top, bottom };

struct CoachmarkPlacement {
    QPointF cardOrigin;  // the card's top-left corner
    CoachmarkBubbleSide side = CoachmarkBubbleSide::top;
    double arrowPosition = 0.5;
};

bool coachmarkTargetVisible(const QRectF& target, const QSizeF& host);

CoachmarkPlacement coachmarkPlacement(const QRectF& target, const QSizeF& host);

double coachmarkArrowCentre(double width, double arrowPosition, double cornerRadius, double arrowWidth);

}  // namespace vantrel::app
