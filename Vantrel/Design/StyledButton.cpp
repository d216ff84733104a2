#include "Design/StyledButton.hpp"

#include <cmath>

#include <QEvent>
#include <QFontMetricsF>
#include <QGraphicsDropShadowEffect>
#include <QPainter>
#include <QPainterPath>

#include "Design/Fonts.hpp"

namespace vantrel::app {

StyledButton::StyledButton(const QString& text, std::shared_ptr<const ButtonStyle> style, QWidget* parent)
    : QAbstractButton(parent), style_(std::move(style)) {
    setText(text);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFocusPolicy(Qt::StrongFocus);
    updateShadow(currentLook());
}

void StyledButton::setButtonStyle(std::shared_ptr<const ButtonStyle> style) {
    style_ = std::move(style);
    updateGeometry();
    update();
}

void StyledButton::setControlSize(ControlSize size) {
    controlSize_ = size;
    updateGeometry();
    update();
}

ButtonEnvironment StyledButton::environment() const {
    return {isEnabled(), controlSize_, colorScheme(*this)};
}

ButtonLook StyledButton::currentLook() const {
    return style_->makeBody(environment(), isDown());
}

QSize StyledButton::sizeHint() const {
    const ButtonLook look = currentLook();
    const QFontMetricsF metrics(designFont(ButtonLook::fontPoints, look.weight));
    const QSizeF size = buttonSize(look, {metrics.horizontalAdvance(text()), metrics.height()});
    return {static_cast<int>(std::ceil(size.width())), static_cast<int>(std::ceil(size.height()))};
}

void StyledButton::paintEvent(QPaintEvent*) {
    const ButtonLook look = currentLook();
    updateShadow(look);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(look.opacity);
    const QRectF box(rect());
    QPainterPath shape;
    shape.addRoundedRect(box, ButtonLook::cornerRadius, ButtonLook::cornerRadius);
    painter.fillPath(shape, look.fill.qcolor());
    if (look.border) {
        // Inset by half the line so the whole line shows inside the button.
        const double inset = ButtonLook::borderWidth / 2;
        QPainterPath line;
        line.addRoundedRect(box.adjusted(inset, inset, -inset, -inset), ButtonLook::cornerRadius - inset,
                            ButtonLook::cornerRadius - inset);
        painter.setPen(QPen(look.border->qcolor(), ButtonLook::borderWidth));
        painter.drawPath(line);
    }
    painter.setFont(designFont(ButtonLook::fontPoints, look.weight));
    painter.setPen(look.label.qcolor());
    painter.drawText(box, Qt::AlignCenter | Qt::TextSingleLine, text());
}

void StyledButton::changeEvent(QEvent* event) {
    QAbstractButton::changeEvent(event);
    if (event->type() == QEvent::EnabledChange || event->type() == QEvent::PaletteChange) {
        update();
    }
}

void StyledButton::updateShadow(const ButtonLook& look) {
    if (!look.shadow) {
        if (shadow_ != nullptr) {
            setGraphicsEffect(nullptr);  // deletes the effect
            shadow_ = nullptr;
        }
        return;
    }
    if (shadow_ == nullptr) {
        shadow_ = new QGraphicsDropShadowEffect(this);
        setGraphicsEffect(shadow_);
    }
    // Setting equal values again would repaint for nothing.
    const QColor color = look.shadow->color.qcolor();
    if (shadow_->color() != color) {
        shadow_->setColor(color);
    }
    if (shadow_->blurRadius() != look.shadow->radius) {
        shadow_->setBlurRadius(look.shadow->radius);
    }
    if (shadow_->offset() != QPointF(look.shadow->x, look.shadow->y)) {
        shadow_->setOffset(look.shadow->x, look.shadow->y);
    }
}

}  // namespace vantrel::app
