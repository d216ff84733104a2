/*
 * Draws one rounded rectangle from stored colour roles, opacities and an optional outline. The
 * setters change those fields and schedule a paint; paintEvent looks the roles up in the palette,
 * so no resolved colour is kept.
 */
#include "Vantrel/Design/RoundedPanel.hpp"

#include <QPainter>

namespace vantrel::app {

RoundedPanel::RoundedPanel(DesignTokens::ColorRole fill, double fillOpacity, std::optional<Outline> outline,
                           double radius, QWidget* parent)
    : QWidget(parent), fill_(fill), fillOpacity_(fillOpacity), outline_(outline), radius_(radius) {}

void RoundedPanel::setFill(DesignTokens::ColorRole fill, double opacity) {
    fill_ = fill;
    fillOpacity_ = opacity;
    update();
}

void RoundedPanel::setOutline(std::optional<Outline> outline) {
    outline_ = outline;
    update();
}

void RoundedPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const DesignTokens::Palette& palette = paletteFor(*this);
    const double inset = outline_ ? outline_->width / 2 : 0;
    const QRectF box = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    painter.setBrush((palette.*fill_).withOpacity(fillOpacity_).qcolor());
    if (outline_)
        painter.setPen(
            QPen((palette.*(outline_->role)).withOpacity(outline_->opacity).qcolor(), outline_->width));
    else
        painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(box, radius_, radius_);
}

}  // namespace vantrel::app
