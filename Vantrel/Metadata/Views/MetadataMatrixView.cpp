// Vantrel/Metadata/Views/MetadataMatrixView.cpp
#include "Vantrel/Metadata/Views/MetadataMatrixView.hpp"

#include <algorithm>
#include <cmath>

#include <QHoverEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>

#include "Vantrel/Design/DesignTokens.hpp"
#include "Vantrel/Design/Fonts.hpp"
#include "Vantrel/Metadata/MatrixGeometry.hpp"
#include "Vantrel/Metadata/MetadataMatrixModel.hpp"
#include "Vantrel/Metadata/Views/MatrixCellDelegate.hpp"

namespace vantrel::app {

namespace {

// Shows the matrix as a table whose rows look like separate cards running across the label column
// and the cells. Each card is painted in two halves, the left end by the header's paintSection and
// the rest by the view's paintEvent, which share cardRect, the radius, the colours and
// paintCardShadow; a change to one half needs the same change in the other. Mouse, keyboard,
// scroll and resize events all go through setHovered, which keeps a single highlighted cell.
// Clicks and the Enter key meet in activate, which reports the locale and field.
constexpr double cardRadius = 12;

}  // namespace

// A soft shadow under a card: one-pixel rings round the card moved down by the shadow's offset, each
// fainter than the one inside it (stroked, not cut out of each other, so a repaint stays cheap).
void paintCardShadow(QPainter& painter, const QRectF& card, const DesignTokens::ShadowSpec& shadow) {
    // Half the radius, rounded up, gives the number of rings, from 1 to 4. A radius of 5 gives 3
    // rings with opacity arguments 0.6, 0.3 and 0.2; a radius of 20 stops at 4 rings, and 0 still
    // draws one.
    const int steps = std::clamp(static_cast<int>(std::ceil(shadow.radius / 2)), 1, 4);
    const QRectF moved = card.translated(0, shadow.y);
    painter.save();
    painter.setBrush(Qt::NoBrush);
    for (int i = 1; i <= steps; ++i) {
        painter.setPen(QPen(shadow.color.withOpacity(0.6 / i).qcolor(), 1));
        const double grow = i - 0.5;  // the pen's middle: the ring between i - 1 and i outside the card
        // The corner radius grows with the ring, so the rings stay concentric with the card's
        // corners.
        painter.drawRoundedRect(moved.adjusted(-grow, -grow, grow, grow), cardRadius + grow,
                                cardRadius + grow);
    }
    painter.restore();
}

MatrixLabelHeader::MatrixLabelHeader(QWidget* parent) : QHeaderView(Qt::Vertical, parent) {
    // Fixed sections cannot be dragged by the user, so the row heights stay as setMatrixModel sets
    // them.
    setSectionResizeMode(QHeaderView::Fixed);
    setFixedWidth(static_cast<int>(MatrixGeometry::leftColumnWidth));
    setSectionsClickable(false);
    setHighlightSections(false);
    // the gaps between the row cards show the canvas behind, as under the cells
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
}

QSize MatrixLabelHeader::sizeHint() const {
    return {static_cast<int>(MatrixGeometry::leftColumnWidth), QHeaderView::sizeHint().height()};
}

void MatrixLabelHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
    // The index is used to look up a field, so one outside the field list paints nothing.
    if (logicalIndex < 0 || logicalIndex >= static_cast<int>(kAllFieldTypes.size()))
        return;
    const auto& palette = paletteFor(*this);
    const FieldType field = MetadataMatrixModel::fieldAt(logicalIndex);
    const QRectF card = MatrixCellDelegate::cardRect(rect);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // The shadow's shape reaches one corner radius past the right edge, so that its right-hand
    // corners do not curve in where the cells continue the card.
    paintCardShadow(*painter, card.adjusted(0, 0, cardRadius, 0), palette.cardShadow);
    // the card's leading end: rounded on the left, square where the cells continue it
    QPainterPath shape;
    shape.addRoundedRect(card.adjusted(0.5, 0.5, cardRadius, -0.5), cardRadius, cardRadius);
    // Cuts off the right part of the shape, which extends past the card with its rounded corners;
    // what remains ends in a straight edge.
    painter->setClipRect(card);
    painter->fillPath(shape, palette.panel.qcolor());
    painter->fillPath(shape, palette.chip.qcolor());
    painter->setPen(QPen(palette.border.qcolor(), 1));
    painter->drawPath(shape);
    painter->fillRect(QRectF(card.right() - 1 + 1, card.top(), 1, card.height()), palette.border.qcolor());
    painter->setClipping(false);

    const QRectF content = card.adjusted(18, 12, -18, -12);
    const QFont title = designFont(designBodyPoints, QFont::DemiBold);
    const QFont kind = designFont(10);
    const QFont limit = designFont(10, QFont::Normal, FontDesign::monospaced);
    const QFontMetricsF titleMetrics(title);
    const QFontMetricsF kindMetrics(kind);
    const QFontMetricsF limitMetrics(limit);
    painter->setFont(title);
    painter->setPen(palette.text.qcolor());
    // drawText at a point takes the baseline, so the ascent is added to place the top of the text
    // at the content's top.
    painter->drawText(QPointF(content.left(), content.top() + titleMetrics.ascent()),
                      MatrixGeometry::rowTitle(field));
    painter->setFont(kind);
    painter->setPen(palette.textDim.qcolor());
    painter->drawText(
        QPointF(content.left(), content.top() + titleMetrics.height() + 4 + kindMetrics.ascent()),
        MatrixGeometry::kindLine(field));
    painter->setFont(limit);
    painter->setPen(palette.textFaint.qcolor());
    // Anchored to the bottom edge, not to the lines above, so it stays at the foot of the card in
    // short and tall rows alike.
    painter->drawText(QPointF(content.left(), content.bottom() - limitMetrics.descent()),
                      MatrixGeometry::limitLine(field));
    painter->restore();
}

MetadataMatrixView::MetadataMatrixView(QWidget* parent) : QTableView(parent) {
    setObjectName(QStringLiteral("metadataMatrix"));
    setVerticalHeader(new MatrixLabelHeader(this));
    horizontalHeader()->hide();
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    setItemDelegate(new MatrixCellDelegate(this));
    setShowGrid(false);
    setFrameShape(QFrame::NoFrame);
    // Moves are then reported with no button pressed, which the hover in viewportEvent relies on.
    setMouseTracking(true);
    viewport()->setAttribute(Qt::WA_Hover);
    // No selection colour: a click opens the editor; the current cell shows as hovered (the delegate).
    setSelectionMode(QAbstractItemView::NoSelection);
    // No key or double click starts the table's own in-place editing; activate is the way to an
    // editor.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setCornerButtonEnabled(false);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    connect(this, &QAbstractItemView::clicked, this, &MetadataMatrixView::activate);
}

void MetadataMatrixView::setMatrixModel(MetadataMatrixModel* model) {
    model_ = model;
    // The model has to be set first, because the vertical header has no sections to resize until
    // then.
    setModel(model);
    for (int row = 0; row < static_cast<int>(kAllFieldTypes.size()); ++row) {
        // The section includes the gap below the card; cardRect takes it off again when painting.
        verticalHeader()->resizeSection(row, MatrixGeometry::rowHeight(MetadataMatrixModel::fieldAt(row)) +
                                                 static_cast<int>(MatrixGeometry::rowSpacing));
    }
    // Connected after setModel, so the header's own slots run first and the new sections exist
    // when the widths are set. Existing columns are resized too, as the width depends on the
    // number of columns.
    connect(model, &QAbstractItemModel::columnsInserted, this, &MetadataMatrixView::updateColumnWidth);
    connect(model, &QAbstractItemModel::columnsRemoved, this, &MetadataMatrixView::updateColumnWidth);
    updateColumnWidth();
}

// Passes the full width of the view, including the label column and any scroll bar, and a count of
// 0 before a model is set.
double MetadataMatrixView::cellWidth() const {
    return MatrixGeometry::columnWidth(width(), model_ ? model_->columnCount() : 0);
}

void MetadataMatrixView::updateColumnWidth() {
    // Rounded down, so the columns together never take more than the computed width: 333.7 becomes
    // 333.
    const int width = static_cast<int>(std::floor(cellWidth()));
    // The default size serves columns added later, while the loop below corrects existing ones;
    // both skip sizes that already match to avoid needless layout work.
    if (horizontalHeader()->defaultSectionSize() != width)
        horizontalHeader()->setDefaultSectionSize(width);
    if (!model_)
        return;
    for (int column = 0; column < model_->columnCount(); ++column) {
        if (horizontalHeader()->sectionSize(column) != width)
            horizontalHeader()->resizeSection(column, width);
    }
}

void MetadataMatrixView::resizeEvent(QResizeEvent* event) {
    QTableView::resizeEvent(event);
    updateColumnWidth();
    setHovered({}, false);
}

// One source counts at a time: the current cell after a key press, otherwise the cell recorded
// from the pointer.
QModelIndex MetadataMatrixView::hoveredIndex() const {
    return keyboardDriven_ ? currentIndex() : QModelIndex(pointerIndex_);
}

void MetadataMatrixView::setHovered(const QModelIndex& pointer, bool keyboard) {
    // Has to be read before the fields change, or the old cell would not be repainted and would
    // keep its highlight.
    const QModelIndex before = hoveredIndex();
    pointerIndex_ = pointer;
    keyboardDriven_ = keyboard;
    const QModelIndex after = hoveredIndex();
    // When one arrow key follows another, the current cell has already moved and both values are
    // the new cell; the repaint then comes from the base class's handling of the change.
    if (before == after)
        return;
    for (const QModelIndex& index : {before, after}) {
        if (index.isValid())
            viewport()->update(visualRect(index));
    }
}

void MetadataMatrixView::activate(const QModelIndex& index) {
    if (!index.isValid() || !model_)
        return;
    // The editor opens over the grid: the pointer is no longer on the cell.
    setHovered({}, false);
    // Columns are locales and rows are fields. The signal goes out after the hover is cleared, so
    // a slot that blocks, such as one running a dialog, does not leave the cell highlighted
    // meanwhile.
    Q_EMIT cellActivated(model_->localeAt(index.column()), MetadataMatrixModel::fieldAt(index.row()));
}

void MetadataMatrixView::keyPressEvent(QKeyEvent* event) {
    // Without a current cell the key goes on to the base class.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && currentIndex().isValid()) {
        activate(currentIndex());
        event->accept();
        return;
    }
    // The base class goes first because it moves the current cell and may scroll to it, and
    // scrollContentsBy clears the hover. Setting the keyboard hover afterwards puts it back on the
    // new cell; keys the base class ignored leave it alone.
    QTableView::keyPressEvent(event);
    if (event->isAccepted() && currentIndex().isValid())
        setHovered({}, true);
}

bool MetadataMatrixView::viewportEvent(QEvent* event) {
    switch (event->type()) {
        case QEvent::MouseMove:
        case QEvent::HoverMove:
        case QEvent::HoverEnter: {
            const QPoint position = event->type() == QEvent::MouseMove
                                        ? static_cast<QMouseEvent*>(event)->position().toPoint()
                                        : static_cast<QHoverEvent*>(event)->position().toPoint();
            // Off the cells indexAt gives an invalid index, which clears the highlight. The gap
            // under a card still belongs to its row's section, so it counts as that cell. A
            // pointer move also ends the keyboard's hold on the highlight.
            setHovered(indexAt(position), false);
            break;
        }
        case QEvent::Leave:
        case QEvent::HoverLeave:
        case QEvent::WindowBlocked:  // a sheet over the window: the pointer is on it, and no Leave comes
            setHovered({}, false);
            break;
        default:
            break;
    }
    // The events are only observed here; the base class still has to receive them for its own
    // clicks, hover and painting.
    return QTableView::viewportEvent(event);
}

// Scrolling moves the cells under a pointer that may be still, so the recorded cell would be wrong
// until the next move.
void MetadataMatrixView::scrollContentsBy(int dx, int dy) {
    QTableView::scrollContentsBy(dx, dy);
    setHovered({}, false);
}

void MetadataMatrixView::paintEvent(QPaintEvent* event) {
    if (model_ && model_->columnCount() > 0) {
        // the cards behind the cells: square where the label column joins, rounded after the last column;
        // this painter ends before the table's own
        QPainter painter(viewport());
        painter.setRenderHint(QPainter::Antialiasing);
        const auto& palette = paletteFor(*this);
        const int last = model_->columnCount() - 1;
        // past the viewport's edge nothing shows: the card ends just beyond it, its corners unseen
        const double right = std::min(static_cast<double>(columnViewportPosition(last) + columnWidth(last)),
                                      viewport()->width() + 2 * cardRadius);
        for (int row = 0; row < model_->rowCount(); ++row) {
            const QRect section(0, rowViewportPosition(row), 1, rowHeight(row));
            // Compares vertical extents only: both rectangles are given the same one-pixel column,
            // so the test skips rows above or below the area being repainted.
            if (!section.intersects(QRect(0, event->rect().top(), 1, event->rect().height())))
                continue;
            const QRectF card(MatrixCellDelegate::cardRect(section));
            // Starts one radius left of the viewport, so the rounded left corners fall out of
            // sight; the added radius in the width makes it end exactly at right.
            const QRectF body(-cardRadius, card.top(), right + cardRadius, card.height());
            painter.save();
            // Leaves 8 pixels above and below and 16 on the right for the shadow, whose rings
            // reach at most 4 pixels out before its vertical offset.
            painter.setClipRect(QRectF(0, card.top() - 8, right + 16, card.height() + 16));
            paintCardShadow(painter, body, palette.cardShadow);
            QPainterPath shape;
            shape.addRoundedRect(body.adjusted(0.5, 0.5, -0.5, -0.5), cardRadius, cardRadius);
            painter.fillPath(shape, palette.panel.qcolor());
            painter.setPen(QPen(palette.border.qcolor(), 1));
            painter.drawPath(shape);
            painter.restore();
        }
        // A widget can have only one active painter, and the base class opens its own on the
        // viewport next, drawing the cells over these cards.
        painter.end();
    }
    QTableView::paintEvent(event);
}

}  // namespace vantrel::app
