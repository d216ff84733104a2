/*
 * Checks a column that stacks row widgets in blocks, inside a scroll area as it would be used.
 * Each test hands setRows() a full list of rows and then compares every row's real position with a
 * running sum of heights and spacings. The column takes over the rows it is given: those missing
 * from the next list are deleted, so a test must not touch them afterwards. Layout is settled by
 * running the event loop, which expectStacked() does before it measures.
 */
#include <gtest/gtest.h>

#include <vector>

#include <QApplication>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QWidget>

#include "Vantrel/Design/BlockColumn.hpp"

namespace vantrel::app {
namespace {

// A row of a fixed height that can grow later.
QWidget* row(QWidget* parent, int height = 20) {
    auto* made = new QWidget(parent);
    made->setFixedHeight(height);
    return made;
}

class BlockColumnTest : public ::testing::Test {
protected:
    BlockColumnTest() {
        window.resize(300, 400);
        auto* content = new QWidget;
        auto* layout = new QVBoxLayout(content);
        column = new BlockColumn(4, content);
        layout->addWidget(column);
        // The stretch takes the spare height, so the column keeps the height its rows need.
        layout->addStretch(1);
        window.setWidget(content);
        window.setWidgetResizable(true);
        window.show();
    }

    std::vector<QWidget*> make(int count) {
        std::vector<QWidget*> made;
        for (int index = 0; index < count; ++index)
            made.push_back(row(column));
        return made;
    }

    // Maps through the parents in between, since a row sits in a block with coordinates of its
    // own.
    int top(QWidget* shown) const { return shown->mapTo(column, QPoint(0, 0)).y(); }

    // Every row shown at the column's width, in the order given, one spacing apart.
    void expectStacked(const std::vector<QWidget*>& rows) {
        // A block's news reaches the scroll area over a few posted layout requests.
        for (int pass = 0; pass < 3; ++pass)
            QApplication::processEvents();
        // With rows 20 high the tops are 0, 24, 48 and so on. The sum ends one spacing past the
        // last row, hence the 4 taken off below.
        int expected = 0;
        for (QWidget* shown : rows) {
            ASSERT_TRUE(shown->isVisible());
            EXPECT_EQ(top(shown), expected);
            EXPECT_EQ(shown->width(), column->width());
            expected += shown->height() + 4;
        }
        EXPECT_GE(column->height(), expected - 4);
    }

    QScrollArea window;
    BlockColumn* column = nullptr;
};

TEST_F(BlockColumnTest, RowsStackInOrderAcrossBlocks) {
    auto rows = make(100);
    column->setRows(rows);
    EXPECT_EQ(column->blockCount(), 3);
    expectStacked(rows);
}

TEST_F(BlockColumnTest, AChangeKeepsTheRowsThatStayAndDeletesTheOthers) {
    auto rows = make(70);
    column->setRows(rows);
    // Guarded pointers turn null on deletion, so the test can ask whether a row still exists
    // without touching it. No event loop runs before the check, so the deletion must be immediate.
    QPointer<QWidget> dropped = rows[40];
    QPointer<QWidget> kept = rows[41];
    auto* fresh = row(column);
    std::vector<QWidget*> next{fresh};
    for (QWidget* shown : rows)
        if (shown != dropped)
            next.push_back(shown);
    column->setRows(next);
    EXPECT_TRUE(dropped.isNull());
    EXPECT_FALSE(kept.isNull());
    expectStacked(next);

    // Reversed: every row changes its place, blocks or not.
    std::vector<QWidget*> reversed(next.rbegin(), next.rend());
    column->setRows(reversed);
    expectStacked(reversed);

    column->setRows({});
    EXPECT_TRUE(kept.isNull());
    EXPECT_EQ(column->blockCount(), 0);
}

TEST_F(BlockColumnTest, ABlockGrownPastTwiceItsSizeIsSplit) {
    auto rows = make(32);
    column->setRows(rows);
    ASSERT_EQ(column->blockCount(), 1);
    // The 40 new rows go in front of the 32 of the only block, making 72, which is more than twice
    // 32.
    auto more = make(40);
    more.insert(more.end(), rows.begin(), rows.end());
    column->setRows(more);
    EXPECT_EQ(column->blockCount(), 2);
    expectStacked(more);
}

TEST_F(BlockColumnTest, ARowThatGrowsMovesTheRowsBelowIt) {
    auto rows = make(40);
    column->setRows(rows);
    QApplication::processEvents();
    // Row 3 grows by 70, so the top of row 4 moves from 96 to 166 without another setRows().
    rows[3]->setFixedHeight(90);
    expectStacked(rows);
}

}  // namespace
}  // namespace vantrel::app
