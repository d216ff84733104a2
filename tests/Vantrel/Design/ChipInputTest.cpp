/*
 * Exercises a text field that collects strings as removable chips, from the list functions beneath
 * it to its behaviour inside a dialog. chipInputAdd and chipInputRemove edit the caller's list in
 * place and return whether it changed. The widget tests send real key presses and clicks, then
 * read back the items, the draft and the chips. Those that measure geometry render or show the
 * widget first, since positions mean nothing before layout. The dialog tests settle who gets the
 * Return key: the field while it holds a draft, the OK button once it is empty.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include "Vantrel/Design/ChipInput.hpp"
#include "tests/Vantrel/Support.hpp"

namespace vantrel::app {
namespace {

// The names contain spaces, which test names may not, so they are printed with a failure instead.
struct AddCase {
    const char* name;
    QStringList items;
    QString draft;
    QStringList expectedItems;
    QString expectedDraft;
};

class ChipAddTest : public ::testing::TestWithParam<AddCase> {};

TEST_P(ChipAddTest, AddsTheTrimmedDraftOnce) {
    auto c = GetParam();
    // Works on copies, as chipInputAdd changes both arguments. The untouched c.items then shows
    // whether the list really changed: a duplicate empties the draft yet must return false.
    QStringList items = c.items;
    QString draft = c.draft;
    const bool changed = chipInputAdd(items, draft);
    EXPECT_EQ(items, c.expectedItems) << c.name;
    EXPECT_EQ(draft, c.expectedDraft) << c.name;
    EXPECT_EQ(changed, items != c.items) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ChipAddTest,
    ::testing::Values(
        AddCase{"trimmed", {}, "  Ship \n", {"Ship"}, ""},
        AddCase{"blank stays as typed", {"a"}, "   \t", {"a"}, "   \t"},
        AddCase{"no-break space is white space", {}, QString::fromUtf8("\u00A0word\u3000"), {"word"}, ""},
        AddCase{"duplicate empties the draft", {"Ship"}, "Ship ", {"Ship"}, ""},
        AddCase{"case-sensitive", {"Ship"}, "ship", {"Ship", "ship"}, ""}));

TEST(ChipRemoveTest, RemovesEveryEqualString) {
    // Matching is exact and takes out both "a" entries, while "A" stays and the rest keep their
    // order.
    QStringList items{"a", "b", "a", "c", "A"};
    EXPECT_TRUE(chipInputRemove(items, "a"));
    EXPECT_EQ(items, (QStringList{"b", "c", "A"}));
    EXPECT_FALSE(chipInputRemove(items, "zzz"));
}

TEST(ChipInputTest, ReturnAddsAndTheAddButtonFollowsTheDraft) {
    ChipInput input({}, "Add a term");
    QSignalSpy changes(&input, &ChipInput::itemsChanged);
    testing::render(input, ColorScheme::light, QSize(300, 120));
    EXPECT_EQ(input.field()->placeholderText(), "Add a term");
    // isVisibleTo asks whether the label would show if the input did, so the answer doesn't depend
    // on a window being on screen.
    EXPECT_TRUE(input.emptyLabel()->isVisibleTo(&input));
    EXPECT_EQ(input.emptyLabel()->text(), "None");
    EXPECT_FALSE(input.addButton()->isEnabled());

    QTest::keyClicks(input.field(), "   ");
    EXPECT_FALSE(input.addButton()->isEnabled());
    QTest::keyClick(input.field(), Qt::Key_Return);
    EXPECT_EQ(input.draft(), "   ");
    EXPECT_EQ(changes.count(), 0);

    // The three spaces from the refused Return are still in the field, so the draft is now "
    // Pocket  " and must be trimmed at both ends.
    QTest::keyClicks(input.field(), "Pocket  ");
    EXPECT_TRUE(input.addButton()->isEnabled());
    QTest::keyClick(input.field(), Qt::Key_Return);
    EXPECT_EQ(input.items(), (QStringList{"Pocket"}));
    EXPECT_EQ(input.draft(), "");
    ASSERT_EQ(changes.count(), 1);
    EXPECT_EQ(changes.at(0).at(0).toStringList(), (QStringList{"Pocket"}));
    EXPECT_FALSE(input.emptyLabel()->isVisibleTo(&input));
    ASSERT_EQ(input.chips().size(), 1);

    // Text set from code must enable the button just as typing does, since a click on a disabled
    // button does nothing.
    input.field()->setText("Ledger");
    QTest::mouseClick(input.addButton(), Qt::LeftButton);
    EXPECT_EQ(input.items(), (QStringList{"Pocket", "Ledger"}));
}

TEST(ChipInputTest, ChipRemoveButtonRemovesItsString) {
    // Strings given at construction keep their duplicates, hence three chips. Removing one "alpha"
    // removes both and leaves "beta".
    ChipInput input({"alpha", "beta", "alpha"}, "");
    testing::render(input, ColorScheme::dark, QSize(300, 120));
    ASSERT_EQ(input.chips().size(), 3);
    auto* remove = input.chips().at(0)->findChild<QAbstractButton*>("remove");
    ASSERT_NE(remove, nullptr);
    EXPECT_EQ(remove->toolTip(), "Remove alpha");
    // The button belongs to a chip that this click takes away, so don't use `remove` after this
    // line.
    QTest::mouseClick(remove, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(input.items(), (QStringList{"beta"}));
    EXPECT_EQ(input.chips().size(), 1);
}

TEST(ChipInputTest, ChipsWrapInRowsSixApart) {
    ChipInput input({"first term", "second term", "third term", "fourth term"}, "");
    testing::render(input, ColorScheme::light, QSize(220, 200));
    const auto chips = input.chips();
    ASSERT_EQ(chips.size(), 4);
    EXPECT_EQ(chips[0]->geometry().left(), 0);
    const QWidget* firstOfSecondRow = nullptr;
    for (const QWidget* chip : chips) {
        // QRect::right() is left + width - 1, so 219 is the last pixel column of a widget 220
        // wide.
        EXPECT_LE(chip->geometry().right(), 219);
        if (firstOfSecondRow == nullptr && chip->geometry().top() > chips[0]->geometry().top()) {
            firstOfSecondRow = chip;
        }
    }
    ASSERT_NE(firstOfSecondRow, nullptr);
    EXPECT_EQ(firstOfSecondRow->geometry().left(), 0);
    // bottom() is the last row inside the chip, so the + 1 steps out of it before the gap of 6. A
    // chip at top 0 and 24 high has bottom 23, and the next row starts at 30.
    EXPECT_EQ(firstOfSecondRow->geometry().top(), chips[0]->geometry().bottom() + 1 + 6);
    EXPECT_EQ(chips[1]->geometry().left(), chips[0]->geometry().right() + 1 + 6);
    // Padding 10 leading, 6 trailing, 4 above and below around label and button.
    const auto* label = chips[0]->findChild<QLabel*>();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->geometry().left(), 10);
}

// A dialog as the settings build one: chip inputs above OK and Cancel.
struct ChipDialog {
    // Owns both inputs through its layout, so the two pointers are valid only as long as this
    // object lives.
    QDialog dialog;
    ChipInput* first;
    ChipInput* second;
    ChipDialog(const QStringList& items = {}) {
        auto* layout = new QVBoxLayout(&dialog);
        first = new ChipInput(items, "Protected terms");
        second = new ChipInput({}, "Banned words");
        layout->addWidget(first);
        layout->addWidget(second);
        // With no default button set, the box makes OK the default when the dialog is shown. A
        // Return that the field doesn't consume therefore accepts the dialog.
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
        layout->addWidget(buttons);
        QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
        QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
        dialog.show();
        QApplication::processEvents();
    }
};

TEST(ChipInputDialogTest, ReturnAddsTheChipOfItsOwnFieldAndKeepsTheDialogOpen) {
    ChipDialog sheet;
    sheet.first->field()->setText("draft of the other field");
    sheet.second->field()->setFocus();
    QTest::keyClicks(sheet.second->field(), "spam");
    QTest::keyClick(sheet.second->field(), Qt::Key_Return);
    EXPECT_TRUE(sheet.dialog.isVisible());
    EXPECT_EQ(sheet.second->items(), (QStringList{"spam"}));
    EXPECT_TRUE(sheet.first->items().isEmpty());
    EXPECT_EQ(sheet.first->draft(), "draft of the other field");
    // Spaces are a draft too: nothing is added and the dialog stays.
    QTest::keyClicks(sheet.second->field(), "  ");
    QTest::keyClick(sheet.second->field(), Qt::Key_Return);
    EXPECT_TRUE(sheet.dialog.isVisible());
    EXPECT_EQ(sheet.second->items(), (QStringList{"spam"}));
    // Clicking Add never makes it the default: Return in an empty field goes to OK.
    sheet.second->field()->setText("ham");
    QTest::mouseClick(sheet.second->addButton(), Qt::LeftButton);
    // Push buttons in a dialog are auto-default and become the default on taking focus, which
    // would send the next Return to Add instead of OK.
    EXPECT_FALSE(sheet.second->addButton()->isDefault());
    sheet.second->field()->setFocus();
    QTest::keyClick(sheet.second->field(), Qt::Key_Return);
    EXPECT_EQ(sheet.second->items(), (QStringList{"spam", "ham"}));
    EXPECT_EQ(sheet.dialog.result(), QDialog::Accepted);
}

TEST(ChipInputDialogTest, ThirtyTermsOpenWithEveryRowVisible) {
    QStringList terms;
    for (int i = 1; i <= 30; ++i) {
        terms.append(QStringLiteral("protected term %1").arg(i));
    }
    ChipDialog sheet(terms);
    QApplication::processEvents();
    const auto chips = sheet.first->chips();
    ASSERT_EQ(chips.size(), 30);
    const QRect visible = sheet.dialog.rect();
    for (const QWidget* chip : chips) {
        // A chip's geometry is relative to its own parent, so it is mapped into the dialog before
        // being compared with the dialog's rectangle.
        const QRect inDialog(chip->mapTo(&sheet.dialog, QPoint(0, 0)), chip->size());
        EXPECT_TRUE(visible.contains(inDialog)) << chip->findChild<QLabel*>()->text().toStdString();
    }
    // A narrower window keeps every row: the minimum height grows with the rows.
    sheet.dialog.resize(260, sheet.dialog.height());
    // Wrapping at the new width changes the height needed, and layout requests are posted events.
    // The second pass handles those posted during the first.
    QApplication::processEvents();
    QApplication::processEvents();
    const QRect narrow = sheet.dialog.rect();
    // Confirms that the dialog really became this narrow. If a minimum width had stopped it, the
    // rows would not have wrapped again.
    EXPECT_EQ(narrow.width(), 260);
    for (const QWidget* chip : sheet.first->chips()) {
        // Takes the chip's lowest pixel row, hence height - 1 and the strict comparison: in a
        // dialog 600 high the last visible row is 599.
        const QPoint corner = chip->mapTo(&sheet.dialog, QPoint(0, chip->height() - 1));
        EXPECT_LT(corner.y(), narrow.height());
    }
}

}  // namespace
}  // namespace vantrel::app
