/*
 * Paints one symbol as the whole button face and leaves clicks and the pressed state to
 * QAbstractButton. Each paint asks the colour source anew and passes an opacity for the pressed
 * state to paintSymbolAt.
 */
#include "Vantrel/Design/SymbolButton.hpp"

#include <QEvent>
#include <QPainter>

#include "Vantrel/Design/Symbols.hpp"

namespace vantrel::app {

SymbolButton::SymbolButton(const QString& symbol, double symbolSize, QSize box, ColorSource color,
                           QWidget* parent)
    : QAbstractButton(parent), symbol_(symbol), symbolSize_(symbolSize), box_(box), color_(std::move(color)) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setCursor(Qt::ArrowCursor);
}

void SymbolButton::setSymbol(const QString& symbol) {
    symbol_ = symbol;
    update();
}

bool SymbolButton::event(QEvent* event) {
    if (event->type() == QEvent::ToolTipChange) {
        // Qt sends this event after the new tooltip is stored, so toolTip() already returns it.
        setAccessibleName(toolTip());
    }
    return QAbstractButton::event(event);
}

void SymbolButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintSymbolAt(painter, symbol_, isDown() ? 0.6 : 1.0);
}

void SymbolButton::paintSymbolAt(QPainter& painter, const QString& symbol, double opacity) const {
    const QRectF box((width() - symbolSize_) / 2, (height() - symbolSize_) / 2, symbolSize_, symbolSize_);
    // A named variable, since the string_view below points into its bytes.
    const QByteArray name = symbol.toUtf8();
    painter.save();
    // The factors multiply: a held button paints at 0.6, a disabled one that is up at 0.45.
    painter.setOpacity(painter.opacity() * (isEnabled() ? opacity : opacity * 0.45));
    paintSymbol(painter, box, std::string_view(name.constData(), name.size()), color_(*this));
    painter.restore();
}

}  // namespace vantrel::app
