/*
 * Lays out a row of two optional widgets with a stretching spacer between, and paints the band
 * behind it. The spacer is added even when a side is missing, so actions alone still sit at the
 * right.
 */
#include "Vantrel/Design/SheetFooter.hpp"

#include <QHBoxLayout>
#include <QPainter>

#include "Vantrel/Design/DesignTokens.hpp"
#include "Vantrel/Design/SheetMetrics.hpp"

namespace vantrel::app {

namespace M = SheetMetrics::Footer;

SheetFooter::SheetFooter(QWidget* leading, QWidget* actions, QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(M::horizontalPadding, M::verticalPadding, M::horizontalPadding,
                            M::verticalPadding);
    row->setSpacing(M::spacing);
    if (leading != nullptr) {
        row->addWidget(leading, 0, Qt::AlignVCenter);
    }
    // A box layout puts its spacing on one side of a spacer only; the other side is added here.
    row->addSpacerItem(
        new QSpacerItem(M::minimumGap + M::spacing, 0, QSizePolicy::MinimumExpanding, QSizePolicy::Minimum));
    if (actions != nullptr) {
        row->addWidget(actions, 0, Qt::AlignVCenter);
    }
    // Fixed height keeps the band at its size hint when the sheet grows taller.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void SheetFooter::paintEvent(QPaintEvent*) {
    const auto& palette = paletteFor(*this);
    QPainter painter(this);
    painter.fillRect(rect(), palette.chip.withOpacity(M::backgroundOpacity).qcolor());
    // Drawn after the band, or the band's colour would tint it.
    painter.fillRect(QRectF(0, 0, width(), SheetMetrics::hairline), palette.border.qcolor());
}

}  // namespace vantrel::app
