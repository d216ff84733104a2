#include "Design/SheetSectionLabel.hpp"

#include <QHBoxLayout>

#include "Design/Fonts.hpp"
#include "Design/SheetMetrics.hpp"
#include "Design/TokenLabel.hpp"

namespace vantrel::app {

namespace M = SheetMetrics::SectionLabel;

SheetSectionLabel::SheetSectionLabel(const QString& text, const std::optional<QString>& systemImage,
                                     QWidget* parent)
    : QWidget(parent), text_(text) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(M::spacing);
    if (systemImage) {
        symbol_ = new SymbolView(*systemImage, M::points, &DesignTokens::Palette::textFaint, this);
        row->addWidget(symbol_, 0, Qt::AlignVCenter);
    }
    QFont font = designFont(M::points, QFont::DemiBold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, M::tracking);
    label_ = new TokenLabel(text.toUpper(), font, &DesignTokens::Palette::textFaint, this);
    row->addWidget(label_, 0, Qt::AlignVCenter);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

}  // namespace vantrel::app
