// Vantrel/Metadata/Views/MatrixLoadingPlaceholder.cpp
#include "Vantrel/Metadata/Views/MatrixLoadingPlaceholder.hpp"

#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include "Vantrel/Design/DesignTokens.hpp"
#include "Vantrel/Design/Fonts.hpp"
#include "Vantrel/Design/Spinner.hpp"
#include "Vantrel/Design/TokenLabel.hpp"
#include "Vantrel/Metadata/MatrixGeometry.hpp"
#include "Vantrel/Metadata/Views/MetadataMatrixView.hpp"

namespace vantrel::app {

namespace {

using MatrixGeometry::leftColumnWidth;
using MatrixGeometry::rowSpacing;
using MatrixGeometry::skeletonCellWidth;
using MatrixGeometry::skeletonColumns;

constexpr double cardWidth = leftColumnWidth + skeletonColumns * skeletonCellWidth + (skeletonColumns - 1);

// Has to add up the same figures as paintEvent's walk down the rows: a gap between neighbours but
// none after the last, so six rows have five gaps. A mismatch would cut off the last card or leave
// blank space.
double rowsHeight() {
    double height = 8;  // 4 above, 4 below
    for (FieldType field : kAllFieldTypes)
        height += MatrixGeometry::rowHeight(field);
    return height + rowSpacing * (kAllFieldTypes.size() - 1);
}

}  // namespace

MatrixSkeleton::MatrixSkeleton(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("matrixSkeleton"));
    // The rows are painted at set heights, so the height stays at the size hint and only the width
    // may grow; the cards keep cardWidth regardless.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// The 8 added to the width is the 4-pixel margin on either side of the card. The minimum size is
// the same, so a narrow window gets a scroll bar instead of squeezed cards.
QSize MatrixSkeleton::sizeHint() const {
    return {static_cast<int>(cardWidth) + 8, static_cast<int>(rowsHeight())};
}

void MatrixSkeleton::setPhase(double phase) {
    phase_ = phase;
    update();
}

// The content lines start at y = 12, 29, 50 and 71, so the last one in a tall row ends at 84,
// while the footer bar starts at h - 17. Nothing checks these against the height: a tall row under
// 101 pixels would have them overlap.
std::vector<QRectF> MatrixSkeleton::rowBars(int rowHeight, bool tall) {
    std::vector<QRectF> bars;
    const double h = rowHeight;
    // label column: 70×14, 50×10, then 56×9 at the bottom
    bars.emplace_back(18, 12, 70, 14);
    bars.emplace_back(18, 12 + 14 + 6, 50, 10);
    bars.emplace_back(18, h - 12 - 9, 56, 9);
    for (int i = 0; i < skeletonColumns; ++i) {
        // The step is one pixel more than the cell, for the separator that cardWidth also counts;
        // 14 is the inset on both sides, hence the 28 below.
        const double left = leftColumnWidth + i * (skeletonCellWidth + 1) + 14;
        const double full = skeletonCellWidth - 28;
        double y = 12;
        bars.emplace_back(left, y, 40, 9);
        y += 9 + 8;
        bars.emplace_back(left, y, full, 13);
        y += 13 + 8;
        if (tall) {
            bars.emplace_back(left, y, full, 13);
            y += 13 + 8;
            bars.emplace_back(left, y, 160, 13);
        }
        bars.emplace_back(left, h - 12 - 5, full, 5);
    }
    return bars;
}

void MatrixSkeleton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const auto& palette = paletteFor(*this);
    const QColor chip = palette.chip.qcolor();
    const QColor shine = palette.border.withOpacity(0.7).qcolor();
    double top = 4;
    for (FieldType field : kAllFieldTypes) {
        const int height = MatrixGeometry::rowHeight(field);
        const QRectF card(4, top, cardWidth, height);
        // the card, as a grid row's
        paintCardShadow(painter, card, palette.cardShadow);
        QPainterPath shape;
        shape.addRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
        painter.fillPath(shape, palette.panel.qcolor());
        painter.save();
        painter.setClipPath(shape);
        painter.fillRect(QRectF(card.left(), card.top(), leftColumnWidth, height), chip);
        for (int i = 1; i < skeletonColumns; ++i) {
            // The pixel just after cell i - 1: for i = 1 that is leftColumnWidth +
            // skeletonCellWidth.
            const double x = card.left() + leftColumnWidth + i * (skeletonCellWidth + 1) - 1;
            painter.fillRect(QRectF(x, card.top() + 12, 1, height - 24), palette.border.qcolor());
        }
        // The clip has to go before the outline is drawn, because half of the pen's width lies
        // outside the shape and would be cut off.
        painter.restore();
        painter.setPen(QPen(palette.border.qcolor(), 1));
        painter.drawPath(shape);
        for (const QRectF& relative : rowBars(height, MatrixGeometry::isTallField(field))) {
            const QRectF bar = relative.translated(card.topLeft());
            // The bright band is 0.6 of the bar wide and centred at the phase, measured on each
            // bar's own width, so long and short bars are crossed in the same time. At phase 0.5
            // it runs from 0.2 to 0.8 of the bar.
            QLinearGradient gradient(bar.left() + (phase_ - 0.3) * bar.width(), 0,
                                     bar.left() + (phase_ + 0.3) * bar.width(), 0);
            gradient.setColorAt(0, chip);
            gradient.setColorAt(0.5, shine);
            gradient.setColorAt(1, chip);
            gradient.setSpread(QGradient::PadSpread);
            QPainterPath capsule;
            capsule.addRoundedRect(bar, bar.height() / 2, bar.height() / 2);
            painter.fillPath(capsule, gradient);
        }
        top += height + rowSpacing;
    }
}

MatrixLoadingPlaceholder::MatrixLoadingPlaceholder(QWidget* parent)
    : QScrollArea(parent),
      spinner_(new Spinner(14, &DesignTokens::Palette::info)),
      line_(new TokenLabel(QString(), designFont(calloutPoints), &DesignTokens::Palette::textDim)),
      skeleton_(new MatrixSkeleton),
      shimmer_(new QVariantAnimation(this)) {
    setObjectName(QStringLiteral("matrixLoading"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setWidgetResizable(true);
    auto* content = new QWidget;
    content->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 4, 0, 4);
    column->setSpacing(static_cast<int>(rowSpacing));
    auto* line = new QHBoxLayout;
    // The left margin of 4 lines the spinner up with the skeleton's cards, which are painted from
    // x = 4.
    line->setContentsMargins(4, 0, 4, 4);
    line->setSpacing(10);
    line->addWidget(spinner_);
    line->addWidget(line_, 1);
    column->addLayout(line);
    column->addWidget(skeleton_);
    column->addStretch(1);
    setWidget(content);
    viewport()->setAutoFillBackground(false);
    content->setAttribute(Qt::WA_TranslucentBackground);
    // At -0.3 the band ends at the bar's left edge and at 1.3 it begins at the right edge, so both
    // ends of the loop show a plain bar and the restart makes no visible jump.
    shimmer_->setStartValue(-0.3);
    shimmer_->setEndValue(1.3);
    shimmer_->setDuration(1400);
    shimmer_->setLoopCount(-1);
    connect(shimmer_, &QVariantAnimation::valueChanged, skeleton_,
            [this](const QVariant& value) { skeleton_->setPhase(value.toDouble()); });
    setMessage(QString());
}

void MatrixLoadingPlaceholder::setMessage(const QString& message) {
    line_->setText(message.isEmpty() ? QStringLiteral("Fetching your metadata…") : message);
}

QString MatrixLoadingPlaceholder::lineText() const {
    return line_->text();
}

bool MatrixLoadingPlaceholder::isShimmering() const {
    return shimmer_->state() == QAbstractAnimation::Running;
}

// There is no way back from this: frozen_ is never cleared, so later show events leave the shimmer
// at the given phase.
void MatrixLoadingPlaceholder::setShimmerPhase(double phase) {
    frozen_ = true;
    shimmer_->stop();
    skeleton_->setPhase(phase);
    spinner_->setPhase(0);
}

void MatrixLoadingPlaceholder::showEvent(QShowEvent* event) {
    QScrollArea::showEvent(event);
    if (!frozen_)
        shimmer_->start();
}

// Stopping here spares the repaints of a skeleton nobody sees; the next show starts the loop from
// its beginning.
void MatrixLoadingPlaceholder::hideEvent(QHideEvent* event) {
    shimmer_->stop();
    QScrollArea::hideEvent(event);
}

}  // namespace vantrel::app
