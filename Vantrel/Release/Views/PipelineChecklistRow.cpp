/*
 * Builds one checklist row from a pipeline item: a hand-painted badge on the left and two stacked
 * labels on the right. The item is read once in the constructor, so a changed item needs a new
 * row; only the colours are looked up again at each paint.
 */
#include "Vantrel/Release/Views/PipelineChecklistRow.hpp"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "Vantrel/Design/Fonts.hpp"
#include "Vantrel/Design/Symbols.hpp"
#include "Vantrel/Design/TokenLabel.hpp"

namespace vantrel::app {

namespace {

using Mark = ReleasePipeline::Item::Mark;

// Paints the state mark. Done and blocked are filled squares with a white symbol, the other states
// are outlines that differ in colour, dot or dashes.
class MarkBadge final : public QWidget {
public:
    MarkBadge(Mark mark, QWidget* parent) : QWidget(parent), mark_(mark) {
        setObjectName(QStringLiteral("checklistMark"));
        setFixedSize(16, 17);  // one point below the row's top
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const auto& palette = paletteFor(*this);
        // Starts at y = 1, which together with the height of 17 leaves a full 16 by 16 square
        // below the empty top line.
        const QRectF box(0, 1, 16, 16);
        QPainterPath shape;
        // Inset by half of the 1.5 pen, so the stroke stays inside the square and is not clipped
        // at the widget's edge.
        shape.addRoundedRect(box.adjusted(0.75, 0.75, -0.75, -0.75), 4, 4);
        switch (mark_) {
            case Mark::ok:
            case Mark::blocked: {
                // A fill has no stroke to make room for, so it uses the whole box.
                QPainterPath filled;
                filled.addRoundedRect(box, 4, 4);
                painter.fillPath(filled, (mark_ == Mark::ok ? palette.success : palette.danger).qcolor());
                paintSymbol(painter, box.adjusted(4, 4, -4, -4), mark_ == Mark::ok ? "checkmark" : "xmark",
                            Qt::white);
                break;
            }
            case Mark::now:
                painter.setPen(QPen(palette.warning.qcolor(), 1.5));
                painter.drawPath(shape);
                painter.setPen(Qt::NoPen);
                painter.setBrush(palette.warning.qcolor());
                // The dot spans 5 to 11 across and 6 to 12 down, centred on (8, 9), the middle of
                // the box.
                painter.drawEllipse(QRectF(5, 6, 6, 6));
                break;
            case Mark::todo:
                painter.setPen(QPen(palette.borderStrong.qcolor(), 1.5));
                painter.drawPath(shape);
                break;
            case Mark::unknown: {
                QPen dashed(palette.borderStrong.qcolor(), 1.5);
                dashed.setDashPattern({2 / 1.5, 2 / 1.5});  // 2 on, 2 off, in pen widths
                painter.setPen(dashed);
                painter.drawPath(shape);
                break;
            }
        }
    }

private:
    Mark mark_;
};

}  // namespace

PipelineChecklistRow::PipelineChecklistRow(const ReleasePipeline::Item& item, QWidget* parent)
    : QWidget(parent), mark_(item.mark) {
    setObjectName(QString::fromStdString("checklist-" + item.id()));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(18, 7, 18, 7);
    row->setSpacing(10);
    badge_ = new MarkBadge(item.mark, this);
    // Top alignment keeps the badge beside the title when the detail wraps to several lines.
    row->addWidget(badge_, 0, Qt::AlignTop);

    auto* texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(1);
    title_ = new TokenLabel(QString::fromStdString(item.title), designFont(12.5, QFont::Medium),
                            &DesignTokens::Palette::text, this);
    detail_ = new TokenLabel(QString::fromStdString(item.detail), designFont(11.5),
                             &DesignTokens::Palette::textDim, this);
    detail_->setWordWrap(true);
    texts->addWidget(title_);
    texts->addWidget(detail_);
    // The stretch gives the texts all remaining width, which the wrapping detail needs.
    row->addLayout(texts, 1);
}

// Leaves out the empty top line of the 16 by 17 widget, giving the 16 by 16 square that is
// painted.
QRect PipelineChecklistRow::badgeRect() const {
    return badge_->geometry().adjusted(0, 1, 0, 0);
}

}  // namespace vantrel::app
