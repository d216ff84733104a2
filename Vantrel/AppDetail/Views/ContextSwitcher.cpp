/*
 * Mirrors the view model's contexts in a combo box beside a symbol. refresh() pulls names,
 * selection and symbol from the model, while a user's choice goes the other way through
 * chooseContext(). Nothing here watches the model, so its owner has to call refresh() after a
 * change; the constructor does so once for the first state.
 */
#include "Vantrel/AppDetail/Views/ContextSwitcher.hpp"

#include <QComboBox>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

#include "Vantrel/AppDetail/AppDetailViewModel.hpp"
#include "Vantrel/Design/DesignTokens.hpp"
#include "Vantrel/Design/TokenLabel.hpp"

namespace vantrel::app {

namespace {

constexpr double cornerRadius = 7;

}  // namespace

ContextSwitcher::ContextSwitcher(AppDetailViewModel& model, QWidget* parent)
    : QWidget(parent), model_(model) {
    setObjectName(QStringLiteral("contextSwitcher"));
    setToolTip(
        QStringLiteral("Switch context — each (platform × Live/Next) is pulled into its own folder. Push "
                       "is only enabled for editable Next contexts."));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 3, 8, 3);
    layout->setSpacing(8);
    symbol_ = new SymbolView(QString(), 14, &DesignTokens::Palette::textDim, this);
    layout->addWidget(symbol_);
    picker_ = new QComboBox(this);
    picker_->setAccessibleName(QStringLiteral("Context"));
    picker_->setMinimumWidth(170);
    picker_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    layout->addWidget(picker_);
    // QComboBox emits activated for a user's choice, not for setCurrentIndex(), so filling the
    // list does not choose a context.
    connect(picker_, &QComboBox::activated, this, [this](int index) {
        if (!updating_)
            model_.chooseContext(index);
    });
    refresh();
}

void ContextSwitcher::refresh() {
    updating_ = true;
    const QStringList names = model_.contextNames();
    QStringList shown;
    for (int i = 0; i < picker_->count(); ++i)
        shown << picker_->itemText(i);
    // The items are rebuilt only when the names differ, since clear() drops the current index and
    // the whole list. The index is set again below in either case.
    if (shown != names) {
        picker_->clear();
        picker_->addItems(names);
    }
    picker_->setCurrentIndex(model_.currentContextIndex());
    updating_ = false;
    const auto symbol = model_.contextSymbol();
    symbol_->setVisible(symbol.has_value());
    symbol_->setSymbol(symbol.value_or(QString()));
    symbol_->setColorRole(model_.contextSymbolIsAccent() ? &DesignTokens::Palette::ship
                                                         : &DesignTokens::Palette::textDim);
}

QString ContextSwitcher::symbol() const {
    // isVisibleTo(this) gives the symbol's own state even while the switcher or its window is
    // still hidden, where isVisible() would be false.
    return symbol_->isVisibleTo(this) ? symbol_->symbol() : QString();
}

void ContextSwitcher::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const auto& colors = paletteFor(*this);
    // The 1-unit pen is centred on the path, so half a unit of inset keeps the border inside: on a
    // left edge at 0.5 it covers 0 to 1.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(box, cornerRadius, cornerRadius);
    painter.fillPath(path, colors.chip.qcolor());
    painter.setPen(QPen(colors.border.qcolor(), 1));
    painter.drawPath(path);
}

}  // namespace vantrel::app
