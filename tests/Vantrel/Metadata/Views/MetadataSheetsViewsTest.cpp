// The metadata sheets as widgets, offscreen: keys, focus and what the buttons do.
#include <gtest/gtest.h>

#include <functional>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "Vantrel/Design/TokenLabel.hpp"
#include "Vantrel/Metadata/Views/AddLocaleSheet.hpp"
#include "Vantrel/Metadata/Views/DiffView.hpp"
#include "Vantrel/Metadata/Views/GlossaryEditor.hpp"
#include "tests/support/FakePushReviewController.hpp"
#include "tests/support/ScopedICULocale.hpp"

namespace vantrel::app {
namespace {

using vantrel::testing::FakePushReviewController;

class AnsweringAlerts final : public Alerts {
public:
    void notice(const QString&, const QString&) override {}
    bool confirm(const QString& title, const QString&, const QString& action, Role role) override {
        // The title is recorded first, then the hook runs, and only then is the answer given. A
        // change made by the hook therefore lands between the click and the confirmed action.
        asked.push_back(title);
        // Calling an empty std::function throws, so a test without a hook skips the call.
        if (whileAsking)
            whileAsking();
        // The function returns a value, and GoogleTest's fatal ASSERT macros work only in void
        // functions, so EXPECT is used here.
        EXPECT_TRUE(action == QStringLiteral("Push") || action == QStringLiteral("Overwrite"))
            << action.toStdString();
        EXPECT_EQ(role, Role::destructive);
        return answer;
    }
    // True stands for a user who confirms; a test that needs a refusal sets it to false.
    bool answer = true;
    std::vector<QString> asked;
    std::function<void()> whileAsking;  // what happens while the question is up
};

TEST(DiffViewTest, EscapeDoesNothingWhileTheControllerIsBusy) {
    FakePushReviewController controller;
    controller.setPending({PendingChange("de-DE", FieldType::name, "", "Notizen", true)});
    AnsweringAlerts alerts;
    DiffView view(controller, &alerts);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    // Rows are looked up by "locale/field", and a pending change starts out ticked.
    EXPECT_TRUE(view.checkBox("de-DE/name")->isChecked());

    view.pushButton()->click();
    ASSERT_EQ(alerts.asked, (std::vector<QString>{QStringLiteral("Push 1 change to App Store Connect?")}));
    // The fake records the push without changing its own status, so the running and failed states
    // are set by hand below.
    ASSERT_EQ(controller.pushes.size(), 1u);
    controller.setStatus({OperationStatus::Kind::pushing, 0, 1, "Resolving ASC IDs…"});
    EXPECT_FALSE(view.cancelButton()->isEnabled());
    QTest::keyClick(&view, Qt::Key_Escape);
    // Closing the window is a second way out besides Escape, and it too must be refused during a
    // push.
    view.close();
    EXPECT_TRUE(view.isVisible());

    // A failure ends the busy state, so the same key now closes the sheet, with the rejected
    // result.
    controller.setStatus({OperationStatus::Kind::failed, 0, 0, "App Store ID is empty."});
    QTest::keyClick(&view, Qt::Key_Escape);
    EXPECT_FALSE(view.isVisible());
    EXPECT_EQ(view.result(), QDialog::Rejected);
}

// A screenshot transfer that began while the confirmation was up: the push is refused in words, Push
// says why it is off, and the sheet still closes.
TEST(DiffViewTest, APushRefusedForATransferSaysWhyAndTheSheetStillCloses) {
    FakePushReviewController controller;
    controller.setPending({PendingChange("de-DE", FieldType::name, "", "Notizen", true)});
    AnsweringAlerts alerts;
    // The transfer begins inside confirm(), when the click has already got past a button that was
    // still enabled.
    alerts.whileAsking = [&] { controller.setTransferring(true); };
    DiffView view(controller, &alerts);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));

    view.pushButton()->click();
    // The push does reach the controller. The refusal shows up afterwards in the status line, not
    // as a missing call.
    ASSERT_EQ(controller.pushes.size(), 1u);
    EXPECT_EQ(view.model().statusLine().text, QStringLiteral("Another operation is running."));
    EXPECT_FALSE(view.pushButton()->isEnabled());
    EXPECT_EQ(view.pushButton()->toolTip(), QStringLiteral("Another operation is running."));
    // Unlike a running push, someone else's transfer does not hold the sheet open.
    EXPECT_TRUE(view.cancelButton()->isEnabled());
    QTest::keyClick(&view, Qt::Key_Escape);
    EXPECT_FALSE(view.isVisible());
}

TEST(DiffViewTest, ARowTickChangesTheSelectionAndADeclinedAlertSendsNothing) {
    FakePushReviewController controller;
    controller.setPending({PendingChange("de-DE", FieldType::name, "a", "b", false),
                           PendingChange("fr-FR", FieldType::name, "a", "", false)});
    AnsweringAlerts alerts;
    alerts.answer = false;
    DiffView view(controller, &alerts);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    // Unticks one of two rows. The push button then counts 1 change in the singular, and the
    // selection button offers to select all, since one row is now left out.
    view.checkBox("fr-FR/name")->click();
    EXPECT_EQ(view.pushButton()->text(), QStringLiteral("Push 1 change"));
    EXPECT_EQ(view.selectionButton()->text(), QStringLiteral("Select all"));
    // The alert answers no, so the controller must not see a push.
    view.pushButton()->click();
    EXPECT_TRUE(controller.pushes.empty());
}

// A change held back as changed on App Store Connect shows the live value under its own title and
// takes the user's word: pull the field, or overwrite after a confirmation.
TEST(DiffViewTest, AHeldBackChangeShowsTheLiveValueAndOffersPullOrOverwrite) {
    FakePushReviewController controller;
    controller.setPending({PendingChange("de-DE", FieldType::description, "Gezogen.", "Lokal.", false),
                           PendingChange("en-US", FieldType::name, "Notes", "Notes+", false)});
    AnsweringAlerts alerts;
    DiffView view(controller, &alerts);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    // Counts the labels whose whole text matches, which tells how many rows carry a given title.
    const auto titled = [&](const QString& text) {
        int count = 0;
        for (auto* label : view.findChildren<TokenLabel*>())
            count += label->text() == text ? 1 : 0;
        return count;
    };
    EXPECT_EQ(titled(QStringLiteral("Last pulled from App Store Connect")), 2);
    // rowAction gives null when the row has no such button, so this proves absence and not just a
    // disabled state.
    EXPECT_EQ(view.rowAction("de-DE/description", QStringLiteral("Overwrite")), nullptr);

    // One of the two rows changes its title, so the count of 2 splits into 1 and 1, and the en-US
    // row stays as it was.
    controller.setChangedOnASC({{"de-DE/description", "Von MCP geändert."}});

    EXPECT_EQ(titled(QStringLiteral("On App Store Connect now")), 1);
    EXPECT_EQ(titled(QStringLiteral("Last pulled from App Store Connect")), 1);
    EXPECT_EQ(view.rowAction("en-US/name", QStringLiteral("Overwrite")), nullptr);
    // The fake only notes the request, so the row stays held back and still has its Overwrite
    // button for the next step.
    view.rowAction("de-DE/description", QStringLiteral("Pull this field"))->click();
    EXPECT_EQ(controller.pulledLive, (std::vector<std::string>{"de-DE/description"}));
    // Overwriting asks first. The recorded title names the locale and field, and the default
    // answer lets the action through.
    view.rowAction("de-DE/description", QStringLiteral("Overwrite"))->click();
    EXPECT_EQ(alerts.asked.back(), QStringLiteral("Overwrite de-DE · Description on App Store Connect?"));
    EXPECT_EQ(controller.overwritten, (std::vector<std::string>{"de-DE/description"}));

    // While a push runs the row keeps its button but disables it.
    controller.setStatus({OperationStatus::Kind::pushing, 0, 1, "Resolving ASC IDs…"});
    EXPECT_FALSE(view.rowAction("de-DE/description", QStringLiteral("Overwrite"))->isEnabled());
}

TEST(AddLocaleSheetTest, ReturnAddsTheFirstCodeOnce) {
    std::vector<std::string> created;
    // The sheet reports a choice through this callback. Collecting the codes in a list shows both
    // which one was added and how often.
    AddLocaleSheet sheet({"fr-FR", "ja"}, [&](const std::string& code) { created.push_back(code); });
    sheet.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
    EXPECT_EQ(sheet.list()->count(), 2);
    QTest::keyClick(sheet.searchField(), Qt::Key_Return);
    // The list must hold exactly one entry: a Return handled by both the search field and the
    // default button would add the code twice.
    EXPECT_EQ(created, (std::vector<std::string>{"fr-FR"}));
    EXPECT_EQ(sheet.result(), QDialog::Accepted);
}

// The search field keeps the keyboard: Down and Up move the highlight among the rows it shows, and
// the button names what Return adds.
TEST(AddLocaleSheetTest, DownInTheSearchFieldMovesTheHighlightReturnAddsIt) {
    // The search below uses the language's English name, so the locale that display names come
    // from is pinned.
    vantrel::testing::ScopedICULocale english("en_US");
    std::vector<std::string> created;
    AddLocaleSheet sheet({"de-DE", "fr-CA", "fr-FR", "ja"},
                         [&](const std::string& code) { created.push_back(code); });
    sheet.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
    // "French" matches fr-CA and fr-FR. The first of them is highlighted at once, and the button
    // names it.
    QTest::keyClicks(sheet.searchField(), "French");
    ASSERT_EQ(sheet.list()->count(), 2);
    EXPECT_EQ(sheet.addButton()->text(), QStringLiteral("Add fr-CA"));

    QTest::keyClick(sheet.searchField(), Qt::Key_Down);
    QTest::keyClick(sheet.searchField(), Qt::Key_Down);  // stays on the last row shown
    EXPECT_EQ(sheet.list()->currentItem()->data(Qt::UserRole).toString(), QStringLiteral("fr-FR"));
    EXPECT_EQ(sheet.addButton()->text(), QStringLiteral("Add fr-FR"));
    // Up goes back to fr-CA and Down returns to fr-FR, so the Return that follows adds fr-FR.
    QTest::keyClick(sheet.searchField(), Qt::Key_Up);
    QTest::keyClick(sheet.searchField(), Qt::Key_Down);
    QTest::keyClick(sheet.searchField(), Qt::Key_Return);

    EXPECT_EQ(created, (std::vector<std::string>{"fr-FR"}));
}

TEST(AddLocaleSheetTest, ReturnAfterASearchAddsTheRowItShows) {
    vantrel::testing::ScopedICULocale english("en_US");
    std::vector<std::string> created;
    AddLocaleSheet sheet({"ar-SA", "ca", "de-DE", "fr-FR"},
                         [&](const std::string& code) { created.push_back(code); });
    sheet.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
    // de-DE was the third row before the search. The highlight has to move to the row that is
    // left, or Return would have nothing visible to add.
    QTest::keyClicks(sheet.searchField(), "German");
    ASSERT_EQ(sheet.list()->count(), 1);
    ASSERT_NE(sheet.list()->currentItem(), nullptr);
    EXPECT_EQ(sheet.list()->currentItem()->data(Qt::UserRole).toString(), QStringLiteral("de-DE"));
    QTest::keyClick(sheet.searchField(), Qt::Key_Return);
    EXPECT_EQ(created, (std::vector<std::string>{"de-DE"}));
    EXPECT_EQ(sheet.result(), QDialog::Accepted);
}

TEST(AddLocaleSheetTest, ASearchThatShowsNoRowDisablesAdd) {
    int calls = 0;
    AddLocaleSheet sheet({"fr-FR", "ja"}, [&](const std::string&) { ++calls; });
    sheet.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
    QTest::keyClicks(sheet.searchField(), "xyz");
    EXPECT_EQ(sheet.list()->count(), 0);
    EXPECT_FALSE(sheet.addButton()->isEnabled());
    // Return with no matching row must neither call back nor close the sheet, so the user can
    // correct the search.
    QTest::keyClick(sheet.searchField(), Qt::Key_Return);
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(sheet.isVisible());
}

TEST(AddLocaleSheetTest, WithNothingToAddOnlyCancelWorks) {
    int calls = 0;
    AddLocaleSheet sheet({}, [&](const std::string&) { ++calls; });
    sheet.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
    // Without locales the sheet has no list at all, so list() can be null and must be checked by
    // anyone who uses it.
    EXPECT_EQ(sheet.list(), nullptr);
    EXPECT_FALSE(sheet.addButton()->isEnabled());
    // The key goes to the sheet itself, and closing this way must not call the callback.
    QTest::keyClick(&sheet, Qt::Key_Escape);
    EXPECT_FALSE(sheet.isVisible());
    EXPECT_EQ(calls, 0);
}

TEST(GlossaryEditorTest, TypingAWordInARowKeepsItsFocusAndWritesBack) {
    GlossaryEditorModel model(Glossary{{"de-DE", {{"invoice", "Rechnung"}}}});
    GlossaryEditor editor(model);
    editor.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
    ASSERT_EQ(editor.rows().size(), 1u);
    // The pointer is kept to compare it later: the same widget in the row proves that writing back
    // did not rebuild the row under the user's cursor.
    QLineEdit* target = editor.rows()[0].target;
    target->setFocus();
    // hasFocus() is true only in the active window, so the editor is made active explicitly.
    QApplication::setActiveWindow(&editor);
    // Moves the cursor to the end without selecting, so the typed letters are appended: "Rechnung"
    // and "sbetrag" make "Rechnungsbetrag".
    target->end(false);
    QTest::keyClicks(target, "sbetrag");
    QApplication::processEvents();
    EXPECT_EQ(model.glossary().at("de-DE").at("invoice"), "Rechnungsbetrag");
    ASSERT_EQ(editor.rows().size(), 1u);
    EXPECT_EQ(editor.rows()[0].target, target);
    EXPECT_TRUE(target->hasFocus());
}

TEST(GlossaryEditorTest, ARowTypedIntoAnothersPhraseSaysSoWhileTyped) {
    GlossaryEditorModel model(Glossary{{"de-DE", {{"invoice", "Rechnung"}, {"tax", "Steuer"}}}});
    GlossaryEditor editor(model);
    editor.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
    ASSERT_EQ(editor.rows().size(), 2u);
    // The second row is "tax", as the phrases come in sorted order.
    QLineEdit* source = editor.rows()[1].source;
    source->setFocus();
    QApplication::setActiveWindow(&editor);
    // With everything selected, the first typed letter replaces "tax" instead of adding to it.
    source->selectAll();
    QTest::keyClicks(source, "invoic");
    EXPECT_FALSE(editor.rows()[1].clash->isVisible());
    // The last letter makes the two phrases equal. Both rows are marked, not just the one being
    // typed in.
    QTest::keyClicks(source, "e");
    EXPECT_TRUE(editor.rows()[0].clash->isVisible());
    EXPECT_TRUE(editor.rows()[1].clash->isVisible());
    EXPECT_EQ(editor.rows()[1].clash->text().toStdString(), GlossaryEditorModel::clashText("de-DE"));
    QTest::keyClick(source, Qt::Key_Tab);  // the edit ends: both rows stay
    QApplication::processEvents();
    // One locale cannot hold two targets under the same phrase. The model therefore keeps
    // "invoic", the last phrase that did not clash, together with its target "Steuer".
    ASSERT_EQ(editor.rows().size(), 2u);
    // Stored as it was before the clash: no target was dropped.
    EXPECT_EQ(model.glossary(), (Glossary{{"de-DE", {{"invoic", "Steuer"}, {"invoice", "Rechnung"}}}}));
    // One more letter makes the phrase differ from the other row's again, and the warning goes
    // away.
    QTest::keyClicks(editor.rows()[1].source, "s");
    EXPECT_FALSE(editor.rows()[1].clash->isVisible());
}

TEST(GlossaryEditorTest, AddRowAddsOnReturnAndAnOutsideChangeReplacesTheRows) {
    GlossaryEditorModel model;
    GlossaryEditor editor(model);
    editor.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
    EXPECT_TRUE(editor.emptyText()->isVisible());
    EXPECT_EQ(editor.localePicker()->currentText(), QStringLiteral("de-DE"));
    // The number of locales offered is fixed here, so a change to that list has to be made in this
    // test as well.
    EXPECT_EQ(editor.localePicker()->count(), 40);
    QTest::keyClicks(editor.sourceField(), "invoice");
    QTest::keyClick(editor.targetField(), Qt::Key_Return);  // no target yet: nothing
    EXPECT_TRUE(model.glossary().empty());
    EXPECT_FALSE(editor.addButton()->isEnabled());
    // With both fields filled the button is enabled, and Return adds the pair under the locale
    // shown in the picker, de-DE.
    QTest::keyClicks(editor.targetField(), "Rechnung");
    EXPECT_TRUE(editor.addButton()->isEnabled());
    QTest::keyClick(editor.targetField(), Qt::Key_Return);
    EXPECT_EQ(model.glossary(), (Glossary{{"de-DE", {{"invoice", "Rechnung"}}}}));
    // The draft is cleared after adding, so the next pair can be typed at once.
    EXPECT_EQ(editor.sourceField()->text(), QString());
    EXPECT_EQ(editor.rows().size(), 1u);

    // A glossary set from outside the editor replaces the de-DE row with two new ones, unlike
    // typing in a row, which keeps the row's widgets.
    model.setGlossary({{"fr-FR", {{"a", "b"}, {"c", "d"}}}});
    ASSERT_EQ(editor.rows().size(), 2u);
    EXPECT_EQ(editor.rows()[1].source->text(), QStringLiteral("c"));
}

}  // namespace
}  // namespace vantrel::app
