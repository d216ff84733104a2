/*
 * Paints a named symbol across a fixed square and resolves its colour role at each paint; the name
 * is kept as a bare pointer, so its characters must stay alive.
 */
#include "Vantrel/ASO/Views/ToneSymbol.hpp"

#include <QPainter>

#include "Vantrel/Design/Symbols.hpp"

namespace vantrel::app {

ToneSymbol::ToneSymbol(const char* name, DesignTokens::ColorRole role, int size, QWidget* parent)
    : QWidget(parent), name_(name), role_(role) {
    setFixedSize(size, size);
}

void ToneSymbol::set(const char* name, DesignTokens::ColorRole role) {
    name_ = name;
    role_ = role;
    update();
}

void ToneSymbol::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintSymbol(painter, QRectF(rect()), name_, (paletteFor(*this).*role_).qcolor());
}

}  // namespace vantrel::app
