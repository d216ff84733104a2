/*
 * Draws a checkable button by hand, leaving click and toggle handling to QAbstractButton.
 * sizeHint() and paintEvent() share one font and the same horizontal offsets, so a change to the
 * symbol or padding must be made in both.
 */
#include "Vantrel/ASO/Views/CountryChip.hpp"

#include <QPainter>

#include "Vantrel/Design/DesignTokens.hpp"
#include "Vantrel/Design/Fonts.hpp"
#include "Vantrel/Design/Symbols.hpp"

namespace vantrel::app {

namespace {

QFont chipFont() {
    return designFont(10.5, QFont::DemiBold, FontDesign::monospaced);
}

}  // namespace

CountryChip::CountryChip(const std::string& code, QWidget* parent) : QAbstractButton(parent), code_(code) {
    setObjectName(QStringLiteral("chip-") + QString::fromStdString(code));
    setCheckable(true);
    setText(QString::fromStdString(code).toUpper());
    setCursor(Qt::PointingHandCursor);
}

QSize CountryChip::sizeHint() const {
    const int width = QFontMetrics(chipFont()).horizontalAdvance(text());
    // Left padding, symbol, gap, text and right padding, kept within 70 to 90. Text 14 wide gives
    // 45 and is raised to 70; text wider than 59 is held at 90.
    return {std::clamp(8 + 11 + 4 + width + 8, 70, 90), 22};
}

void CountryChip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const auto& colors = paletteFor(*this);
    const bool on = isChecked();
    // Inset by half a pixel so that the outline, centred on the edge, is not cut off by the
    // widget's bounds.
    const QRectF capsule = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const double radius = capsule.height() / 2;
    painter.setBrush(on ? colors.ship.withOpacity(0.18).qcolor() : colors.textDim.withOpacity(0.12).qcolor());
    painter.setPen(on ? QPen(colors.ship.qcolor(), 1) : QPen(colors.textDim.withOpacity(0.3).qcolor(), 0.5));
    painter.drawRoundedRect(capsule, radius, radius);
    const QColor content = on ? colors.ship.qcolor() : colors.text.qcolor();
    paintSymbol(painter, QRectF(8, (height() - 11) / 2.0, 11, 11), on ? "checkmark.circle.fill" : "circle",
                content);
    painter.setFont(chipFont());
    painter.setPen(content);
    // Text starts after padding, symbol and gap (8 + 11 + 4 = 23) and stops 4 short of the right
    // edge: in a chip 70 wide it runs from 23 to 66.
    painter.drawText(QRectF(23, 0, width() - 27, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
}

}  // namespace vantrel::app
