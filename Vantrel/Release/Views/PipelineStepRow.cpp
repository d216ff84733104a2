/*
 * Draws the release steps as a row of equal cells joined by a track and lets the user open one
 * step at a time by mouse or keyboard. cellRect() is the single source of geometry: painting, hit
 * testing and tool tips all go through it. Mouse and key handlers end in toggle(), which changes
 * the open step and emits expandedChanged(). The focused cell is an index kept apart from the open
 * step, and its ring shows only after keyboard use.
 */
#include "Vantrel/Release/Views/PipelineStepRow.hpp"

#include <QFocusEvent>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

#include "Vantrel/Design/Fonts.hpp"
#include "Vantrel/Design/Symbols.hpp"

namespace vantrel::app {

namespace {

using Palette = DesignTokens::Palette;
using Status = ReleasePipeline::Status;

constexpr int sideMargin = 8;
constexpr int topMargin = 14;
constexpr int bottomMargin = 12;
constexpr int cellPadding = 4;  // above and below the column
constexpr int circleSize = 22;
constexpr int columnSpacing = 6;
constexpr int circleGap = 4;  // panel around the circle, cutting the track
constexpr double cellRadius = 8;

QFont nameFont(bool open) {
    return designFont(12, open ? QFont::Bold : QFont::DemiBold);
}

QFont detailFont() {
    return designFont(11);
}

// Measures the name in the bold font of an open cell, so opening or closing a step does not change
// the row's height.
int cellHeight() {
    return cellPadding + circleSize + columnSpacing + QFontMetrics(nameFont(true)).height() + columnSpacing +
           QFontMetrics(detailFont()).height() + cellPadding;
}

}  // namespace

// Returns pointers to palette members instead of colours; paintCell() resolves them against the
// current palette, so a scheme change needs no new table.
PipelineStepRow::StatusColors PipelineStepRow::colorsFor(Status status) {
    switch (status) {
        case Status::done:
            return {&Palette::success, &Palette::success, &Palette::success, &Palette::success,
                    &Palette::textFaint};
        case Status::now:
            return {&Palette::success, &Palette::border, &Palette::panel, &Palette::warning,
                    &Palette::warning};
        case Status::todo:
            return {&Palette::border, &Palette::border, &Palette::panel, &Palette::borderStrong,
                    &Palette::textFaint};
        case Status::blocked:
            return {&Palette::success, &Palette::border, &Palette::danger, &Palette::danger,
                    &Palette::danger};
    }
    return colorsFor(Status::todo);
}

// Strong focus accepts both Tab and click. The fixed vertical policy makes the height from
// sizeHint() binding, while the width may grow.
PipelineStepRow::PipelineStepRow(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("pipelineSteps"));
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setMouseTracking(false);
}

QString PipelineStepRow::toolTipFor(Kind kind) {
    return QStringLiteral("Show the checklist for %1").arg(QString::fromUtf8(stepName(kind).data()));
}

// Equal steps cause no repaint. The focused index is clamped to the new list: focus on 5 with 3
// new steps becomes 2, and an empty list gives 0. The open step is left alone and no signal is
// sent.
void PipelineStepRow::setSteps(std::vector<ReleasePipeline::Step> steps) {
    if (steps == steps_)
        return;
    steps_ = std::move(steps);
    focused_ = std::min(focused_, std::max(0, static_cast<int>(steps_.size()) - 1));
    update();
}

// Closes the step if it is open, otherwise opens it in place of any other. An index outside the
// list, as with an empty row, changes nothing and emits nothing.
void PipelineStepRow::toggle(int index) {
    if (index < 0 || index >= static_cast<int>(steps_.size()))
        return;
    const Kind kind = steps_[index].kind;
    // The open step is remembered by kind and not by index, so it stays the same step when the
    // list changes.
    expanded_ = expanded_ == kind ? std::nullopt : std::optional(kind);
    update();
    Q_EMIT expandedChanged();
}

// The width is 6 * 90 + 16 = 556, whatever the number of steps; the minimum below is 256 with the
// same height.
QSize PipelineStepRow::sizeHint() const {
    return {6 * 90 + 2 * sideMargin, topMargin + cellHeight() + bottomMargin};
}

QSize PipelineStepRow::minimumSizeHint() const {
    return {6 * 40 + 2 * sideMargin, sizeHint().height()};
}

// Both edges are rounded from the exact fractional width, so neighbours share an edge without gap
// or overlap. At width 116 with 6 steps a cell is 16.67 wide: the first runs from 8 to 25, the
// second from 25 to 41. An invalid index gives an empty rectangle.
QRect PipelineStepRow::cellRect(int index) const {
    const int count = static_cast<int>(steps_.size());
    if (count == 0 || index < 0 || index >= count)
        return {};
    const double width = double(this->width() - 2 * sideMargin) / count;
    const int left = sideMargin + int(std::lround(width * index));
    const int right = sideMargin + int(std::lround(width * (index + 1)));
    return {left, topMargin, right - left, cellHeight()};
}

QPoint PipelineStepRow::circleCenter(int index) const {
    const QRect cell = cellRect(index);
    return {cell.center().x(), cell.top() + cellPadding + circleSize / 2};
}

// Returns -1 for the margins around the cells and for an empty row; callers must check before
// indexing steps_.
int PipelineStepRow::cellAt(const QPoint& position) const {
    for (int i = 0; i < static_cast<int>(steps_.size()); ++i)
        if (cellRect(i).contains(position))
            return i;
    return -1;
}

bool PipelineStepRow::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const int index = cellAt(help->pos());
        // Outside the cells an old tip is taken down, and the ignored event tells Qt that no tip
        // was shown here.
        if (index < 0) {
            QToolTip::hideText();
            event->ignore();
            return true;
        }
        // Passing the cell's rectangle makes Qt hide the tip once the cursor leaves that cell, so
        // a neighbour can show its own.
        QToolTip::showText(help->globalPos(), toolTipFor(steps_[index].kind), this, cellRect(index));
        return true;
    }
    return QWidget::event(event);
}

// Only remembers the cell and moves the focus to it; the toggle waits for the release. Clearing
// keyboardFocus_ hides the ring for mouse users.
void PipelineStepRow::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    pressed_ = cellAt(event->position().toPoint());
    keyboardFocus_ = false;
    if (pressed_ >= 0) {
        focused_ = pressed_;
        update();
    }
}

void PipelineStepRow::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return QWidget::mouseReleaseEvent(event);
    const int index = cellAt(event->position().toPoint());
    // Both press and release must hit the same cell, so dragging off a cell before letting go
    // cancels the click.
    if (index >= 0 && index == pressed_)
        toggle(index);
    pressed_ = -1;
}

// Space and Enter toggle the focused cell, the arrows move the focus and stop at the ends instead
// of wrapping. Other keys go to the base class so that parents can still handle them.
void PipelineStepRow::keyPressEvent(QKeyEvent* event) {
    const int count = static_cast<int>(steps_.size());
    switch (event->key()) {
        case Qt::Key_Space:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            keyboardFocus_ = true;
            toggle(focused_);
            return;
        case Qt::Key_Left:
            keyboardFocus_ = true;
            focused_ = std::max(0, focused_ - 1);
            update();
            return;
        case Qt::Key_Right:
            keyboardFocus_ = true;
            focused_ = std::min(count - 1, focused_ + 1);
            update();
            return;
        default:
            QWidget::keyPressEvent(event);
    }
}

// Tab enters at the first cell and Shift+Tab at the last, which lets focusNextPrevChild() walk the
// whole row in either direction. Other reasons keep the focused cell; a click or window activation
// shows no ring.
void PipelineStepRow::focusInEvent(QFocusEvent* event) {
    keyboardFocus_ = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason ||
                     event->reason() == Qt::ShortcutFocusReason;
    if (event->reason() == Qt::TabFocusReason)
        focused_ = 0;
    else if (event->reason() == Qt::BacktabFocusReason)
        focused_ = std::max(0, static_cast<int>(steps_.size()) - 1);
    QWidget::focusInEvent(event);
    update();
}

void PipelineStepRow::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    update();
}

bool PipelineStepRow::focusNextPrevChild(bool next) {
    // Tab walks the cells before it leaves the row.
    const int count = static_cast<int>(steps_.size());
    keyboardFocus_ = true;
    // Returning true tells Qt the focus stays in this widget. With 3 cells and the focus on 1, Tab
    // moves to 2 and the next Tab falls through to the base class.
    if (next && focused_ + 1 < count) {
        ++focused_;
        update();
        return true;
    }
    if (!next && focused_ > 0) {
        --focused_;
        update();
        return true;
    }
    return QWidget::focusNextPrevChild(next);
}

void PipelineStepRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < static_cast<int>(steps_.size()); ++i)
        paintCell(painter, i);
}

// Paints from back to front: open background, focus ring, track, gap, circle, mark, texts. The gap
// must follow the track it cuts and precede the circle it surrounds.
void PipelineStepRow::paintCell(QPainter& painter, int index) const {
    const auto& palette = paletteFor(*this);
    const auto color = [&](DesignTokens::ColorRole role) { return (palette.*role).qcolor(); };
    const ReleasePipeline::Step& step = steps_[index];
    const StatusColors colors = colorsFor(step.status);
    const QRect cell = cellRect(index);
    const bool open = expanded_ == step.kind;
    const int last = static_cast<int>(steps_.size()) - 1;

    if (open) {
        QPainterPath path;
        path.addRoundedRect(QRectF(cell), cellRadius, cellRadius);
        painter.fillPath(path, palette.chip.qcolor());
    }
    if (hasFocus() && keyboardFocus_ && index == focused_) {
        QPainterPath ring;
        // The inset of 1 is half the pen width, keeping the ring within its cell.
        ring.addRoundedRect(QRectF(cell).adjusted(1, 1, -1, -1), cellRadius, cellRadius);
        painter.setPen(QPen(palette.ship.qcolor(), 2));
        painter.drawPath(ring);
    }

    // The track: the line into this step, then the line out of it.
    const QPoint centre = circleCenter(index);
    const QRectF leading(cell.left(), centre.y() - 1, centre.x() - cell.left(), 2);
    // QRect::right() is the last pixel inside, so 1 is added to reach the next cell's left edge;
    // without it the track would show a break between cells.
    const QRectF trailing(centre.x(), centre.y() - 1, cell.right() + 1 - centre.x(), 2);
    // The first cell has no line in and the last no line out, so the track starts and ends at a
    // circle.
    if (index > 0)
        painter.fillRect(leading, color(colors.lineIn));
    if (index < last)
        painter.fillRect(trailing, color(colors.lineOut));

    const QRectF circle(centre.x() - circleSize / 2.0, centre.y() - circleSize / 2.0, circleSize, circleSize);
    // The gap takes the cell's own background, so it cuts the track and not the open cell's chip.
    painter.fillRect(circle.adjusted(-circleGap, 0, circleGap, 0),
                     (open ? palette.chip : palette.panel).qcolor());
    painter.setPen(QPen(color(colors.outline), 2));
    painter.setBrush(color(colors.fill));
    // Inset by half of the 2 wide outline, so the drawn circle keeps its outer size of 22.
    painter.drawEllipse(circle.adjusted(1, 1, -1, -1));
    // The painter is shared by all cells; a brush left set would fill the focus ring of a later
    // one.
    painter.setBrush(Qt::NoBrush);
    const QRectF markBox(centre.x() - 5.5, centre.y() - 5.5, 11, 11);
    // Done and blocked circles carry a white symbol, the current step a dot of 8, and a step still
    // to do stays empty.
    if (step.status == Status::done)
        paintSymbol(painter, markBox, "checkmark", Qt::white);
    else if (step.status == Status::blocked)
        paintSymbol(painter, markBox, "exclamationmark", Qt::white);
    else if (step.status == Status::now) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(palette.warning.qcolor());
        painter.drawEllipse(QRectF(centre.x() - 4, centre.y() - 4, 8, 8));
        painter.setBrush(Qt::NoBrush);
    }

    const QFont name = nameFont(open);
    const int nameTop = cell.top() + cellPadding + circleSize + columnSpacing;
    const int nameHeight = QFontMetrics(name).height();
    painter.setFont(name);
    painter.setPen(step.status == Status::todo ? palette.textDim.qcolor() : palette.text.qcolor());
    const QRect nameRect(cell.left() + 2, nameTop, cell.width() - 4, nameHeight);
    const QString nameText = QString::fromUtf8(stepName(step.kind).data());
    // Names and details are cut with an ellipsis, as cells can become too narrow for them; the
    // tool tip still gives the full step name.
    painter.drawText(nameRect, Qt::AlignCenter,
                     QFontMetrics(name).elidedText(nameText, Qt::ElideRight, nameRect.width()));

    const QFont detail = detailFont();
    painter.setFont(detail);
    painter.setPen(color(colors.detail));
    const QRect detailRect(cell.left() + 2, nameTop + nameHeight + columnSpacing, cell.width() - 4,
                           QFontMetrics(detail).height());
    painter.drawText(detailRect, Qt::AlignCenter,
                     QFontMetrics(detail).elidedText(QString::fromStdString(step.detail), Qt::ElideRight,
                                                     detailRect.width()));
}

}  // namespace vantrel::app
