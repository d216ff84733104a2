/*
 * Stacks a symbol, a title and a wrapping description between two equal stretches, which keep the
 * group vertically centred. Widgets added later go in just before the closing stretch, so that
 * stretch must remain the last item of the layout.
 */
#include "Vantrel/Design/UnavailableView.hpp"

#include <QVBoxLayout>

#include "Vantrel/Design/DesignTokens.hpp"
#include "Vantrel/Design/Fonts.hpp"
#include "Vantrel/Design/TokenLabel.hpp"

namespace vantrel::app {

UnavailableView::UnavailableView(const QString& symbol, const QString& title, const QString& description,
                                 QWidget* parent)
    : QWidget(parent),
      title_(new TokenLabel(title, designFont(17, QFont::DemiBold), &DesignTokens::Palette::text, this)),
      description_(
          new TokenLabel(description, designFont(calloutPoints), &DesignTokens::Palette::textDim, this)) {
    auto* layout = layout_ = new QVBoxLayout(this);
    layout->setSpacing(10);
    layout->addStretch(1);
    layout->addWidget(new SymbolView(symbol, 40, &DesignTokens::Palette::textFaint, this), 0,
                      Qt::AlignHCenter);
    title_->setAlignment(Qt::AlignHCenter);
    layout->addWidget(title_, 0, Qt::AlignHCenter);
    description_->setAlignment(Qt::AlignHCenter);
    // A paragraph: centred at its measure, as high as the width it gets needs, narrower on a narrow page.
    description_->setParagraph(true);
    // Caps the paragraph's size hint as well, and the centred layout uses that hint as the width
    // at which the height is reckoned.
    description_->setMaximumWidth(420);
    layout->addWidget(description_, 0, Qt::AlignHCenter);
    layout->addStretch(1);
}

void UnavailableView::addBelow(QWidget* widget) {
    widget->setParent(this);
    // The constructor leaves five items, so the first added widget goes in at index 4 and the next
    // at 5: they stand in the order of the calls.
    layout_->insertWidget(layout_->count() - 1, widget, 0, Qt::AlignHCenter);
}

QString UnavailableView::title() const {
    return title_->text();
}
QString UnavailableView::description() const {
    return description_->text();
}

}  // namespace vantrel::app
