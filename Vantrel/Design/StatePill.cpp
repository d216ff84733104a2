/*
 * Paints two small tone markers: a capsule with text and a round dot. Each keeps its tone and
 * turns it into palette colours only while painting, through toneColorRole and, for the capsule,
 * toneBackgroundRole. The capsule's size comes from its text and font through statePillSize,
 * whereas the dot's comes from the diameter given at construction.
 */
#include "Vantrel/Design/StatePill.hpp"

#include <cmath>

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include "Vantrel/Design/Fonts.hpp"

namespace vantrel::app {

// Padding is added on both sides: a text of 40 x 13 gives 40 + 16 by 13 + 4, so 56 x 17.
QSizeF statePillSize(QSizeF textSize) {
    return {textSize.width() + 2 * PillMetrics::horizontalPadding,
            textSize.height() + 2 * PillMetrics::verticalPadding};
}

StatePill::StatePill(const QString& text, StateTone tone, QWidget* parent)
    : QWidget(parent), text_(text), tone_(tone) {
    setFont(designFont(PillMetrics::fontPoints, QFont::DemiBold));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(text);
}

void StatePill::setText(const QString& text) {
    text_ = text;
    setAccessibleName(text);
    // The fixed size policy ties the width to sizeHint, so the layout must ask for it again when
    // the text changes.
    updateGeometry();
    update();
}

void StatePill::setTone(StateTone tone) {
    tone_ = tone;
    update();
}

QSize StatePill::sizeHint() const {
    const QFontMetricsF metrics(font());
    const QSizeF size = statePillSize({metrics.horizontalAdvance(text_), metrics.height()});
    // Rounded up, because rounding down could cut off the last fraction of a point.
    return {static_cast<int>(std::ceil(size.width())), static_cast<int>(std::ceil(size.height()))};
}

void StatePill::paintEvent(QPaintEvent*) {
    const auto& palette = paletteFor(*this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box(rect());
    QPainterPath capsule;
    capsule.addRoundedRect(box, box.height() / 2, box.height() / 2);
    painter.fillPath(capsule, (palette.*toneBackgroundRole(tone_)).qcolor());
    painter.setPen((palette.*toneColorRole(tone_)).qcolor());
    painter.drawText(box, Qt::AlignCenter | Qt::TextSingleLine, text_);
}

StateDot::StateDot(StateTone tone, double size, QWidget* parent) : QWidget(parent), tone_(tone), size_(size) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(stateToneName(tone));
}

void StateDot::setTone(StateTone tone) {
    tone_ = tone;
    setAccessibleName(stateToneName(tone));
    update();
}

QSize StateDot::sizeHint() const {
    // A diameter of 7.5 gets a box of 8, and paintEvent still draws 7.5.
    const int side = static_cast<int>(std::ceil(size_));
    return {side, side};
}

void StateDot::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush((paletteFor(*this).*toneColorRole(tone_)).qcolor());
    const QPointF centre = QRectF(rect()).center();
    painter.drawEllipse(centre, size_ / 2, size_ / 2);
}

}  // namespace vantrel::app
