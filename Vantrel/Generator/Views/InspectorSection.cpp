// Vantrel/Generator/Views/InspectorSection.cpp
#include "Vantrel/Generator/Views/InspectorSection.hpp"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "Vantrel/Design/DesignTokens.hpp"
#include "Vantrel/Generator/Views/GeneratorViewParts.hpp"

namespace vantrel::app {

// Builds a card as a titled column and paints its background by hand. The constructor puts the
// upper-cased title on top and leaves rows_ as an empty layout under it, which callers fill
// through rows(). paintEvent draws just the panel behind those child widgets, looking the palette
// up at each paint.
InspectorSection::InspectorSection(const QString& title, QWidget* parent) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(8);
    column->addWidget(GeneratorViewParts::sectionLabel(title.toUpper(), 0.8, this));
    rows_ = new QVBoxLayout;
    rows_->setSpacing(10);
    column->addLayout(rows_);
}

void InspectorSection::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const auto& tokens = paletteFor(*this);
    QPainterPath shape;
    // Half a pixel in on each side puts the 1-pixel outline inside the widget: a card 200 wide is
    // outlined from 0.5 to 199.5.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    painter.fillPath(shape, tokens.panel.qcolor());
    painter.setPen(QPen(tokens.border.withOpacity(0.5).qcolor(), 1));
    painter.drawPath(shape);
}

}  // namespace vantrel::app
