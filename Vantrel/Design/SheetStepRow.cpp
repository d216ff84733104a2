/*
 * Puts a painted number circle beside a wrapping text in one row. The circle is a private widget
 * that paints its own number, the text is a TokenLabel, and each setter changes just one of them.
 */
#include "Vantrel/Design/SheetStepRow.hpp"

#include <QHBoxLayout>
#include <QPainter>

#include "Vantrel/Design/DesignTokens.hpp"
#include "Vantrel/Design/Fonts.hpp"
#include "Vantrel/Design/SheetMetrics.hpp"
#include "Vantrel/Design/TokenLabel.hpp"

namespace vantrel::app {

namespace M = SheetMetrics::StepRow;

class SheetStepRow::IndexCircle : public QWidget {
public:
    IndexCircle(std::int64_t index, QWidget* parent) : QWidget(parent), text_(QString::number(index)) {
        // The side stays the same for each number, so the texts of stacked steps start at the same
        // x.
        setFixedSize(M::circleSide, M::circleSide);
        setFont(designFont(M::indexPoints, QFont::Bold, FontDesign::monospaced));
    }

    void setIndex(std::int64_t index) {
        text_ = QString::number(index);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const auto& palette = paletteFor(*this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(palette.chip.qcolor());
        painter.drawEllipse(QRectF(rect()));
        // The pen was off for the ellipse, so it has to be set again or the number would not be
        // drawn.
        painter.setPen(palette.textDim.qcolor());
        painter.drawText(QRectF(rect()), Qt::AlignCenter | Qt::TextSingleLine, text_);
    }

private:
    QString text_;
};

SheetStepRow::SheetStepRow(std::int64_t index, const QString& text, QWidget* parent)
    : QWidget(parent),
      circle_(new IndexCircle(index, this)),
      label_(new TokenLabel(text, designFont(M::textPoints), &DesignTokens::Palette::textDim, this)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(M::spacing);
    // Top alignment keeps the circle beside the first line when the text wraps.
    row->addWidget(circle_, 0, Qt::AlignTop);
    label_->setWordWrap(true);
    label_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    row->addWidget(label_, 1, Qt::AlignTop);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

// Defined here because the header only declares IndexCircle, and turning it into a QWidget* needs
// its full definition.
QWidget* SheetStepRow::indexCircle() const {
    return circle_;
}

void SheetStepRow::setIndex(std::int64_t index) {
    circle_->setIndex(index);
}

void SheetStepRow::setText(const QString& text) {
    label_->setText(text);
}

}  // namespace vantrel::app
