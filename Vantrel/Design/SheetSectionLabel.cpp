/*
 * Lays a symbol and an upper-cased text side by side in a row, both in the same faint palette
 * role. Both children exist from construction on, so the setters only change them and never
 * rebuild the row.
 */
#include "Vantrel/Design/SheetSectionLabel.hpp"

#include <QHBoxLayout>

#include "Vantrel/Design/Fonts.hpp"
#include "Vantrel/Design/SheetMetrics.hpp"
#include "Vantrel/Design/TokenLabel.hpp"

namespace vantrel::app {

namespace M = SheetMetrics::SectionLabel;

SheetSectionLabel::SheetSectionLabel(const QString& text, const std::optional<QString>& systemImage,
                                     QWidget* parent)
    : QWidget(parent),
      text_(text),
      symbol_(new SymbolView(systemImage.value_or(QString()), M::points, &DesignTokens::Palette::textFaint,
                             this)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(M::spacing);
    row->addWidget(symbol_, 0, Qt::AlignVCenter);
    // A hidden widget takes no width and no spacing in the row, so the text then starts at the
    // left edge.
    symbol_->setHidden(!systemImage);
    QFont font = designFont(M::points, QFont::DemiBold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, M::tracking);
    label_ = new TokenLabel(text.toUpper(), font, &DesignTokens::Palette::textFaint, this);
    row->addWidget(label_, 0, Qt::AlignVCenter);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void SheetSectionLabel::setText(const QString& text) {
    // The given spelling is kept, because it cannot be recovered from the upper-cased label.
    text_ = text;
    label_->setText(text.toUpper());
}

void SheetSectionLabel::setSystemImage(const std::optional<QString>& systemImage) {
    symbol_->setSymbol(systemImage.value_or(QString()));
    symbol_->setHidden(!systemImage);
}

}  // namespace vantrel::app
