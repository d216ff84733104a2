/*
 * Paints a bordered, rounded panel and gives it a drop shadow through a graphics effect. Colours
 * for the panel are looked up at each paint, but the effect keeps its own copy, so applyShadow has
 * to run again when the palette changes.
 */
#include "Vantrel/Design/CardSurface.hpp"

#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QPainter>
#include <QPainterPath>

#include "Vantrel/Design/DesignTokens.hpp"

namespace vantrel::app {

CardSurface::CardSurface(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    shadow_ = new QGraphicsDropShadowEffect(this);
    setGraphicsEffect(shadow_);
    // Must follow the creation of the effect, which it dereferences.
    applyShadow();
}

void CardSurface::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        applyShadow();
}

void CardSurface::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const auto& colors = paletteFor(*this);
    QPainterPath path;
    // Half a pixel inwards centres the 1 wide border on pixels, so its straight edges stay sharp
    // and inside the widget.
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius, cornerRadius);
    painter.fillPath(path, colors.panel.qcolor());
    painter.setPen(QPen(colors.border.qcolor(), 1));
    painter.drawPath(path);
}

void CardSurface::applyShadow() {
    const auto& spec = paletteFor(*this).cardShadow;
    shadow_->setColor(spec.color.qcolor());
    shadow_->setBlurRadius(spec.radius);
    shadow_->setOffset(0, spec.y);
}

}  // namespace vantrel::app
