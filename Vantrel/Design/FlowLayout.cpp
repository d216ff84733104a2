/*
 * Wraps items into rows, with measuring and placing done by two free functions that the layout
 * calls with its items' size hints. flowSizeThatFits supplies the heights Qt asks for, and
 * flowPlacements the corners that setGeometry applies. Both have to break rows at the same items,
 * or the reserved height would not match the rows placed. setGeometry keeps the width it was given
 * in lastWidth_, from which sizeHint and minimumSize then work out their heights.
 */
#include "Vantrel/Design/FlowLayout.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include <QWidget>

namespace vantrel::app {

// With widths 50, 40 and 30, height 20, spacing 8, row spacing 6 and a proposed width of 100, the
// second item ends at 98 and stays; the third would end at 136, so it starts a row at y = 26 and
// the total height is 46.
QSizeF flowSizeThatFits(std::optional<double> proposedWidth, std::optional<double> proposedHeight,
                        const std::vector<QSizeF>& sizes, double spacing, double rowSpacing) {
    (void)proposedHeight;  // rows only wrap by width
    const double maxWidth = proposedWidth.value_or(std::numeric_limits<double>::infinity());
    double x = 0;
    double rowHeight = 0;
    double y = 0;
    for (const QSizeF& size : sizes) {
        const double w = size.width();
        const double h = size.height();
        // The x > 0 test keeps an item wider than maxWidth from wrapping at the start of a row,
        // which would leave an empty row above it.
        if (x > 0 && x + spacing + w > maxWidth) {
            y += rowHeight + rowSpacing;
            x = w;
            rowHeight = std::max(h, 0.0);
        } else {
            x = x > 0 ? x + spacing + w : x + w;
            rowHeight = std::max(rowHeight, h);
        }
    }
    // A proposed width is returned as it is, even if the rows are narrower or overflow; without
    // one nothing wraps and x is the length of the single row. The last row's height is added here
    // because y counts only finished rows.
    return {proposedWidth.value_or(x), y + rowHeight};
}

std::vector<QPointF> flowPlacements(const QRectF& bounds, const std::vector<QSizeF>& sizes, double spacing,
                                    double rowSpacing) {
    std::vector<QPointF> placements;
    placements.reserve(sizes.size());
    double x = bounds.left();
    double y = bounds.top();
    double rowHeight = 0;
    for (const QSizeF& size : sizes) {
        // Here x already includes the spacing after the previous item, so only the item's width is
        // added. An item that ends exactly on the right edge stays in the row.
        if (x > bounds.left() && x + size.width() > bounds.right()) {
            x = bounds.left();
            y += rowHeight + rowSpacing;
            rowHeight = 0;
        }
        placements.emplace_back(x, y);
        x += size.width() + spacing;
        rowHeight = std::max(rowHeight, size.height());
    }
    return placements;
}

FlowLayout::FlowLayout(double spacing, double rowSpacing, QWidget* parent)
    : QLayout(parent), spacing_(spacing), rowSpacing_(rowSpacing) {
    setContentsMargins(0, 0, 0, 0);
}

// The layout owns its items, and takeAt returns null once the list is empty, which ends the loop.
FlowLayout::~FlowLayout() {
    while (QLayoutItem* item = takeAt(0)) {
        delete item;
    }
}

void FlowLayout::addItem(QLayoutItem* item) {
    items_.append(item);
    invalidate();
}

int FlowLayout::count() const {
    return static_cast<int>(items_.size());
}

QLayoutItem* FlowLayout::itemAt(int index) const {
    return index >= 0 && index < items_.size() ? items_.at(index) : nullptr;
}

QLayoutItem* FlowLayout::takeAt(int index) {
    if (index < 0 || index >= items_.size()) {
        return nullptr;
    }
    QLayoutItem* item = items_.takeAt(index);
    invalidate();
    return item;
}

// itemSizes builds on this list, so both have the same order and length and setGeometry can pair
// them by index.
std::vector<QLayoutItem*> FlowLayout::visibleItems() const {
    std::vector<QLayoutItem*> visible;
    for (QLayoutItem* item : items_) {
        if (!item->isEmpty()) {
            visible.push_back(item);
        }
    }
    return visible;
}

std::vector<QSizeF> FlowLayout::itemSizes() const {
    std::vector<QSizeF> sizes;
    for (QLayoutItem* item : visibleItems()) {
        sizes.emplace_back(item->sizeHint());
    }
    return sizes;
}

int FlowLayout::heightForWidth(int width) const {
    const QMargins margins = contentsMargins();
    const double inner = width - margins.left() - margins.right();
    const QSizeF size = flowSizeThatFits(inner, std::nullopt, itemSizes(), spacing_, rowSpacing_);
    // Rounded up so that a fractional height never loses part of the last row.
    return static_cast<int>(std::ceil(size.height())) + margins.top() + margins.bottom();
}

int FlowLayout::hintWidth() const {
    const QMargins margins = contentsMargins();
    const std::vector<QSizeF> sizes = itemSizes();
    const QSizeF row = flowSizeThatFits(std::nullopt, std::nullopt, sizes, spacing_, rowSpacing_);
    double widest = 0;
    for (const QSizeF& size : sizes) {
        widest = std::max(widest, size.width());
    }
    // A single row of 600 is cut to 420 and one of 200 stays 200, but an item 500 wide raises the
    // hint to 500 so that it fits.
    const double inner = std::max(std::min(row.width(), double(preferredWidth)), widest);
    return static_cast<int>(std::ceil(inner)) + margins.left() + margins.right();
}

QSize FlowLayout::sizeHint() const {
    const int width = hintWidth();
    // lastWidth_ is -1 until the first setGeometry, so the height first belongs to the hinted
    // width and later to the width in use.
    return {width, heightForWidth(lastWidth_ > 0 ? lastWidth_ : width)};
}

QSize FlowLayout::minimumSize() const {
    // Any width is accepted; items that do not fit overflow instead of forcing the width. Every row
    // of the width last given must show.
    const QMargins margins = contentsMargins();
    return {margins.left() + margins.right(), heightForWidth(lastWidth_ > 0 ? lastWidth_ : hintWidth())};
}

void FlowLayout::setGeometry(const QRect& rect) {
    if (rect.width() != lastWidth_) {
        // Read before lastWidth_ changes, since minimumSize depends on it. Comparing the two
        // heights limits invalidation to widths that really alter the minimum, so the parents are
        // not asked to lay out again for nothing.
        const int before = minimumSize().height();
        lastWidth_ = rect.width();
        if (minimumSize().height() != before) {
            // The parents lay out again with the new minimum; the next pass has the same width.
            invalidate();
        }
    }
    QLayout::setGeometry(rect);
    const QRectF bounds = QRectF(rect.marginsRemoved(contentsMargins()));
    const std::vector<QLayoutItem*> visible = visibleItems();
    const std::vector<QSizeF> sizes = itemSizes();
    // QRectF's right edge is left + width, one past the last pixel column of the QRect.
    const std::vector<QPointF> placements = flowPlacements(bounds, sizes, spacing_, rowSpacing_);
    for (std::size_t i = 0; i < visible.size(); ++i) {
        visible[i]->setGeometry(QRect(placements[i].toPoint(), sizes[i].toSize()));
    }
}

}  // namespace vantrel::app
