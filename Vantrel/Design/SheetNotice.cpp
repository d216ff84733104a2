/*
 * Shows a symbol beside wrapped text on a rounded, tinted background, with the kind choosing
 * symbol, symbol colour and background through three mapping functions. A symbol name given by the
 * caller replaces only the kind's symbol, not its colours. kind_ and systemImage_ are the state:
 * applySymbol copies what follows from them to the symbol view, while paintEvent reads kind_
 * directly.
 */
#include "Vantrel/Design/SheetNotice.hpp"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

#include "Vantrel/Design/Fonts.hpp"
#include "Vantrel/Design/SheetMetrics.hpp"
#include "Vantrel/Design/TokenLabel.hpp"

namespace vantrel::app {

namespace M = SheetMetrics::Notice;
using DesignTokens::Palette;

// Success leaves the switch and takes the last return, so each path yields a name; the two
// functions below work the same way.
QString SheetNotice::defaultSymbol(Kind kind) {
    switch (kind) {
        case Kind::info:
            return QStringLiteral("info.circle");
        case Kind::warning:
            return QStringLiteral("exclamationmark.triangle.fill");
        case Kind::danger:
            return QStringLiteral("xmark.octagon.fill");
        case Kind::success:
            break;
    }
    return QStringLiteral("checkmark.circle.fill");
}

DesignTokens::ColorRole SheetNotice::symbolColorRole(Kind kind) {
    switch (kind) {
        case Kind::info:
            return &Palette::info;
        case Kind::warning:
            return &Palette::warning;
        case Kind::danger:
            return &Palette::danger;
        case Kind::success:
            break;
    }
    return &Palette::success;
}

DesignTokens::ColorRole SheetNotice::backgroundRole(Kind kind) {
    switch (kind) {
        case Kind::info:
            return &Palette::infoSoft;
        case Kind::warning:
            return &Palette::warningSoft;
        case Kind::danger:
            return &Palette::dangerSoft;
        case Kind::success:
            break;
    }
    return &Palette::successSoft;
}

SheetNotice::SheetNotice(Kind kind, const QString& text, const std::optional<QString>& systemImage,
                         QWidget* parent)
    : QWidget(parent),
      kind_(kind),
      systemImage_(systemImage),
      symbol_(new SymbolView(systemImage.value_or(defaultSymbol(kind)), M::symbolPoints,
                             symbolColorRole(kind), this)),
      label_(new TokenLabel(text, designFont(M::textPoints), &Palette::text, this)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(M::padding, M::padding, M::padding, M::padding);
    row->setSpacing(M::spacing);
    symbol_->setContentsMargins(0, M::symbolTopPadding, 0, 0);
    // Aligned to the top so the symbol stays by the first line when the text wraps to several.
    row->addWidget(symbol_, 0, Qt::AlignTop);
    label_->setWordWrap(true);
    label_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The text takes the rest of the row; what it does not fill stays empty on its right.
    row->addWidget(label_, 1, Qt::AlignTop);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void SheetNotice::setKind(Kind kind) {
    if (kind == kind_) {
        return;
    }
    // Must be stored before applySymbol, which reads kind_ and takes no argument.
    kind_ = kind;
    applySymbol();
    // applySymbol touches only the symbol view; the background is this widget's own and needs its
    // own repaint.
    update();
}

void SheetNotice::setText(const QString& text) {
    label_->setText(text);
}

void SheetNotice::setSystemImage(const std::optional<QString>& systemImage) {
    // With no name the kind's symbol returns: a warning goes back to
    // exclamationmark.triangle.fill. The background depends on the kind alone, so no update() is
    // needed here.
    systemImage_ = systemImage;
    applySymbol();
}

void SheetNotice::applySymbol() {
    symbol_->setSymbol(systemImage_.value_or(defaultSymbol(kind_)));
    symbol_->setColorRole(symbolColorRole(kind_));
}

void SheetNotice::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), M::cornerRadius, M::cornerRadius);
    painter.fillPath(shape, (paletteFor(*this).*backgroundRole(kind_)).qcolor());
}

}  // namespace vantrel::app
