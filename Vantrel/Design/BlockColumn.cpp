// Vantrel/Design/BlockColumn.cpp
#include "Vantrel/Design/BlockColumn.hpp"

#include <algorithm>
#include <array>
#include <unordered_set>

#include <QEvent>
#include <QVBoxLayout>

namespace vantrel::app {

// Places its rows itself rather than through a layout: a row shown inside a widget with a layout makes
// every layout up to the window lay out again at once.
class BlockColumn::Block : public QWidget {
public:
    Block(int spacing, QWidget* parent) : QWidget(parent), spacing_(spacing) {
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        // Layouts call heightForWidth() only when the size policy carries this flag.
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    const std::vector<QWidget*>& rows() const { return rows_; }

    // Rows left out are neither hidden nor deleted here: they remain children until another block
    // adopts them or the column deletes them.
    void setRows(std::vector<QWidget*> rows) {
        if (rows == rows_)
            return;
        for (QWidget* row : rows) {
            // Changing the parent hides a widget, hence the show() that follows.
            if (row->parentWidget() != this)
                row->setParent(this);
            row->show();
        }
        rows_ = std::move(rows);
        remeasure();
    }

    bool hasHeightForWidth() const override { return true; }

    // Adds up the rows' heights and the gaps between them: three rows of 20 with a spacing of 8
    // give 76. The results for the last three widths measured are kept, as layouts ask repeatedly;
    // a width of -1 marks an unused entry.
    int heightForWidth(int width) const override {
        for (const Measure& measure : measures_)
            if (measure.width == width)
                return measure.height;
        int height = 0;
        for (const QWidget* row : rows_)
            height += rowHeight(*row, width);
        // The cast comes before the subtraction, since an unsigned zero minus one would wrap; an
        // empty block has no gaps.
        height += spacing_ * std::max(0, static_cast<int>(rows_.size()) - 1);
        measures_[nextMeasure_] = {width, height};
        nextMeasure_ = (nextMeasure_ + 1) % measures_.size();
        return height;
    }

    QSize sizeHint() const override {
        int width = 0;
        for (const QWidget* row : rows_)
            width = std::max(width, row->sizeHint().width());
        return {width, heightForWidth(width)};
    }

    QSize minimumSizeHint() const override {
        int width = 0;
        for (const QWidget* row : rows_)
            width = std::max(width, row->minimumSizeHint().width());
        return {width, 0};
    }

protected:
    // As the block has no layout, Qt posts a row's updateGeometry() to it as a LayoutRequest.
    bool event(QEvent* event) override {
        // A row's size changed: its block measures anew and tells the column.
        if (event->type() == QEvent::LayoutRequest)
            remeasure();
        return QWidget::event(event);
    }

    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        placeRows();
    }

private:
    struct Measure {
        int width = -1;
        int height = 0;
    };

    // A negative heightForWidth() means the height doesn't depend on the width, so the size hint
    // decides. The row's own limits win last: a wanted 30 with a minimum height of 44 gives 44.
    static int rowHeight(const QWidget& row, int width) {
        int wanted = row.hasHeightForWidth() ? row.heightForWidth(width) : -1;
        if (wanted < 0)
            wanted = row.sizeHint().height();
        wanted = std::max(wanted, row.minimumSizeHint().height());
        return std::clamp(wanted, row.minimumHeight(), row.maximumHeight());
    }

    // The kept heights must go before the layout above asks again. The rows are placed here as
    // well, because no resize event comes when the block's own size stays the same.
    void remeasure() {
        measures_.fill({});
        updateGeometry();
        placeRows();
    }

    // Uses the same row heights and spacing as heightForWidth(), so a block given that height ends
    // exactly with its last row.
    void placeRows() {
        int top = 0;
        for (QWidget* row : rows_) {
            const int height = rowHeight(*row, width());
            row->setGeometry(0, top, width(), height);
            top += height + spacing_;
        }
    }

    int spacing_;
    std::vector<QWidget*> rows_;
    mutable std::array<Measure, 3> measures_{};
    mutable std::size_t nextMeasure_ = 0;
};

BlockColumn::BlockColumn(int spacing, QWidget* parent)
    : QWidget(parent), spacing_(spacing), layout_(new QVBoxLayout(this)) {
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(spacing);
}

// Brings the column to the given rows in their order, leaving held rows in their blocks where the
// order permits, so that a small change touches few blocks. Rows missing from the list are
// deleted, so callers must not use them afterwards. Emptied blocks go last, once their former rows
// have been adopted elsewhere; deleting one earlier would delete those rows with it.
void BlockColumn::setRows(const std::vector<QWidget*>& rows) {
    dropRowsOtherThan(rows);
    // assignToBlocks() needs at least one block to put rows into.
    if (blocks_.empty())
        blocks_.push_back(new Block(spacing_, this));
    auto members = assignToBlocks(rows);
    splitLargeBlocks(members);
    int placed = 0;
    for (std::size_t index = 0; index < blocks_.size(); ++index) {
        // Only blocks with rows get a position, so emptied ones slide behind them in the layout.
        if (!members[index].empty())
            placeBlock(blocks_[index], placed++);
        for (QWidget* row : members[index])
            blockOf_[row] = blocks_[index];
        blocks_[index]->setRows(std::move(members[index]));
    }
    dropEmptyBlocks();
}

void BlockColumn::dropRowsOtherThan(const std::vector<QWidget*>& rows) {
    const std::unordered_set<QWidget*> wanted(rows.begin(), rows.end());
    for (Block* block : blocks_) {
        std::vector<QWidget*> staying;
        for (QWidget* row : block->rows())
            if (wanted.count(row))
                staying.push_back(row);
        // The block forgets its unwanted rows before the loop below deletes them, so it never
        // measures a deleted widget.
        if (staying.size() != block->rows().size())
            block->setRows(std::move(staying));
    }
    for (auto it = blockOf_.begin(); it != blockOf_.end();) {
        if (wanted.count(it->first)) {
            ++it;
            continue;
        }
        delete it->first;
        it = blockOf_.erase(it);
    }
}

// The block index never falls, so the blocks read one after another give the wanted order. With
// blocks {a, b} and {c, d}, the order a, c, b, x yields {a} and {c, b, x}: b can't return to the
// first block, and the new x joins the row before it.
std::vector<std::vector<QWidget*>> BlockColumn::assignToBlocks(const std::vector<QWidget*>& rows) {
    std::unordered_map<const Block*, std::size_t> indexOf;
    for (std::size_t index = 0; index < blocks_.size(); ++index)
        indexOf.emplace(blocks_[index], index);
    std::vector<std::vector<QWidget*>> members(blocks_.size());
    std::size_t current = 0;
    for (QWidget* row : rows) {
        if (auto held = blockOf_.find(row); held != blockOf_.end())
            current = std::max(current, indexOf.at(held->second));
        members[current].push_back(row);
    }
    return members;
}

// Cuts blockSize rows off the front of a list longer than twice that; the rest becomes the next
// entry, which the loop then checks in turn. Five times blockSize ends as three blocks of
// blockSize and one of double that.
void BlockColumn::splitLargeBlocks(std::vector<std::vector<QWidget*>>& members) {
    for (std::size_t index = 0; index < members.size(); ++index) {
        if (members[index].size() <= 2 * blockSize)
            continue;
        std::vector<QWidget*> rest(members[index].begin() + blockSize, members[index].end());
        members[index].resize(blockSize);
        const auto after = static_cast<std::ptrdiff_t>(index) + 1;
        members.insert(members.begin() + after, std::move(rest));
        // Inserted at the same index as its rows, so that members and blocks_ stay parallel.
        blocks_.insert(blocks_.begin() + after, new Block(spacing_, this));
    }
}

void BlockColumn::dropEmptyBlocks() {
    // Their rows have gone to other blocks or were deleted.
    const auto empty = std::stable_partition(blocks_.begin(), blocks_.end(),
                                             [](const Block* block) { return !block->rows().empty(); });
    for (auto it = empty; it != blocks_.end(); ++it)
        delete *it;
    blocks_.erase(empty, blocks_.end());
}

// Called with rising indexes, so the earlier positions are settled and a misplaced block can only
// come from further back. A new block has index -1 and is inserted too.
void BlockColumn::placeBlock(Block* block, int index) {
    if (layout_->indexOf(block) == index)
        return;
    layout_->removeWidget(block);
    layout_->insertWidget(index, block);
    block->show();
}

}  // namespace vantrel::app
