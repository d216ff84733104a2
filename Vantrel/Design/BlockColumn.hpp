// Vantrel/Design/BlockColumn.hpp
//
// A column of many rows, top to bottom, one spacing apart, each as high as it needs at the column's
// width. The rows sit in blocks of a few dozen that place their rows themselves, so a row added, removed
// or changed measures its block again and not every row of the column, and showing a new row never lays
// out the window around it: a column of a thousand rows stays quick to change while shown.
//
// `setRows` takes the column's rows in order: rows it held that are not among them are deleted, new ones
// are adopted and shown, and a row that keeps its place keeps its block (blocks that grow past twice
// their size are split, empty ones go). A row's `y()` is within its block; map through the column to
// compare rows of different blocks.
//
// Thread-safety: GUI thread only.
#pragma once

#include <unordered_map>
#include <vector>

#include <QWidget>

class QVBoxLayout;

namespace vantrel::app {

class BlockColumn : public QWidget {
    Q_OBJECT
public:
    explicit BlockColumn(int spacing, QWidget* parent = nullptr);

    void setRows(const std::vector<QWidget*>& rows);
    int blockCount() const { return static_cast<int>(blocks_.size()); }

    // Rows per block when rows are first laid out or a block is split.
    static constexpr std::size_t blockSize = 32;

private:
    class Block;

    void dropRowsOtherThan(const std::vector<QWidget*>& rows);
    // Each row's block, in order: a row keeps its block while that keeps the column's order.
    std::vector<std::vector<QWidget*>> assignToBlocks(const std::vector<QWidget*>& rows);
    void splitLargeBlocks(std::vector<std::vector<QWidget*>>& members);
    void dropEmptyBlocks();
    void placeBlock(Block* block, int index);

    int spacing_;
    QVBoxLayout* layout_ = nullptr;
    std::vector<Block*> blocks_;
    std::unordered_map<QWidget*, Block*> blockOf_;
};

}  // namespace vantrel::app
