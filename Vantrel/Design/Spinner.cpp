// Vantrel/Design/Spinner.cpp
#include "Vantrel/Design/Spinner.hpp"

#include <cmath>

#include <QPainter>
#include <QVariantAnimation>

namespace vantrel::app {

namespace {
constexpr int spokes = 12;
}

Spinner::Spinner(int size, DesignTokens::ColorRole role, QWidget* parent)
    : QWidget(parent), size_(size), role_(role), turn_(new QVariantAnimation(this)) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    turn_->setStartValue(0.0);
    turn_->setEndValue(1.0);
    turn_->setDuration(1000);
    // -1 repeats the one-second turn until stop() is called.
    turn_->setLoopCount(-1);
    connect(turn_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        phase_ = value.toDouble();
        update();
    });
}

bool Spinner::isSpinning() const {
    return turn_->state() == QAbstractAnimation::Running;
}

void Spinner::setPhase(double phase) {
    // Keeps a later show event from restarting the animation. It is never cleared, so the spinner
    // stays at the phase set here.
    frozen_ = true;
    turn_->stop();
    phase_ = phase;
    update();
}

void Spinner::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!frozen_)
        turn_->start();
}

void Spinner::hideEvent(QHideEvent* event) {
    turn_->stop();
    QWidget::hideEvent(event);
}

void Spinner::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor base = (paletteFor(*this).*role_).qcolor();
    const double side = std::min(width(), height());
    painter.translate(width() / 2.0, height() / 2.0);
    // The modulo covers phase 1.0, where 12 % 12 gives 0; phase 0.5 gives spoke 6.
    const int lead = static_cast<int>(std::floor(phase_ * spokes)) % spokes;
    QPen pen;
    pen.setCapStyle(Qt::RoundCap);
    pen.setWidthF(std::max(1.5, side / 9));
    for (int i = 0; i < spokes; ++i) {
        // Steps behind the lead; adding spokes keeps the value from going negative. With lead 6,
        // spoke 6 gives 0 and full alpha, spoke 5 gives 1, and spoke 7 gives (6 - 7 + 12) % 12 =
        // 11, the faintest at a quarter of the alpha.
        const int behind = (lead - i + spokes) % spokes;
        QColor color = base;
        color.setAlphaF(base.alphaF() * (1.0 - 0.75 * behind / (spokes - 1.0)));
        pen.setColor(color);
        painter.setPen(pen);
        painter.save();
        painter.rotate(360.0 * i / spokes);
        // Negative y points up, so spoke 0 stands at twelve o'clock and the others follow
        // clockwise.
        painter.drawLine(QPointF(0, -side * 0.22), QPointF(0, -side * 0.42));
        painter.restore();
    }
}

}  // namespace vantrel::app
