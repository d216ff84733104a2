/*
 * Shows one hint at a time: setHint() keeps a copy and pushes its texts and tint into labels made
 * once by the constructor, and paintEvent() draws the chip behind them. Until the first setHint()
 * the texts are empty and the info colour is in place.
 */
#include "Vantrel/Release/Views/SidebarHintCard.hpp"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "Vantrel/Design/Fonts.hpp"
#include "Vantrel/Design/TokenLabel.hpp"

namespace vantrel::app {

DesignTokens::ColorRole SidebarHintCard::tintRole(SidebarHint::Tint tint) {
    switch (tint) {
        case SidebarHint::Tint::accent:
            return &DesignTokens::Palette::ship;
        case SidebarHint::Tint::success:
            return &DesignTokens::Palette::success;
        case SidebarHint::Tint::warning:
            return &DesignTokens::Palette::warning;
        case SidebarHint::Tint::info:
            return &DesignTokens::Palette::info;
    }
    // A value outside the enumerators falls back to the info colour.
    return &DesignTokens::Palette::info;
}

SidebarHintCard::SidebarHintCard(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("sidebarHint"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 10, 12, 10);
    column->setSpacing(4);
    auto* head = new QHBoxLayout;
    head->setSpacing(6);
    symbol_ = new SymbolView(QString(), 13, &DesignTokens::Palette::info, this);
    head->addWidget(symbol_, 0, Qt::AlignVCenter);
    title_ = new TokenLabel(QString(), designFont(12, QFont::DemiBold), &DesignTokens::Palette::info, this);
    title_->setObjectName(QStringLiteral("sidebarHintTitle"));
    title_->setElideMode(Qt::ElideRight);
    head->addWidget(title_, 1);
    column->addLayout(head);
    body_ = new TokenLabel(QString(), designFont(11.5), &DesignTokens::Palette::textDim, this);
    body_->setObjectName(QStringLiteral("sidebarHintBody"));
    body_->setMaximumLines(3);
    column->addWidget(body_);
}

void SidebarHintCard::setHint(const SidebarHint& hint) {
    hint_ = hint;
    // One role colours both symbol and title: a warning tint gives both the palette's warning
    // colour, while the body keeps its dim text colour.
    const DesignTokens::ColorRole role = tintRole(hint.tint);
    symbol_->setSymbol(QString::fromStdString(hint.icon));
    symbol_->setColorRole(role);
    title_->setText(QString::fromStdString(hint.title));
    title_->setColorRole(role);
    body_->setText(QString::fromStdString(hint.body));
    // The body may now need a different number of lines, so the parent layout has to ask for the
    // size again.
    updateGeometry();
}

void SidebarHintCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const auto& palette = paletteFor(*this);
    QPainterPath path;
    // The one-unit pen is centred on the path, half on each side. Moving the path in by 0.5 keeps
    // the whole stroke inside: at a width of 200 the path runs from 0.5 to 199.5 and the stroke
    // from 0 to 200.
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    painter.fillPath(path, palette.panel.qcolor());
    painter.setPen(QPen(palette.border.qcolor(), 1));
    painter.drawPath(path);
}

}  // namespace vantrel::app
