/*
 * Paints a decorative picture of three overlapping app cards on a tinted, rounded panel of fixed
 * size. paintEvent describes the cards as data and moves, turns and scales the painter for each
 * one, and paintCard then draws in coordinates centred on the card. The contents are fixed sample
 * values; only the neutral colours come from the widget's palette.
 */
#include "Vantrel/Onboarding/Views/WorkspaceVisual.hpp"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include "Vantrel/Design/DesignTokens.hpp"
#include "Vantrel/Design/Fonts.hpp"
#include "Vantrel/Design/Symbols.hpp"

namespace vantrel::app {

namespace {

// progress is the filled share of the bar, from 0 to 1, rotation is in degrees, and offset is from
// the panel's centre before paintEvent multiplies it by 0.6. front adds the glow and the green
// pill.
struct Card {
    QColor from;
    QColor to;
    double progress;
    double scale;
    double rotation;
    QPointF offset;
    double opacity;
    QColor dot;
    bool front;
};

// Reads hex as 0xRRGGBB: 0x3A6FD8 gives red 58, green 111 and blue 216.
QColor rgb(int hex, double alpha) {
    QColor color((hex >> 16) & 0xFF, (hex >> 8) & 0xFF, hex & 0xFF);
    color.setAlphaF(static_cast<float>(alpha));
    return color;
}

QColor accent(double alpha = 1) {
    QColor color = QColor::fromRgbF(0.36f, 0.28f, 0.95f);
    color.setAlphaF(static_cast<float>(alpha));
    return color;
}

// The width is padding 6, symbol 8, gap 3, the measured text and padding 6, so the text starts at
// 6 + 8 + 3 = 17.
void chip(QPainter& painter, QPointF at, const QString& symbol, const QString& text,
          const QColor& secondary) {
    const QFont font = designFont(9, QFont::DemiBold, FontDesign::monospaced);
    const double width = 6 + 8 + 3 + QFontMetricsF(font).horizontalAdvance(text) + 6;
    const QRectF box(at, QSizeF(width, 16));
    QColor fill = secondary;
    fill.setAlphaF(0.10f);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(box, 8, 8);
    paintSymbol(painter, QRectF(box.left() + 6, box.top() + 4, 8, 8), symbol.toStdString(), secondary);
    painter.setFont(font);
    painter.setPen(secondary);
    painter.drawText(QRectF(box.left() + 17, box.top(), width - 17, 16), Qt::AlignVCenter, text);
}

void paintCard(QPainter& painter, const Card& card, const QPalette& qt) {
    const QColor primary = qt.color(QPalette::WindowText);
    QColor secondary = primary;
    secondary.setAlphaF(0.6f);
    // Centred on the origin, so the caller's rotation and scale turn and shrink the card about its
    // own middle.
    const QRectF box(-110, -65, 220, 130);
    painter.save();
    painter.setOpacity(card.opacity);
    QPainterPath shape;
    shape.addRoundedRect(box, 16, 16);
    if (card.front) {
        // Builds a soft glow from six faint shapes that reach 12 down to 2 beyond the card, so the
        // colour adds up towards the middle. Moved down by 10, the largest shows 22 below the card
        // but only 2 above it.
        for (int i = 6; i > 0; --i) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(accent(0.35 / 8));
            painter.drawRoundedRect(box.translated(0, 10).adjusted(-i * 2, -i * 2, i * 2, i * 2), 16 + i * 2,
                                    16 + i * 2);
        }
    }
    painter.fillPath(shape, qt.color(QPalette::Base));
    QColor outline = primary;
    outline.setAlphaF(card.front ? 0.10f : 0.08f);
    painter.setPen(QPen(outline, 1));
    painter.drawPath(shape);

    const QRectF icon(box.left() + 14, box.top() + 14, 44, 44);
    QLinearGradient iconFill(icon.topLeft(), icon.bottomRight());
    iconFill.setColorAt(0, card.from);
    iconFill.setColorAt(1, card.to);
    painter.setPen(Qt::NoPen);
    painter.setBrush(iconFill);
    painter.drawRoundedRect(icon, 12, 12);
    paintSymbol(painter, icon.adjusted(11, 11, -11, -11), "app.fill", QColor(255, 255, 255, 217));
    QColor line = primary;
    line.setAlphaF(0.85f);
    painter.setBrush(line);
    painter.drawRoundedRect(QRectF(icon.right() + 10, icon.top() + 14, 110, 8), 3, 3);
    QColor faint = secondary;
    // setAlphaF replaces the 0.6 alpha that secondary carries, so that factor is multiplied in
    // again: 0.55 × 0.6 = 0.33.
    faint.setAlphaF(0.55f * 0.6f);
    painter.setBrush(faint);
    painter.drawRoundedRect(QRectF(icon.right() + 10, icon.top() + 26, 78, 5), 2, 2);
    painter.setBrush(card.dot);
    painter.setPen(QPen(QColor(255, 255, 255, 153), 1));
    painter.drawEllipse(QRectF(box.right() - 14 - 9, icon.top() + 2, 9, 9));

    const QRectF track(box.left() + 14, icon.bottom() + 10, 188, 6);
    QColor trackColor = secondary;
    trackColor.setAlphaF(0.18f * 0.6f);
    painter.setPen(Qt::NoPen);
    painter.setBrush(trackColor);
    painter.drawRoundedRect(track, 3, 3);
    // The gradient spans the whole track, not the filled part, so a bar at 0.45 stops before it
    // reaches the end colour.
    QLinearGradient bar(track.topLeft(), track.topRight());
    bar.setColorAt(0, card.from);
    bar.setColorAt(1, card.to);
    painter.setBrush(bar);
    painter.drawRoundedRect(QRectF(track.topLeft(), QSizeF(track.width() * card.progress, 6)), 3, 3);

    const double chipsTop = track.bottom() + 10;
    chip(painter, QPointF(box.left() + 14, chipsTop), QStringLiteral("number"), QStringLiteral("v2.4"),
         secondary);
    chip(painter, QPointF(box.left() + 72, chipsTop), QStringLiteral("star.fill"), QStringLiteral("4.8"),
         secondary);
    if (card.front) {
        QFont font = designFont(9, QFont::Black, FontDesign::monospaced);
        font.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
        const QString text = QStringLiteral("READY TO SHIP");
        const double width = 8 + 9 + 4 + QFontMetricsF(font).horizontalAdvance(text) + 8;
        // Placed from the right edge, so a wider text makes the pill grow to the left and the
        // margin of 14 stays.
        const QRectF pill(box.right() - 14 - width, chipsTop - 1, width, 18);
        painter.setBrush(rgb(0x2E9B5F, 1));
        painter.drawRoundedRect(pill, 9, 9);
        paintSymbol(painter, QRectF(pill.left() + 8, pill.top() + 4.5, 9, 9), "paperplane.fill", Qt::white);
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(QRectF(pill.left() + 21, pill.top(), width - 21, 18), Qt::AlignVCenter, text);
    }
    painter.restore();
}

}  // namespace

WorkspaceVisual::WorkspaceVisual(QWidget* parent) : QWidget(parent) {
    setFixedSize(280, 320);
}

void WorkspaceVisual::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath panel;
    // The half-pixel inset centres the 1-wide outline within the edge pixels, so none of it is cut
    // off.
    panel.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 22, 22);
    QLinearGradient tint(0, 0, 0, height());
    tint.setColorAt(0, accent(0.12));
    tint.setColorAt(1, accent(0.04));
    painter.fillPath(panel, tint);
    painter.setPen(QPen(accent(0.18), 1));
    painter.drawPath(panel);

    // Painted in this order, so the front card must come last to lie on top.
    const Card cards[] = {
        {rgb(0x3A6FD8, 0.85),
         rgb(0x6E9BEC, 0.70),
         0.45,
         0.85,
         -8,
         {-52, 40},
         0.85,
         rgb(0xD08A1A, 0.9),
         false},
        {rgb(0xE8601C, 0.85), rgb(0xF0743A, 0.70), 0.70, 0.92, 7, {56, 18}, 0.95, rgb(0xD08A1A, 0.9), false},
        {accent(), accent(), 1.0, 1.0, 0, {0, 0}, 1.0, rgb(0x2E9B5F, 1), true},
    };
    for (const auto& card : cards) {
        painter.save();
        // The move comes first, so rotation and scale leave the offset alone. The first card's
        // (-52, 40) becomes (-31.2, 24), which puts its centre at (108.8, 184), and its width is
        // 220 × 0.85 × 0.95, about 178.
        painter.translate(QPointF(width() / 2.0, height() / 2.0) + card.offset * 0.6);
        painter.rotate(card.rotation);
        painter.scale(card.scale * 0.95, card.scale * 0.95);
        paintCard(painter, card, palette());
        painter.restore();
    }
}

}  // namespace vantrel::app
