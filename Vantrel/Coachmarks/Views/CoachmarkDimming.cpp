/*
 * Paints the dimmed layer with its hole, ring and card shadow from the target and placement last
 * given to showHole. Painting goes from back to front, and the soft edges are built from stacked
 * translucent strokes, with no graphics effect.
 */
#include "Vantrel/Coachmarks/Views/CoachmarkDimming.hpp"

#include <QPainter>
#include <QPainterPath>

#include "Vantrel/Coachmarks/Views/CoachmarkBubble.hpp"
#include "Vantrel/Design/DesignTokens.hpp"

namespace vantrel::app {

CoachmarkDimming::CoachmarkDimming(QWidget* parent) : QWidget(parent) {
    // Lets the user go on working in the content while the tour is up.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
}

void CoachmarkDimming::showHole(const QRectF& target, const CoachmarkPlacement& card) {
    target_ = target;
    card_ = card;
    QWidget::show();
    update();
}

QRectF CoachmarkDimming::hole() const {
    const double inset = CoachmarkMetrics::highlightInset;
    return target_.adjusted(-inset, -inset, inset, inset);
}

void CoachmarkDimming::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF hole = this->hole();

    QPainterPath dim;
    // Under the odd-even rule the hole, lying inside the outer rectangle, counts as outside and
    // stays unpainted.
    dim.setFillRule(Qt::OddEvenFill);
    dim.addRect(rect());
    dim.addRoundedRect(hole, CoachmarkMetrics::highlightCorner, CoachmarkMetrics::highlightCorner);
    painter.fillPath(dim, QColor(0, 0, 0, qRound(0.35 * 255)));

    // The card's shadow (black at 18 %, blur 14, 6 down), as widening strokes fading out.
    const QPainterPath bubble =
        coachmarkBubblePath(
            QRectF(card_.cardOrigin, QSizeF(CoachmarkMetrics::cardWidth, CoachmarkMetrics::cardHeight)),
            card_.side, card_.arrowPosition)
            .translated(0, 6);
    constexpr int shadowSteps = 7;
    for (int i = shadowSteps; i >= 1; --i) {
        // Each pass has alpha 7 of 255; where all seven overlap they add up to nearly 18 %, and
        // towards the edge fewer of them reach. The widest pen, 14, extends 7 points past the
        // outline.
        QColor shade(0, 0, 0, qRound(0.18 * 255 / shadowSteps));
        painter.setPen(QPen(shade, 2.0 * i, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(shade);
        painter.drawPath(bubble);
    }

    // The ring, with a glow of the accent at half opacity around it.
    const double corner = CoachmarkMetrics::highlightCorner + 2;
    QColor accent = paletteFor(*this).ship.qcolor();
    painter.setBrush(Qt::NoBrush);
    constexpr int glowSteps = 5;
    // Pen widths run from 22.5 down to 6.5, so the glow is densest next to the ring, which is
    // drawn last, on top.
    for (int i = glowSteps; i >= 1; --i) {
        QColor glow = accent;
        glow.setAlphaF(0.5f / glowSteps);
        painter.setPen(QPen(glow, 2.5 + 4.0 * i));
        painter.drawRoundedRect(hole, corner, corner);
    }
    painter.setPen(QPen(accent, 2.5));
    painter.drawRoundedRect(hole, corner, corner);
}

}  // namespace vantrel::app
