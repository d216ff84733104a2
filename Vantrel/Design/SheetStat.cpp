/*
 * Stacks a value over its label in a column, with the value's colour chosen from the tone through
 * statValueRole. Both the constructor and setTone go through that function, so a tone looks the
 * same whether given at the start or later.
 */
#include "Vantrel/Design/SheetStat.hpp"

#include <QVBoxLayout>

#include "Vantrel/Design/Fonts.hpp"
#include "Vantrel/Design/SheetMetrics.hpp"
#include "Vantrel/Design/TokenLabel.hpp"

namespace vantrel::app {

namespace M = SheetMetrics::Stat;

SheetStat::SheetStat(const QString& label, const QString& value, StateTone tone, QWidget* parent)
    : QWidget(parent),
      tone_(tone),
      // Qt 6.4 cannot ask a font for tabular digits; the application's fonts draw digits of one width.
      value_(new TokenLabel(value, designFont(M::valuePoints, QFont::DemiBold), statValueRole(tone), this)),
      label_(new TokenLabel(label, designFont(M::labelPoints), &DesignTokens::Palette::textDim, this)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(M::spacing);
    column->addWidget(value_, 0, Qt::AlignLeft);
    column->addWidget(label_, 0, Qt::AlignLeft);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void SheetStat::setLabel(const QString& label) {
    label_->setText(label);
}

void SheetStat::setValue(const QString& value) {
    value_->setText(value);
}

void SheetStat::setTone(StateTone tone) {
    tone_ = tone;
    // The label keeps its textDim colour in each tone; only the value is recoloured.
    value_->setColorRole(statValueRole(tone));
}

}  // namespace vantrel::app
