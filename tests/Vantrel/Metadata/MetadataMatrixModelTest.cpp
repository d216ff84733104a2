// The matrix model across pulls: same locales signal only the changed cells; new and gone locales are
// column inserts and removals, never a reset; the checker of Qt's model rules watches throughout.
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include "Vantrel/Metadata/MetadataMatrixModel.hpp"

namespace vantrel::app {
namespace {

using Status = MetadataSnapshot::CellStatus;

// Fills in just the name cell of each locale, with the text's byte length as its count and 30 as
// its limit, so "App" gives 3 of 30. The other fields are left out, which lets tests see what the
// model shows for cells a snapshot lacks.
MetadataSnapshot snapshotOf(std::vector<std::string> locales, const std::string& nameText = "App") {
    std::map<std::string, std::map<FieldType, MetadataSnapshot::Cell>> cells;
    for (const auto& locale : locales)
        cells[locale][FieldType::name] = {Status::ok, nameText.size(), 30, nameText, {}};
    // The locales are moved only now, after the loop above has read them; their order becomes the
    // column order.
    return MetadataSnapshot(std::move(locales), std::move(cells));
}

std::vector<std::string> columns(const MetadataMatrixModel& model) {
    std::vector<std::string> result;
    for (int column = 0; column < model.columnCount(); ++column)
        result.push_back(model.headerData(column, Qt::Horizontal).toString().toStdString());
    return result;
}

// The model is declared first because the tester and the spies attach to it on construction, and
// members are destroyed in reverse order, so it outlives them.
class MatrixModelTest : public ::testing::Test {
protected:
    MetadataMatrixModel model;
    // In Fatal mode a broken model rule aborts the run at the signal that broke it.
    QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::Fatal};
    QSignalSpy resets{&model, &QAbstractItemModel::modelAboutToBeReset};
    QSignalSpy changed{&model, &QAbstractItemModel::dataChanged};
    QSignalSpy inserted{&model, &QAbstractItemModel::columnsInserted};
    QSignalSpy removed{&model, &QAbstractItemModel::columnsRemoved};
};

TEST_F(MatrixModelTest, SameLocalesSignalOnlyTheChangedCells) {
    // The first state inserts the columns, so the spies for changes and insertions are emptied
    // before the update under test.
    model.setState(snapshotOf({"en-US", "de-DE", "fr-FR"}), {}, "en-US");
    changed.clear();
    inserted.clear();
    auto next = snapshotOf({"en-US", "de-DE", "fr-FR"});
    auto cells = next.cells();
    // The text "a,b" has three characters but the count says 120, so the expected "trim 20" (120 -
    // 100) shows that the counter uses the stored numbers.
    cells["de-DE"][FieldType::keywords] = {Status::overLimit, 120, 100, "a,b", {}};
    const std::vector<PendingChange> pending{PendingChange("fr-FR", FieldType::name, "Ap", "App", false)};
    model.setState(MetadataSnapshot(next.locales(), cells), pending, "en-US");
    ASSERT_EQ(changed.size(), 2);
    std::set<std::pair<int, int>> cellsSignalled;
    for (const auto& signal : changed) {
        const auto from = signal.at(0).toModelIndex();
        // Equal corners mean that the signal covers a single cell, not a range that takes in
        // unchanged neighbours.
        EXPECT_EQ(from, signal.at(1).toModelIndex());
        cellsSignalled.insert({from.row(), from.column()});
    }
    // Pairs are row, then column: keywords is row 5 and name row 0, de-DE is column 1 and fr-FR
    // column 2. A set leaves the order of the signals open.
    EXPECT_EQ(cellsSignalled, (std::set<std::pair<int, int>>{{5, 1}, {0, 2}}));
    EXPECT_TRUE(model.data(model.index(0, 2), MetadataMatrixModel::HasPendingChangeRole).toBool());
    EXPECT_EQ(model.data(model.index(5, 1), MetadataMatrixModel::CounterTextRole).toString(),
              "120/100 · trim 20");
    // the same state again signals nothing
    changed.clear();
    model.setState(MetadataSnapshot(next.locales(), cells), pending, "en-US");
    EXPECT_EQ(changed.size(), 0);
    EXPECT_EQ(inserted.size() + removed.size() + resets.size(), 0);
}

TEST_F(MatrixModelTest, PullsAddingAndRemovingLocalesMoveColumnsOnly) {
    model.setState(snapshotOf({"en-US", "de-DE", "fr-FR", "ja"}), {}, "en-US");
    EXPECT_EQ(columns(model), (std::vector<std::string>{"en-US", "de-DE", "fr-FR", "ja"}));
    // de-DE goes, en-GB takes its place at column 1 and ko is appended, while the new name text
    // also changes the cells of the locales that stay.
    model.setState(snapshotOf({"en-US", "en-GB", "fr-FR", "ja", "ko"}, "Changed"), {}, "en-US");
    EXPECT_EQ(columns(model), (std::vector<std::string>{"en-US", "en-GB", "fr-FR", "ja", "ko"}));
    model.setState(snapshotOf({}), {}, "en-US");
    EXPECT_EQ(model.columnCount(), 0);
    model.setState(snapshotOf({"en-US", "de-DE"}), {}, "en-US");
    EXPECT_EQ(columns(model), (std::vector<std::string>{"en-US", "de-DE"}));
    EXPECT_EQ(resets.size(), 0);
    // Lower bounds leave open how the model groups columns into signals: the first fill, the
    // second state and the refill each insert, the second state and the emptying each remove.
    EXPECT_GE(inserted.size(), 3);
    EXPECT_GE(removed.size(), 2);
    // Column 1 is de-DE again, back with the text of the last snapshot.
    EXPECT_EQ(model.data(model.index(0, 1), Qt::DisplayRole).toString(), "App");
}

TEST_F(MatrixModelTest, SourceIsAnExactMatchAndFollowsTheSourceLocale) {
    // "en-gb" differs from the column's "en-GB" only in case, and that is enough to mark no
    // source.
    model.setState(snapshotOf({"en-US", "en-GB"}), {}, "en-gb");
    EXPECT_FALSE(model.data(model.index(0, 1), MetadataMatrixModel::IsSourceRole).toBool());
    changed.clear();
    model.setState(snapshotOf({"en-US", "en-GB"}), {}, "en-GB");
    EXPECT_TRUE(model.data(model.index(0, 1), MetadataMatrixModel::IsSourceRole).toBool());
    EXPECT_EQ(changed.size(), 6);  // one column's six cells
    // a cell the snapshot does not hold reads as never pulled, with the field's limit
    const auto& missing = model.cellState(model.index(2, 0));
    EXPECT_EQ(missing.cell.status, Status::notPulled);
    EXPECT_EQ(missing.cell.maxLength, 4000U);
    EXPECT_EQ(model.data(model.index(2, 0), Qt::ToolTipRole).toString(), "Not pulled yet");
}

TEST_F(MatrixModelTest, ThePendingChangeReachesExactlyItsCell) {
    // Keywords of de-DE is row 5, column 0; the loops below visit all cells, so a change leaking
    // into another row or locale fails too.
    const std::vector<PendingChange> pending{PendingChange("de-DE", FieldType::keywords, "a", "b", false)};
    model.setState(snapshotOf({"de-DE", "fr-FR"}), pending, "en-US");
    for (int row = 0; row < model.rowCount(); ++row) {
        for (int column = 0; column < model.columnCount(); ++column) {
            EXPECT_EQ(model.cellState(model.index(row, column)).pending.has_value(), row == 5 && column == 0);
        }
    }
}

}  // namespace
}  // namespace vantrel::app
