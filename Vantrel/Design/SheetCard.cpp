/*
 * Stacks children in a vertical layout and paints a filled, outlined rounded rectangle behind
 * them. addContent decides each child's alignment as it is added; a child put straight into
 * contentLayout bypasses that choice.
 */
#include "Vantrel/Design/SheetCard.hpp"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "Vantrel/Design/DesignTokens.hpp"
#include "Vantrel/Design/SheetMetrics.hpp"

namespace vantrel::app {

namespace M = SheetMetrics::Card;

SheetCard::SheetCard(QWidget* parent) : QWidget(parent), layout_(new QVBoxLayout(this)) {
    layout_->setContentsMargins(M::padding, M::padding, M::padding, M::padding);
    layout_->setSpacing(M::spacing);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void SheetCard::addContent(QWidget* child) {
    // Fixed and Maximum policies lack GrowFlag, so such a child is aligned left at its own width;
    // Preferred and Expanding have it and fill the row. The policy is read once, so set it before
    // adding.
    const bool grows = (child->sizePolicy().horizontalPolicy() & QSizePolicy::GrowFlag) != 0;
    layout_->addWidget(child, 0, grows ? Qt::Alignment() : Qt::AlignLeft);
}

void SheetCard::paintEvent(QPaintEvent*) {
    const auto& palette = paletteFor(*this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The line is drawn whole inside the card, so no half of it falls outside the widget.
    const QRectF shape = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(shape, M::cornerRadius, M::cornerRadius);
    painter.fillPath(path, palette.panel.qcolor());
    painter.setPen(QPen(palette.border.qcolor(), SheetMetrics::hairline));
    painter.drawPath(path);
}

}  // namespace vantrel::app
