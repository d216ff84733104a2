// The field editor sheet and the Metadata tab over a real metadata controller whose folder holds one editable
// context: sizes, counter, panes, Save and Reset rules, the two questions, a failed save; the tab's cell
// clicks, requests and waiting sheets, the banner's cases, the pull without a folder and the empty matrix's
// pull asking on the app screen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextDocument>
#include <QTextOption>

#include "Core/Stores/ContextsStore.hpp"
#include "Vantrel/AppDetail/Views/AppDetailView.hpp"
#include "Vantrel/Design/LocaleFlag.hpp"
#include "Vantrel/Design/SheetHeader.hpp"
#include "Vantrel/Design/TokenLabel.hpp"
#include "Vantrel/Foundation/AppsQuery.hpp"
#include "Vantrel/Metadata/FieldEditorModel.hpp"
#include "Vantrel/Metadata/MetadataMatrixModel.hpp"
#include "Vantrel/Metadata/StatusBannerContent.hpp"
#include "Vantrel/Metadata/Views/AddLocaleSheet.hpp"
#include "Vantrel/Metadata/Views/DiffView.hpp"
#include "Vantrel/Metadata/Views/EnglishExpansionSheet.hpp"
#include "Vantrel/Metadata/Views/FieldEditorSheet.hpp"
#include "Vantrel/Metadata/Views/KeywordChip.hpp"
#include "Vantrel/Metadata/Views/MatrixEmptyState.hpp"
#include "Vantrel/Metadata/Views/MetadataMatrix.hpp"
#include "Vantrel/Metadata/Views/MetadataSheetFactory.hpp"
#include "Vantrel/Metadata/Views/MetadataStatusBanner.hpp"
#include "Vantrel/Metadata/Views/MetadataTab.hpp"
#include "Vantrel/Platform/AppIconCache.hpp"
#include "tests/Vantrel/Metadata/MetadataControllerSupport.hpp"
#include "tests/Vantrel/Support.hpp"
#include "tests/support/AnsweringAlerts.hpp"
#include "tests/support/ManualScheduler.hpp"
#include "tests/support/ManualTaskPool.hpp"
#include "tests/support/ScriptedHTTPClient.hpp"

namespace vantrel::app::testing {
namespace {

// Every fixture test starts from a folder on disk and a controller over it, built by controller()
// or, where the folder must look different, by hand through makeController(). Two aliases below
// give this one fixture two suite names, so both suites share the same starting texts.
class MetadataViewsFixture : public MetadataControllerFixture {
protected:
    const PlatformContext next{ASCPlatform::iOS, AppStoreVersionStateClass::editable, "2.1",
                               "PREPARE_FOR_SUBMISSION", "v1"};
    // A test sets the answer before the step that asks and reads the recorded questions
    // afterwards. As a fixture member it outlives the sheets and tabs that a test body creates
    // with it.
    vantrel::testing::AnsweringAlerts alerts;
    MetadataFolder folder() const { return MetadataFolder(root).scoped(next); }

    // Fills the folder before the controller exists; tests that write more files afterwards call
    // reloadFromDisk(). The shadow is the last pulled value: en-US equals its shadow, while de-DE
    // says "Ordnern" against "Mappen". That leaves exactly one pending edit, which the Reset tests
    // and the review's "1 of 1 selected" depend on. Changing these texts changes those
    // expectations.
    std::unique_ptr<MetadataController> controller(const std::string& sourceLocale = "en-US") {
        ManagedApp app = makeApp();
        app.sourceLocale = sourceLocale;
        store->save(app);
        // The second argument is the id of the selected context, and "IOS-editable" is the id of
        // next, the same context that folder() is scoped to.
        ContextsStore(root).save({next}, "IOS-editable");
        folder().write("Now with folders.", "en-US", FieldType::promotionalText);
        folder().writeShadow("Now with folders.", "en-US", FieldType::promotionalText);
        folder().write("Jetzt mit Ordnern.", "de-DE", FieldType::promotionalText);
        folder().writeShadow("Jetzt mit Mappen.", "de-DE", FieldType::promotionalText);
        return makeController(app);
    }

    // Opens an editor on one field, by default the German promotional text with its one pending
    // edit. The model gets a pointer to the controller, so the tests declare the controller first
    // and let the sheet be destroyed before it.
    std::unique_ptr<FieldEditorSheet> sheet(MetadataController& metadata, std::string target = "de-DE",
                                            FieldType field = FieldType::promotionalText,
                                            std::vector<TrackedKeyword> keywords = {}) {
        auto* model = new FieldEditorModel({"en-US", std::move(target), field}, &metadata);
        auto editor = std::make_unique<FieldEditorSheet>(model, "Notes", std::move(keywords), alerts);
        editor->setPalette(schemePalette(ColorScheme::light));
        editor->show();
        return editor;
    }
};

using FieldEditorSheetTest = MetadataViewsFixture;

// The minimum size depends on the field: 640 by 360 for promotional text, 880 by 540 for release
// notes.
TEST_F(FieldEditorSheetTest, OpensAtTheFieldsSizeWithTitleContextAndTwoPanes) {
    auto metadata = controller();
    auto editor = sheet(*metadata);
    EXPECT_EQ(editor->minimumSize(), QSize(640, 360));
    EXPECT_EQ(editor->header()->titleLabel()->text(),
              "Promotional text · " + localeFlagEmoji("de-DE") + " de-DE");
    EXPECT_EQ(editor->header()->contextLabel()->text(),
              "Notes · translated from en-US · limit 170 characters");
    // Asserted rather than expected, because the next line dereferences it and the source locale's
    // editor has no such pane.
    ASSERT_NE(editor->sourceText(), nullptr);
    EXPECT_EQ(editor->sourceText()->toPlainText(), "Now with folders.");
    EXPECT_EQ(editor->editor()->toPlainText(), "Jetzt mit Ordnern.");
    EXPECT_TRUE(editor->retranslateButton()->isEnabled());
    // Save compares the text with the file, not with the last pull: de-DE has a pending edit here,
    // yet nothing has been typed.
    EXPECT_FALSE(editor->saveButton()->isEnabled());
    EXPECT_EQ(sheet(*metadata, "en-US", FieldType::releaseNotes)->minimumSize(), QSize(880, 540));
}

// Arabic reads from the right; the source pane keeps its own script's direction.
TEST_F(FieldEditorSheetTest, AnRTLLocaleIsEditedRightToLeft) {
    // Nothing was written for ar-SA, so its text is empty and the direction has to come from the
    // locale, not from the letters in the field.
    auto metadata = controller();
    auto editor = sheet(*metadata, "ar-SA");
    // The direction is set in two places, the widget's layout and the document's text option, and
    // both are checked because one does not prove the other.
    EXPECT_EQ(editor->editor()->layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(editor->editor()->document()->defaultTextOption().textDirection(), Qt::RightToLeft);
    EXPECT_EQ(editor->sourceText()->document()->defaultTextOption().textDirection(), Qt::LeftToRight);
    // The left-to-right case shows that the setting follows the locale and does not apply to every
    // target.
    EXPECT_EQ(sheet(*metadata)->editor()->layoutDirection(), Qt::LeftToRight);
}

// Here target and source are the same locale, so there is nothing to translate from: the source
// pane is null, not merely hidden, and callers must check it before use.
TEST_F(FieldEditorSheetTest, TheSourceLocaleHasOnePaneAndNoRetranslate) {
    auto metadata = controller();
    auto editor = sheet(*metadata, "en-US");
    EXPECT_EQ(editor->sourceText(), nullptr);
    EXPECT_EQ(editor->header()->contextLabel()->text(), "Notes · source locale · limit 170 characters");
    EXPECT_FALSE(editor->retranslateButton()->isEnabled());
}

TEST_F(FieldEditorSheetTest, CounterAndBorderAtTheLimit) {
    auto metadata = controller();
    auto editor = sheet(*metadata);
    // The emoji takes two UTF-16 units, so this QString has a length of 171, but the counter must
    // show 169 + 1 = 170 characters. Counting with QString::size() would wrongly report the text
    // as over the limit.
    editor->editor()->setPlainText(QString(169, QLatin1Char('a')) + QStringLiteral("😀"));
    EXPECT_EQ(editor->counterLabel()->text(), "170/170");
    EXPECT_EQ(editor->counterSymbol()->symbol(), "character.cursor.ibeam");
    // The limit itself is still allowed; the warning symbol and border start at 171.
    EXPECT_FALSE(editor->editorShowsOverLimit());
    editor->editor()->setPlainText(QString(171, QLatin1Char('a')));
    EXPECT_EQ(editor->counterLabel()->text(), "171/170");
    EXPECT_EQ(editor->counterSymbol()->symbol(), "exclamationmark.triangle.fill");
    EXPECT_TRUE(editor->editorShowsOverLimit());
    EXPECT_TRUE(editor->saveButton()->isEnabled());  // over the limit only warns
}

// Two comparisons run side by side: Save is on while the text differs from the file, Reset is on
// while it differs from the shadow. With "Ordnern" in the file and "Mappen" in the shadow, the
// sheet opens with Save off and Reset on.
TEST_F(FieldEditorSheetTest, SaveAndResetFollowTheTextAndTheLastPulledValue) {
    auto metadata = controller();
    auto editor = sheet(*metadata);
    EXPECT_TRUE(editor->resetButton()->isEnabled());
    EXPECT_EQ(editor->resetButton()->toolTip(),
              "Replace the text with the last-pulled App Store Connect value");
    editor->editor()->setPlainText(QStringLiteral("Jetzt mit Ordnern!"));
    EXPECT_TRUE(editor->saveButton()->isEnabled());
    editor->editor()->setPlainText(QStringLiteral("Jetzt mit Ordnern."));
    EXPECT_FALSE(editor->saveButton()->isEnabled());  // the baseline typed back
    // Reset changes only the text in the editor. It now equals the shadow, so Reset goes off, but
    // it differs from the file, so Save goes on and the value still has to be saved.
    editor->pressReset();
    EXPECT_EQ(editor->editor()->toPlainText(), "Jetzt mit Mappen.");
    EXPECT_FALSE(editor->resetButton()->isEnabled());
    EXPECT_TRUE(editor->saveButton()->isEnabled());
    editor->activateWindow();  // the save key belongs to the active window
    // Window activation arrives through the event loop, so the test must wait for it before it
    // sends the key.
    ASSERT_TRUE(QTest::qWaitForWindowActive(editor.get()));
    // In a field with several lines plain Return types a line break, so saving needs the Control
    // modifier. A save that succeeds also closes the sheet.
    QTest::keyClick(editor->editor(), Qt::Key_Return, Qt::ControlModifier);
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(folder().read("de-DE", FieldType::promotionalText), "Jetzt mit Mappen.");

    // No shadow was written for ja, so there is no value to reset to and the tooltip gives that as
    // the reason.
    auto without = sheet(*metadata, "ja");
    EXPECT_FALSE(without->resetButton()->isEnabled());
    EXPECT_EQ(without->resetButton()->toolTip(), "No App Store Connect snapshot — pull first.");
}

TEST_F(FieldEditorSheetTest, ReturnTypesALineBreakAndEscapeAsksBeforeDiscarding) {
    auto metadata = controller();
    auto editor = sheet(*metadata);
    // The cursor goes to the end first, so that the line break lands behind the full stop, where
    // the expected text has it.
    editor->editor()->moveCursor(QTextCursor::End);
    QTest::keyClick(editor->editor(), Qt::Key_Return);
    EXPECT_EQ(editor->editor()->toPlainText(), "Jetzt mit Ordnern.\n");
    EXPECT_TRUE(editor->isVisible());
    // False stands for the button that refuses the action. The question is still recorded, which
    // is how the test knows that it was asked.
    alerts.answer = false;  // Keep Editing
    QTest::keyClick(editor->editor(), Qt::Key_Escape);
    ASSERT_EQ(alerts.questions.size(), 1U);
    EXPECT_EQ(alerts.questions[0].title, "Discard your changes?");
    EXPECT_EQ(alerts.questions[0].action, "Discard");
    EXPECT_TRUE(editor->isVisible());
    alerts.answer = true;
    // Closing the window goes through the same question as Escape, so this is the second one
    // recorded.
    editor->close();
    EXPECT_FALSE(editor->isVisible());
    // Discarding leaves the file as it was; the typed line break never reached it.
    EXPECT_EQ(folder().read("de-DE", FieldType::promotionalText), "Jetzt mit Ordnern.");
    // a clean editor closes without asking
    auto clean = sheet(*metadata);
    clean->cancelButton()->click();
    EXPECT_FALSE(clean->isVisible());
    // Still two, one from Escape and one from close(): cancelling the unchanged editor added none.
    EXPECT_EQ(alerts.questions.size(), 2U);
}

// A line break must not reach the file of a one-line field. Typing cannot insert one, and pasted
// text that holds one stays visible but blocks Save until it is gone.
TEST_F(FieldEditorSheetTest, InAOneLineFieldReturnSavesAndAPastedLineBreakKeepsSaveOff) {
    auto metadata = controller();
    for (const FieldType field : {FieldType::name, FieldType::subtitle, FieldType::keywords}) {
        auto editor = sheet(*metadata, "de-DE", field);
        editor->editor()->setPlainText(QStringLiteral("Notizen"));
        editor->editor()->moveCursor(QTextCursor::End);
        // Shift+Return would normally insert a line separator in a text edit. Here it must neither
        // change the text nor close the sheet, which the following steps go on using.
        QTest::keyClick(editor->editor(), Qt::Key_Return, Qt::ShiftModifier);
        EXPECT_EQ(editor->editor()->toPlainText(), "Notizen");
        EXPECT_FALSE(editor->lineBreakNotice()->isVisible());

        editor->editor()->insertPlainText(QStringLiteral("\nPro"));  // pasted
        // The line break counts as a character: 7 for "Notizen", 1 for the break and 3 for "Pro"
        // make 11. The limit after the slash differs from field to field.
        EXPECT_EQ(editor->counterLabel()->text(), QStringLiteral("11/%1").arg(maxLength(field)));
        EXPECT_TRUE(editor->lineBreakNotice()->isVisible());
        EXPECT_FALSE(editor->saveButton()->isEnabled());
        // Return is the save key here, but it obeys the same rule as the button: while Save is
        // off, the sheet stays open.
        QTest::keyClick(editor->editor(), Qt::Key_Return);
        EXPECT_TRUE(editor->isVisible());

        // Also 11 characters, with a space in place of the break, so only the line break can have
        // been what held Save back.
        editor->editor()->setPlainText(QStringLiteral("Notizen Pro"));
        EXPECT_FALSE(editor->lineBreakNotice()->isVisible());
        QTest::keyClick(editor->editor(), Qt::Key_Return);
        EXPECT_FALSE(editor->isVisible());
        EXPECT_EQ(folder().read("de-DE", field), "Notizen Pro");
    }
}

// Retranslating replaces what was typed, so unsaved text brings up a question first. Refusing must
// leave the model idle.
TEST_F(FieldEditorSheetTest, RetranslateOverUnsavedTextAsksAndLocksTheText) {
    auto metadata = controller();
    auto editor = sheet(*metadata);
    editor->editor()->setPlainText(QStringLiteral("Getippt"));
    alerts.answer = false;
    editor->pressRetranslate();
    ASSERT_EQ(alerts.questions.size(), 1U);
    EXPECT_EQ(editor->model().status().kind, FieldEditorModel::Status::Kind::idle);
    // The reply is scripted only after the refused attempt, so it belongs to the second press.
    claude->reply("Jetzt mit Ordnern und Tags.");
    alerts.answer = true;
    editor->pressRetranslate();
    // Checked before the event loop runs again: the lock must already hold when pressRetranslate()
    // returns, or keystrokes could still change text that the translation is about to replace.
    EXPECT_TRUE(editor->editor()->isReadOnly());
    EXPECT_FALSE(editor->progressRow()->isHidden());
    EXPECT_FALSE(editor->saveButton()->isEnabled());
    // Runs events until the status leaves translating, whether by success or failure; the text
    // checked below tells which it was.
    ASSERT_TRUE(processUntil(
        [&] { return editor->model().status().kind != FieldEditorModel::Status::Kind::translating; }));
    EXPECT_FALSE(editor->editor()->isReadOnly());
    EXPECT_EQ(editor->editor()->toPlainText(), "Jetzt mit Ordnern und Tags.");
    EXPECT_FALSE(editor->saveButton()->isEnabled());  // the file holds the translation
}

// QPlainTextEdit::toPlainText() turns no-break spaces into ordinary ones, so text taken from it
// would damage French punctuation on every save. The checks therefore read the file and the
// model's targetText(), never the widget's plain text.
TEST_F(FieldEditorSheetTest, SaveAndResetKeepEveryCharacterNobodyTouched) {
    auto metadata = controller();
    // French punctuation with no-break and narrow no-break spaces, over two lines.
    const std::string french = "Nouveau\u00A0: les dossiers\u00A0!\n\u00AB\u202FId\u00E9es\u202F\u00BB";
    folder().write(french, "fr-FR", FieldType::promotionalText);
    folder().writeShadow(french + " 10\u00A0%", "fr-FR", FieldType::promotionalText);
    // These files were written after the controller was built, so it has to read the folder again
    // before a sheet opens on them.
    metadata->reloadFromDisk();
    auto editor = sheet(*metadata, "fr-FR");
    // If the altered spaces counted as an edit, Save would be on as soon as the sheet opened.
    EXPECT_FALSE(editor->saveButton()->isEnabled());  // opening changes nothing

    editor->editor()->moveCursor(QTextCursor::End);
    QTest::keyClicks(editor->editor(), "+");
    editor->pressSave();
    // One typed character must cost nothing else: the file holds the old text with all its special
    // spaces, plus the "+".
    EXPECT_EQ(folder().read("fr-FR", FieldType::promotionalText), french + "+");

    auto again = sheet(*metadata, "fr-FR");
    again->pressReset();
    // Reset must bring the shadow over exactly, including the no-break space between "10" and the
    // percent sign.
    EXPECT_EQ(again->model().targetText(), french + " 10\u00A0%");
    again->pressSave();
    EXPECT_EQ(folder().read("fr-FR", FieldType::promotionalText), french + " 10\u00A0%");
}

TEST_F(FieldEditorSheetTest, AFailedSaveStaysOpenWithTheMessage) {
    auto metadata = controller();
    auto editor = sheet(*metadata);
    editor->editor()->setPlainText(QStringLiteral("Neu."));
    const auto file = folder().fileURL("de-DE", FieldType::promotionalText);
    // A directory with something in it takes the place of the file, so the write fails on the path
    // itself. Removing permissions would not stop a test run as root. The file has to go first,
    // because a directory cannot be created over it.
    fs::remove(file);
    fs::create_directories(file / "blocked");
    editor->pressSave();
    EXPECT_TRUE(editor->isVisible());
    EXPECT_FALSE(editor->errorLabel()->isHidden());
    EXPECT_TRUE(editor->errorLabel()->text().startsWith(QStringLiteral("Could not save: ")));
    // The text is still unsaved, so Save stays on and the user can try again.
    EXPECT_TRUE(editor->saveButton()->isEnabled());
}

// Only keywords of the locale's storefront count: for en-US those are the two with "us", and the
// "de" one is left out. The summary therefore reads "of 2" although three were passed in.
TEST_F(FieldEditorSheetTest, KeywordCoverageFollowsEachKeystroke) {
    auto metadata = controller();
    auto keyword = [](std::string id, std::string term, std::string country) {
        return TrackedKeyword(std::move(id), std::move(term), country, "", {}, {}, std::nullopt);
    };
    auto editor =
        sheet(*metadata, "en-US", FieldType::description,
              {keyword("1", "Photo", "us"), keyword("2", "notes", "us"), keyword("3", "fotos", "de")});
    EXPECT_FALSE(editor->coverageSection()->isHidden());
    // Matching ignores case and accepts a term inside a longer word, so "Photo" is found in
    // "photography" and "notes" in "Notes".
    editor->editor()->setPlainText(QStringLiteral("Notes for photography"));
    EXPECT_EQ(editor->coverageSummary()->text(), "2 of 2");
    auto chips = editor->chipsHolder()->findChildren<KeywordChip*>();
    ASSERT_EQ(chips.size(), 2);
    EXPECT_TRUE(chips[0]->chip().aboveTheFold);
    // With 171 letters and a space in front, "photo" starts at character 173. It is still covered,
    // but too late to be above the fold, and "notes" is gone, which gives 1 of 2.
    editor->editor()->setPlainText(QString(171, QLatin1Char('x')) + QStringLiteral(" photo"));
    EXPECT_EQ(editor->coverageSummary()->text(), "1 of 2");
    // Looked up again after the text changed, so the checks do not rely on chip pointers from
    // before the change.
    chips = editor->chipsHolder()->findChildren<KeywordChip*>();
    EXPECT_TRUE(chips[0]->chip().covered);
    EXPECT_FALSE(chips[0]->chip().aboveTheFold);
    // no keywords for the storefront: no section
    EXPECT_TRUE(sheet(*metadata, "ja")->coverageSection()->isHidden());
}

// Renders the editor to field-editor-<state>-<scheme>.png beside the design gallery, with the design style.
TEST_F(FieldEditorSheetTest, Gallery) {
    // The style applies for as long as this object lives, so it is created before any widget and
    // kept to the end of the test.
    const testing::ScopedDesignStyle style;
    auto save = [](const char* name, QWidget& widget, QSize size) {
        testing::saveSchemeRenders(widget, QStringLiteral("field-editor-") + QString::fromLatin1(name), size);
    };
    auto metadata = controller();
    const std::string english =
        "Write it down before it's gone. Notes keeps your ideas, lists and plans in one calm "
        "place, synced across your devices.\n\nSearch every note in an instant, pin the "
        "ones that matter and share a list with one tap. Works offline.";
    folder().write(english, "en-US", FieldType::description);
    folder().write(
        "Schreib es auf, bevor es weg ist. Notes hält deine Ideen, Listen und Pläne an einem ruhigen "
        "Ort, synchron auf all deinen Geräten.\n\nDurchsuche jede Notiz sofort und teile Listen.",
        "de-DE", FieldType::description);
    metadata->reloadFromDisk();
    auto keyword = [&](const char* id, const char* term) {
        return TrackedKeyword(id, term, "de", "", {}, {}, metadata->app().id);
    };
    // "listen" and "synchron" occur in the German text and "tagebuch" does not, so the picture
    // shows covered and uncovered keywords together.
    auto description = sheet(*metadata, "de-DE", FieldType::description,
                             {keyword("1", "notizen"), keyword("2", "listen"), keyword("3", "synchron"),
                              keyword("4", "tagebuch")});
    save("description", *description, {960, 580});

    auto over = sheet(*metadata, "en-US");
    // 183 characters, 13 over the limit of 170, so the picture shows the counter and border in
    // their warning state.
    over->editor()->setPlainText(
        QStringLiteral("Now with folders, tags, pinned notes, shared lists, reminders, "
                       "offline search, a calm dark theme and widgets for every screen of "
                       "your phone, tablet and watch. Try it free for a month."));
    save("over-limit", *over, {680, 380});
    // Blocks the file only after the over-limit picture is taken. The same sheet is then used
    // again, so the last picture shows the error together with the long text.
    const auto file = folder().fileURL("en-US", FieldType::promotionalText);
    fs::remove(file);
    fs::create_directories(file / "blocked");
    over->pressSave();
    save("save-failed", *over, {680, 380});
}

// Records which sheet each call made; each is an empty dialog.
class RecordingSheets final : public MetadataSheetFactory {
public:
    // A name is added when a sheet is made, not when it is requested, so a request that is still
    // waiting does not appear here. That lets the tests tell waiting from opened.
    std::vector<std::string> made;
    std::vector<TranslationPipeline::Item> items;
    // The dialog is a child of the given parent and is not shown here; opening it is left to the
    // caller.
    QDialog* make(const std::string& name, QWidget* parent) {
        made.push_back(name);
        auto* dialog = new QDialog(parent);
        dialog->setObjectName(QString::fromStdString(name));
        return dialog;
    }
    QDialog* fieldEditor(const TranslationPipeline::Item& item, MetadataController&,
                         QWidget* parent) override {
        items.push_back(item);
        return make("editor", parent);
    }
    QDialog* pendingChangesReview(MetadataController&, QWidget* parent) override {
        return make("review", parent);
    }
    QDialog* addLocale(MetadataController&, QWidget* parent) override { return make("addLocale", parent); }
    QDialog* englishExpansion(MetadataController&, QWidget* parent) override {
        return make("english", parent);
    }
};

using MetadataTabTest = MetadataViewsFixture;

TEST_F(MetadataTabTest, ACellOpensItsEditorFromTheSourceLocale) {
    // Spaces and the tab around the stored locale must be trimmed, or the item would name a locale
    // that has no folder.
    auto metadata = controller("  en-GB\t");
    RecordingSheets sheets;
    MetadataTab tab(*metadata, sheets);
    tab.show();
    tab.openEditor("de-DE", FieldType::keywords);
    ASSERT_EQ(sheets.items.size(), 1U);
    EXPECT_EQ(sheets.items[0], (TranslationPipeline::Item{"en-GB", "de-DE", FieldType::keywords}));
    tab.openSheet()->reject();
    ManagedApp app = *store->app(metadata->app().id);
    // A source locale that is blank after trimming falls back to en-US. In the item below source
    // and target are then the same, which is the one-pane case of the editor.
    app.sourceLocale = " ";
    store->save(app);
    auto blank = makeController(app);
    MetadataTab other(*blank, sheets);
    EXPECT_EQ(other.editingItem("en-US", FieldType::name),
              (TranslationPipeline::Item{"en-US", "en-US", FieldType::name}));
}

// At most one sheet is open, and later requests wait in order. A request whose sheet is already
// open or waiting is dropped, so pressing a button twice cannot queue the same sheet twice.
TEST_F(MetadataTabTest, EachRequestOpensItsSheetAndALaterOneWaits) {
    auto metadata = controller();
    RecordingSheets sheets;
    QWidget window;
    // The window is the parent and deletes the tab. It is declared after the controller and the
    // factory, so the tab is gone before the objects it refers to.
    auto* tab = new MetadataTab(*metadata, sheets, &window);
    window.show();
    // A sheet the host makes joins the same line.
    const auto submit = [&] { tab->presentSheet("submit", [&] { return sheets.make("submit", &window); }); };
    tab->requestPush();
    submit();
    tab->requestPush();  // open already
    submit();            // waiting already
    // Four requests made one sheet: the review opened at once, the submit sheet waits, and both
    // repeats were dropped. The waiting count below is therefore 1, not 3.
    EXPECT_EQ(sheets.made, (std::vector<std::string>{"review"}));
    EXPECT_EQ(tab->waitingSheets(), 1U);
    ASSERT_NE(tab->openSheet(), nullptr);
    EXPECT_EQ(tab->openSheet()->windowModality(), Qt::WindowModal);
    // The sheet belongs to the top-level window rather than to the tab, so being window-modal it
    // blocks the whole window.
    EXPECT_EQ(tab->openSheet()->parentWidget(), &window);
    tab->openSheet()->reject();
    // The next sheet opens through the event loop after the previous one has closed, so the test
    // processes events instead of checking at once.
    ASSERT_TRUE(processUntil([&] { return sheets.made.size() == 2; }));
    EXPECT_EQ(sheets.made.back(), "submit");
    // Accepting frees the place for the next sheet just as rejecting does.
    tab->openSheet()->accept();
    tab->requestAddLocale();
    ASSERT_TRUE(processUntil([&] { return sheets.made.size() == 3; }));
    tab->openSheet()->reject();
    tab->requestExpandEnglish();
    ASSERT_TRUE(processUntil([&] { return sheets.made.size() == 4; }));
    EXPECT_EQ(sheets.made, (std::vector<std::string>{"review", "submit", "addLocale", "english"}));
    tab->openSheet()->reject();
    tab->requestPush();  // once closed, a sheet opens again
    ASSERT_TRUE(processUntil([&] { return sheets.made.size() == 5; }));
    EXPECT_EQ(sheets.made.back(), "review");
    tab->openSheet()->reject();
}

TEST_F(MetadataTabTest, TheGridFollowsTheControllerAndASavedEditReachesIt) {
    auto metadata = controller();
    RecordingSheets sheets;
    MetadataTab tab(*metadata, sheets);
    tab.resize(1400, 860);
    tab.show();
    EXPECT_EQ(tab.matrix()->face(), MatrixGeometry::Face::grid);
    EXPECT_TRUE(tab.banner()->isHidden());
    auto* model = tab.matrixModel();
    ASSERT_EQ(model->columnCount(), 2);
    // Attached before the file changes, so that it catches every signal the reload causes.
    QSignalSpy changed(model, &QAbstractItemModel::dataChanged);
    folder().write("Neu.", "de-DE", FieldType::name);
    metadata->reloadFromDisk();
    // Without this check the loop below would pass on an empty list and prove nothing.
    ASSERT_FALSE(changed.empty());
    for (const auto& signal : changed) {  // the text, then its pending mark: only that cell
        // Row 0 is the name field and column 1 is de-DE. The signals must cover this single cell;
        // a reload that reset the whole grid would fail here.
        EXPECT_EQ(signal.at(0).toModelIndex(), model->index(0, 1));
        EXPECT_EQ(signal.at(1).toModelIndex(), model->index(0, 1));
    }
    // The new name has no shadow, so it counts as an edit that is not yet pushed.
    EXPECT_TRUE(model->cellState(model->index(0, 1)).pending.has_value());
}

TEST_F(MetadataTabTest, WithoutAFolderTheEmptyStateSaysWhyAndItsPullReportsIt) {
    // This app has no usable folder, and its blank slug cannot supply one, so the controller gives
    // a reason why pulling is disabled.
    ManagedApp app = makeApp("100", false);
    app.slug = " ";
    store->save(app);
    auto metadata = makeController(app);
    RecordingSheets sheets;
    MetadataTab tab(*metadata, sheets);
    tab.show();
    EXPECT_EQ(tab.matrix()->face(), MatrixGeometry::Face::empty);
    EXPECT_EQ(tab.matrix()->emptyState()->description(), *metadata->pullDisabledReason());
    // The host asks first, like for every other Pull, then pulls.
    QObject::connect(&tab, &MetadataTab::pullRequested, metadata.get(), [&] { metadata->pull({}); });
    QSignalSpy requests(&tab, &MetadataTab::pullRequested);
    tab.matrix()->emptyState()->pullButton()->click();
    // The empty state only emits the request; the pull itself starts in the slot connected above,
    // as it would in the host.
    EXPECT_EQ(requests.count(), 1);
    ASSERT_TRUE(processUntil([&] { return !metadata->isBusy(); }));
    ASSERT_FALSE(tab.banner()->isHidden());
    EXPECT_EQ(tab.banner()->content()->text, "Metadata folder unavailable.");
    EXPECT_EQ(tab.banner()->content()->tint, StatusBannerContent::Tint::danger);
}

// A pull can replace edits in contexts that are not on screen, so the question must count them
// all. The edit sits in the live context, while the selected editable one is left empty, which is
// why controller() with its ready texts is not used here.
TEST_F(MetadataTabTest, TheEmptyMatrixsPullAsksAboutTheEditsOfEveryContext) {
    const PlatformContext live{ASCPlatform::iOS, AppStoreVersionStateClass::live, "2.0", "READY_FOR_SALE",
                               "v0"};
    const ManagedApp app = makeApp();
    ContextsStore(root).save({next, live}, "IOS-editable");
    const MetadataFolder liveFolder = MetadataFolder(root).scoped(live);
    liveFolder.write("Mein eigener Text.", "de-DE", FieldType::description);
    liveFolder.writeShadow("Der alte Text.", "de-DE", FieldType::description);
    std::shared_ptr<MetadataController> metadata(makeController(app).release());
    // These two checks guard the setup: with the edit in the selected context, the test would pass
    // even if the other contexts were ignored.
    ASSERT_EQ(metadata->selectedContext()->id(), "IOS-editable");
    ASSERT_TRUE(metadata->pending().empty()) << "the selected context holds the edit";

    // Everything the view refers to is declared before it, and locals are destroyed in reverse
    // order, so the view goes first. Keep that order when adding a dependency.
    vantrel::testing::ManualScheduler scheduler;
    vantrel::testing::ManualTaskPool iconPool;
    AppIconCache icons(std::make_shared<vantrel::testing::ScriptedHTTPClient>(), iconPool);
    StoreChanges changes;
    ScreenRequests requests;
    AppsQuery apps(store, changes);
    AppDetailViewModel::Dependencies dependencies{.pool = iconPool};
    dependencies.appID = app.id;
    // The session carries the prepared controller and the metadata tab as the selected one, so the
    // view opens on this test's data.
    dependencies.session = std::make_shared<AppSession>(AppSession{app.id, metadata, TabKind::metadata});
    dependencies.apps = &apps;
    dependencies.scheduler = &scheduler;
    dependencies.alerts = &alerts;
    dependencies.changes = &changes;
    dependencies.requests = &requests;
    AppDetailView view(std::move(dependencies), icons);
    view.show();
    auto* tab = view.findChild<MetadataTab*>();
    ASSERT_NE(tab, nullptr);
    ASSERT_EQ(tab->matrix()->face(), MatrixGeometry::Face::empty);

    alerts.answer = false;
    tab->matrix()->emptyState()->pullButton()->click();
    ASSERT_EQ(alerts.questions.size(), 1u);
    // The 1 is the live description; the selected context alone would give 0 and no reason to ask.
    EXPECT_EQ(alerts.questions[0].title, "Replace 1 unpushed local edit?");
    EXPECT_FALSE(metadata->isBusy()) << "pulled although the user cancelled";
    EXPECT_EQ(liveFolder.read("de-DE", FieldType::description), "Mein eigener Text.");
}

TEST_F(MetadataTabTest, FoldersThatAreNoLocalesAreSkippedAndNamedOnce) {
    // A file manager's copy and an old folder beside the locales, each with texts in it.
    for (const char* stray : {"de-DE copy", "de-DE.old"})
        writeFile(folder().rootURL() / stray / "description.txt", "Alt.");
    // Built after the stray folders were written, so the very first read of the folder already has
    // to skip them.
    auto metadata = controller();
    vantrel::testing::ManualTaskPool pool;
    StandardMetadataSheets sheets(alerts, store, pool);
    QWidget window;
    auto* tab = new MetadataTab(*metadata, sheets, &window);
    window.show();

    auto* model = tab->matrixModel();
    // Only en-US and de-DE become columns, although four folders hold texts.
    ASSERT_EQ(model->columnCount(), 2);
    EXPECT_EQ(model->localeAt(1), "de-DE");
    EXPECT_FALSE(tab->strayFoldersNote()->isHidden());
    EXPECT_EQ(tab->strayFoldersNote()->text(),
              "Skipped \u201Cde-DE copy\u201D, \u201Cde-DE.old\u201D: only folders named by a locale code "
              "(such as de-DE) are locales.");
    // Opens a real editor for each column, since a stray name that slipped through as a locale
    // would show up here.
    for (int column = 0; column < model->columnCount(); ++column) {
        tab->openEditor(model->localeAt(column), FieldType::description);
        ASSERT_NE(qobject_cast<FieldEditorSheet*>(tab->openSheet()), nullptr) << column;
        tab->openSheet()->reject();
        // Waits until the tab has let go of the closed sheet; otherwise the next request would
        // queue behind it and openSheet() would not yet be the new editor.
        ASSERT_TRUE(processUntil([&] { return tab->openSheet() == nullptr; }));
    }

    fs::remove_all(folder().rootURL() / "de-DE copy");
    fs::remove_all(folder().rootURL() / "de-DE.old");
    metadata->reloadFromDisk();
    EXPECT_TRUE(tab->strayFoldersNote()->isHidden());
}

// Uses the real factory in place of the recording one and checks that each dialog has the expected
// type and works on this controller's data.
TEST_F(MetadataTabTest, TheStandardSheetsWorkOnTheController) {
    auto metadata = controller();
    TrackedKeyword::insert(*store, TrackedKeyword("00000000-0000-4000-8000-0000000000a1", "Ordner", "de", "",
                                                  {}, {}, metadata->app().id));
    TrackedKeyword::insert(*store, TrackedKeyword("00000000-0000-4000-8000-0000000000a2", "folders", "us", "",
                                                  {}, {}, metadata->app().id));
    vantrel::testing::ManualTaskPool pool;
    StandardMetadataSheets sheets(alerts, store, pool);
    QWidget window;

    // Although the window is the parent, this pointer deletes each dialog, on reset() or at the
    // end. It is declared after the window and so goes first, and a deleted child leaves its
    // parent's list, so nothing is deleted twice.
    std::unique_ptr<QDialog> made(
        sheets.fieldEditor({"en-US", "de-DE", FieldType::promotionalText}, *metadata, &window));
    auto* editor = qobject_cast<FieldEditorSheet*>(made.get());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->header()->contextLabel()->text(),
              "Notes · translated from en-US · limit 170 characters");
    EXPECT_EQ(editor->coverageSummary()->text(), "1 of 1");  // only the de storefront's keyword

    made.reset(sheets.pendingChangesReview(*metadata, &window));
    auto* review = qobject_cast<DiffView*>(made.get());
    ASSERT_NE(review, nullptr);
    // The dialog is never displayed in this test, so the model is told by hand that it was shown
    // before its counter is read.
    review->model().shown();
    EXPECT_EQ(review->model().counterText(), "1 of 1 selected");  // de-DE differs from the last pull

    made.reset(sheets.addLocale(*metadata, &window));
    auto* addLocale = qobject_cast<AddLocaleSheet*>(made.get());
    ASSERT_NE(addLocale, nullptr);
    EXPECT_EQ(addLocale->model().availableLocales(), metadata->addableLocales());
    addLocale->model().setSelection("fr-FR");
    ASSERT_TRUE(addLocale->model().add());
    // The new locale is in the controller as soon as add() returns. The source locale en-US is not
    // part of the target list.
    EXPECT_EQ(metadata->targetLocales(), (std::vector<std::string>{"de-DE", "fr-FR"}));

    made.reset(sheets.englishExpansion(*metadata, &window));
    EXPECT_NE(qobject_cast<EnglishExpansionSheet*>(made.get()), nullptr);
}

TEST(StatusBannerContentTest, EachStatusItsBanner) {
    using S = OperationStatus;
    EXPECT_EQ(StatusBannerContent::from(S::idle()), std::nullopt);
    const auto pulling = StatusBannerContent::from(S::pulling("Pulling iOS 2.1…", 1, 3));
    EXPECT_EQ(pulling->text, "1/3 · Pulling iOS 2.1…");
    EXPECT_NEAR(*pulling->fraction, 1.0 / 3, 1e-9);
    EXPECT_EQ(pulling->leading, StatusBannerContent::Leading::spinner);
    // Without counts there is no known share of the work, so the fraction is absent rather than
    // zero.
    EXPECT_EQ(StatusBannerContent::from(S::pulling("Resolving…"))->fraction, std::nullopt);
    // A total of zero must not be divided by: the result is 0.0, while 5 of 5 below gives 1.0.
    const auto none = StatusBannerContent::from(S::translating(0, 0, "Translating"));
    EXPECT_EQ(none->text, "0/0 · Translating");
    EXPECT_EQ(none->fraction, 0.0);
    EXPECT_EQ(none->symbol, "globe");
    const auto pushed = StatusBannerContent::from(S::pushing(5, 5, "de-DE · keywords"));
    EXPECT_EQ(pushed->fraction, 1.0);
    EXPECT_EQ(pushed->symbol, "arrow.up.to.line");
    // Both get the same text on purpose, so the differences in tint, copy button and selection can
    // come only from the kind of status.
    const auto completed = StatusBannerContent::from(S::completedWith("Done."));
    const auto failed = StatusBannerContent::from(S::failedWith("Done."));
    EXPECT_EQ(completed->tint, StatusBannerContent::Tint::success);
    EXPECT_FALSE(completed->copyButton || completed->selectable || completed->elideMiddle);
    EXPECT_EQ(failed->tint, StatusBannerContent::Tint::danger);
    EXPECT_TRUE(failed->copyButton && failed->selectable);
    EXPECT_EQ(failed->text, completed->text);
}

}  // namespace
}  // namespace vantrel::app::testing
