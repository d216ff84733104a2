/*
 * Drives the add-app sheet as a user would, by typing, clicking and pressing Return, and reads the
 * outcome from its labels, its model, the store and the reports it sends. The fixture hands each
 * sheet its own store, keychain, client, file picker and task pool. Queued work stands still until
 * a test calls deliver(), so a test can look at the state in between. Answers of the client and
 * the picker have to be set before the action that asks for them. A finished sheet reports an
 * app's id and the pull choice, which the fixture gathers in `created`.
 */
#include <fstream>

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>

#include "Vantrel/Home/Views/AddAppSheet.hpp"
#include "Vantrel/Home/Views/ImportAppsView.hpp"
#include "tests/support/FakeASCClient.hpp"
#include "tests/support/InMemorySecretBackend.hpp"
#include "tests/support/RecordingFilePicker.hpp"
#include "tests/support/ShellWorld.hpp"
#include "tests/support/TestKeys.hpp"

namespace vantrel::app {
namespace {

using Record = ImportAppsModel::Record;

// An app as the client would list it. The import tests later find the id again as the created
// app's appStoreId, so it tells which record was imported.
Record record(std::string id, std::string name, std::string bundle) {
    Record app{std::move(id), "apps", {}};
    app.attributes.name = std::move(name);
    app.attributes.bundleId = std::move(bundle);
    return app;
}

// Takes Return as a press of the widget it watches.
struct TakesReturn : QObject {
    // Counts the Return presses that got as far as the watched widget. The test wants zero: the
    // sheet has to act on the key before the focused widget sees it.
    int seen = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        // The type is tested first because the cast holds only for key events. Other events pass
        // through untouched.
        if (event->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(event)->key() != Qt::Key_Return)
            return false;
        ++seen;
        // Ends the event here, as a button that answers Return itself would.
        return true;
    }
};

// Each test gets a fresh fixture, so `created` and the keychain start empty. The base is built
// before these members and destroyed after them, so they can lean on the store and the pool.
class AddAppSheetTest : public ::testing::Test, protected vantrel::testing::ShellWorld {
protected:
    // Has to stay above `keychain`: members are initialised in the order they are declared, and
    // the keychain's initialiser takes this pointer.
    std::shared_ptr<vantrel::testing::InMemorySecretBackend> secrets =
        std::make_shared<vantrel::testing::InMemorySecretBackend>();
    KeychainStore keychain{KeychainStore::defaultService, secrets};
    // Both client factories in makeSheet return this one object, so an answer queued here reaches
    // the sheet whichever factory it calls.
    std::shared_ptr<vantrel::testing::FakeASCClient> client =
        std::make_shared<vantrel::testing::FakeASCClient>();
    vantrel::testing::RecordingFilePicker picker;
    // One entry for each report of a sheet: the app's id, and whether its data is to be pulled.
    std::vector<std::pair<std::string, bool>> created;

    // The flag decides the mode the sheet opens in and stores no key: the keychain stays empty
    // until a test fills it. The callbacks capture the fixture, so a sheet must not outlive it.
    std::unique_ptr<AddAppSheet> makeSheet(bool hasGlobalKey) {
        auto sheet = std::make_unique<AddAppSheet>(
            AddAppSheet::Dependencies{store, apps, keychain, [this](ASCAuth) { return client; },
                                      [this] { return client; }, pool, picker, hasGlobalKey},
            [this](const std::string& id, bool pull) { created.emplace_back(id, pull); });
        sheet->resize(700, 640);
        return sheet;
    }
    // Gives null when no descendant has both the type and the name. Most callers use the result
    // unchecked, so renaming a widget in the sheet crashes the test instead of failing an
    // expectation.
    template <class W>
    static W* named(QWidget& root, const char* name) {
        return root.findChild<W*>(QString::fromLatin1(name));
    }
    // Finds a field by its whole placeholder, so changing that wording in the sheet means changing
    // it here too. Without a match the result is null, which type() would dereference.
    static QLineEdit* fieldWithPlaceholder(QWidget& root, const QString& placeholder) {
        for (auto* edit : root.findChildren<QLineEdit*>())
            if (edit->placeholderText() == placeholder)
                return edit;
        return nullptr;
    }
    // Replaces the text through key events, so the field emits textEdited as it does for a person;
    // setText() would emit textChanged alone. An empty text only clears the field.
    static void type(QLineEdit* edit, const QString& text) {
        edit->clear();
        QTest::keyClicks(edit, text);
    }
    // Runs the queued tasks, then the events that bring their results back. A handled result may
    // queue the next task, hence the rounds: a chain of more than three would need more of them.
    void deliver() {
        for (int i = 0; i < 3; ++i) {
            pool.runAll();
            QCoreApplication::processEvents();
        }
    }
};

TEST_F(AddAppSheetTest, OpensOnTheImportWithAStoredKeyAndKeepsTheFormAcrossModes) {
    auto manual = makeSheet(false);
    EXPECT_EQ(manual->mode(), AddAppSheet::Mode::manual);
    EXPECT_FALSE(manual->importView());

    auto sheet = makeSheet(true);
    EXPECT_EQ(sheet->mode(), AddAppSheet::Mode::importFromASC);
    const ImportAppsView* first = sheet->importView();
    ASSERT_TRUE(first);
    sheet->setMode(AddAppSheet::Mode::manual);
    type(fieldWithPlaceholder(*sheet, QStringLiteral("e.g. Quillora")), QStringLiteral("Lumen"));
    sheet->setMode(AddAppSheet::Mode::importFromASC);
    // Asks only that an import view exists again, not that it is the one seen first.
    EXPECT_TRUE(sheet->importView());
    sheet->setMode(AddAppSheet::Mode::manual);
    // The field is looked up anew, so the check holds whether the sheet keeps its form or builds
    // it again from the model.
    EXPECT_EQ(fieldWithPlaceholder(*sheet, QStringLiteral("e.g. Quillora"))->text(), QStringLiteral("Lumen"));
    EXPECT_EQ(sheet->model().fields().displayName, "Lumen");
}

TEST_F(AddAppSheetTest, CreateNeedsANameABundleIDAndWithAnOwnKeyAllOfIt) {
    struct Case {
        const char* name;
        const char* bundle;
        bool ownKey;
        bool keyLoaded;
        bool enabled;
    };
    // Surrounding blanks do not count: three spaces as a name keep Create off, while " Lumen "
    // with " com.x " turns it on. The last two rows differ only in the loaded key, so the private
    // key alone decides between them.
    for (const auto& c : std::vector<Case>{{"", "", false, false, false},  // as the sheet opens
                                           {"   ", "com.x", false, false, false},
                                           {"Lumen", "\t", false, false, false},
                                           {" Lumen ", " com.x ", false, false, true},
                                           {"Lumen", "com.x", true, false, false},
                                           {"Lumen", "com.x", true, true, true}}) {
        auto sheet = makeSheet(false);
        type(fieldWithPlaceholder(*sheet, QStringLiteral("e.g. Quillora")), QString::fromUtf8(c.name));
        type(fieldWithPlaceholder(*sheet, QStringLiteral("e.g. com.example.app")),
             QString::fromUtf8(c.bundle));
        if (c.ownKey) {
            named<QCheckBox>(*sheet, "ownKey")->click();
            type(fieldWithPlaceholder(*sheet, QStringLiteral("e.g. ABCD123EFG")), QStringLiteral("K"));
            type(fieldWithPlaceholder(*sheet, QStringLiteral("UUID-style issuer identifier")),
                 QStringLiteral("I"));
            // Create does not wait for this number: the chooser test ends with Create enabled and
            // this field blank.
            type(fieldWithPlaceholder(*sheet,
                                      QStringLiteral("e.g. 90123456 \u2014 needed for the Revenue tab only")),
                 QStringLiteral("90123456"));
        }
        // Puts the key in without the file chooser. Create asks only that there is key text, so
        // "PEM" is enough; a key's kind is checked when its file is chosen.
        if (c.keyLoaded)
            sheet->model().edit([](auto& f) { f.customPrivateKeyPEM = "PEM"; });
        EXPECT_EQ(named<QPushButton>(*sheet, "create")->isEnabled(), c.enabled) << c.name << "|" << c.bundle;
        if (!c.enabled) {
            // Return and a direct create() both go round the disabled button, so the sheet has to
            // refuse them itself.
            QTest::keyClick(sheet.get(), Qt::Key_Return);
            sheet->create();
            // Runs whatever a wrongly accepted create would have queued; without it the store
            // would be empty either way.
            deliver();
            EXPECT_TRUE(store->apps().empty()) << c.name << "|" << c.bundle;
        }
        if (c.ownKey && c.keyLoaded) {
            named<QCheckBox>(*sheet, "ownKey")->click();  // off again: enabled, the key kept
            EXPECT_TRUE(named<QPushButton>(*sheet, "create")->isEnabled());
            EXPECT_EQ(sheet->model().fields().customKeyID, "K");
        }
    }
}

TEST_F(AddAppSheetTest, TheLookupRowFollowsItsStatus) {
    auto sheet = makeSheet(false);
    auto* lookUp = named<QPushButton>(*sheet, "lookUp");
    EXPECT_FALSE(lookUp->isEnabled());
    auto* bundle = fieldWithPlaceholder(*sheet, QStringLiteral("e.g. com.example.app"));
    type(bundle, QStringLiteral("com.x.lumen"));
    EXPECT_TRUE(lookUp->isEnabled());
    QTest::keyClick(bundle, Qt::Key_Return);  // no key stored
    // Shown without deliver(): with no credentials the answer comes at once.
    EXPECT_EQ(named<QLabel>(*sheet, "lookupText")->text(),
              QStringLiteral("Add ASC credentials in Settings to auto-fill the App Store ID."));

    // Stored while the sheet is open: the credentials are read at each lookup, not once at the
    // start.
    keychain.setString("K", KeychainStore::AccountKey::ascKeyID);
    keychain.setString("I", KeychainStore::AccountKey::ascIssuerID);
    keychain.setString(vantrel::testing::TestSigningKey().pkcs8PEM(),
                       KeychainStore::AccountKey::ascPrivateKeyPEM);
    // An app without a name, so the message below names only the ID.
    ASCResource<ASCAppAttributes> nameless{"42", "apps", {}};
    client->enqueueAnswer("getApps", std::vector<ASCResource<ASCAppAttributes>>{nameless});
    lookUp->click();
    // The request still waits in the pool, which is why this text can be seen before deliver().
    EXPECT_EQ(named<QLabel>(*sheet, "lookupText")->text(),
              QStringLiteral("Looking up bundle ID in App Store Connect\u2026"));
    EXPECT_TRUE(lookUp->isEnabled());
    deliver();
    EXPECT_EQ(named<QLabel>(*sheet, "lookupText")->text(),
              QStringLiteral("Found app \u2014 App Store ID 42"));
    EXPECT_EQ(
        fieldWithPlaceholder(*sheet, QStringLiteral("Numeric ID \u2014 auto-fills from bundle ID"))->text(),
        QStringLiteral("42"));
}

TEST_F(AddAppSheetTest, ADuplicateOffersTheExistingAppAndASuccessReportsTheNewOne) {
    const ManagedApp existing = addApp(1, "Lumen");
    auto sheet = makeSheet(false);
    type(fieldWithPlaceholder(*sheet, QStringLiteral("e.g. Quillora")), QStringLiteral("Lumen again"));
    // Differs from the stored com.example.1 by a leading blank and by case, and still counts as
    // the same bundle ID.
    type(fieldWithPlaceholder(*sheet, QStringLiteral("e.g. com.example.app")),
         QStringLiteral(" COM.example.1"));
    named<QPushButton>(*sheet, "create")->click();
    ASSERT_TRUE(sheet->creationError());
    // The message quotes the stored app, "Lumen" and com.example.1, not what was typed.
    EXPECT_EQ(*sheet->creationError(),
              QStringLiteral(
                  "\"Lumen\" (com.example.1) is already in your workspace. Adding it again would create a "
                  "second copy sharing the same metadata folder."));
    auto* open = named<QPushButton>(*sheet, "openDuplicate");
    EXPECT_EQ(open->text(), QStringLiteral("Open \"Lumen\" instead"));
    EXPECT_EQ(store->apps().size(), 1u);
    // At the sheet's smallest the notice and its button show, with the form scrolled to its top.
    sheet->resize(sheet->minimumSize());
    sheet->show();
    QApplication::processEvents();
    for (QWidget* shown : {named<QWidget>(*sheet, "creationError"), static_cast<QWidget*>(open)}) {
        // A widget scrolled out of sight still reports isVisible(), so its place within the sheet
        // is compared as well.
        const QRect place(shown->mapTo(sheet.get(), QPoint(0, 0)), shown->size());
        EXPECT_TRUE(shown->isVisible() && sheet->rect().contains(place)) << shown->objectName().toStdString();
    }

    // Another bundle ID: the old message goes and the app is made, then reported with the pull choice.
    type(fieldWithPlaceholder(*sheet, QStringLiteral("e.g. com.example.app")),
         QStringLiteral("com.example.2"));
    named<QPushButton>(*sheet, "create")->click();
    EXPECT_FALSE(sheet->creationError());
    EXPECT_FALSE(named<QPushButton>(*sheet, "create")->isEnabled());  // setting up
    deliver();
    ASSERT_EQ(created.size(), 1u);
    EXPECT_NE(created[0].first, existing.id);
    // Nothing here touched the pull choice, so true is what the sheet starts with.
    EXPECT_TRUE(created[0].second);
    EXPECT_EQ(sheet->result(), QDialog::Accepted);

    auto again = makeSheet(false);
    type(fieldWithPlaceholder(*again, QStringLiteral("e.g. Quillora")), QStringLiteral("Lumen"));
    type(fieldWithPlaceholder(*again, QStringLiteral("e.g. com.example.app")),
         QStringLiteral("com.example.1"));
    again->create();
    named<QPushButton>(*again, "openDuplicate")->click();
    // Opening the existing app reports its id with no pull and adds nothing: the store keeps the
    // two apps it had.
    EXPECT_EQ(created.back(), std::make_pair(existing.id, false));
    EXPECT_EQ(store->apps().size(), 2u);
}

TEST_F(AddAppSheetTest, FolderAndKeyChoosersFillTheirRows) {
    auto sheet = makeSheet(false);
    type(fieldWithPlaceholder(*sheet, QStringLiteral("e.g. Quillora")), QStringLiteral("Lumen Notes"));
    auto* path = named<QLabel>(*sheet, "folderPath");
    // The default folder follows the name, "Lumen Notes" giving lumen-notes, and a path under the
    // home folder is shown from "~/".
    EXPECT_TRUE(path->text().endsWith(QStringLiteral("/Pondrel/lumen-notes"))) << path->text().toStdString();
    EXPECT_TRUE(path->text().startsWith(QStringLiteral("~/"))) << path->text().toStdString();
    picker.answer = QStringLiteral("/srv/metadata/lumen");
    named<QPushButton>(*sheet, "chooseFolder")->click();
    EXPECT_EQ(path->text(), QStringLiteral("/srv/metadata/lumen"));
    // The chooser starts in the folder that holds the apps' folders, not in this app's own.
    EXPECT_TRUE(picker.requests.back().startDirectory.endsWith(QStringLiteral("/Pondrel")));
    QPushButton* useDefault = nullptr;
    for (auto* button : sheet->findChildren<QPushButton*>())
        if (button->text() == QStringLiteral("Use default"))
            useDefault = button;
    // The sheet was never shown, so isVisible() would be false for everything; isVisibleTo() tells
    // whether the button itself is hidden.
    ASSERT_TRUE(useDefault && useDefault->isVisibleTo(sheet.get()));
    useDefault->click();
    EXPECT_TRUE(path->text().endsWith(QStringLiteral("/Pondrel/lumen-notes")));
    EXPECT_FALSE(useDefault->isVisibleTo(sheet.get()));

    named<QCheckBox>(*sheet, "ownKey")->click();
    auto* choose = named<QPushButton>(*sheet, "chooseKey");
    EXPECT_EQ(choose->text(), QStringLiteral("Choose\u2026"));
    EXPECT_EQ(named<QLabel>(*sheet, "keyFile")->text(), QStringLiteral("No file chosen"));
    auto* problem = named<QLabel>(*sheet, "keyProblem");
    ASSERT_NE(problem, nullptr);
    EXPECT_FALSE(problem->isVisibleTo(sheet.get()));
    // An RSA key named like an App Store Connect one: refused with the reason, no seal, no Create.
    type(fieldWithPlaceholder(*sheet, QStringLiteral("e.g. com.example.app")), QStringLiteral("com.x.lumen"));
    type(fieldWithPlaceholder(*sheet, QStringLiteral("e.g. ABCD123EFG")), QStringLiteral("K"));
    type(fieldWithPlaceholder(*sheet, QStringLiteral("UUID-style issuer identifier")), QStringLiteral("I"));
    const auto rsa = home.home() / "AuthKey_RSA.p8";
    // The temporary stream closes at the end of this statement, so the whole key is on disk before
    // the click reads it.
    std::ofstream(rsa) << vantrel::testing::rsaPrivateKeyPEM();
    picker.answer = QString::fromStdString(rsa.string());
    choose->click();
    EXPECT_TRUE(problem->isVisibleTo(sheet.get()));
    EXPECT_TRUE(problem->text().startsWith(QStringLiteral("Could not read .p8 file: ")));
    EXPECT_TRUE(problem->text().contains(QStringLiteral("the key is not an elliptic-curve key")))
        << problem->text().toStdString();
    EXPECT_EQ(named<QLabel>(*sheet, "keyFile")->text(), QStringLiteral("No file chosen"));
    EXPECT_EQ(choose->text(), QStringLiteral("Choose\u2026"));
    // Name, bundle ID, key ID and issuer are filled in, so the refused key is all that holds
    // Create back.
    EXPECT_FALSE(named<QPushButton>(*sheet, "create")->isEnabled());

    const auto key = home.home() / "AuthKey_ABC.p8";
    const vantrel::testing::TestSigningKey signing;
    std::ofstream(key) << signing.pkcs8PEM();
    picker.answer = QString::fromStdString(key.string());
    // A good key after a refused one clears the problem and turns Create on.
    choose->click();
    EXPECT_EQ(picker.requests.back().nameFilter, QStringLiteral("Private keys (*.p8)"));
    EXPECT_EQ(picker.requests.back().acceptLabel, QStringLiteral("Choose"));
    EXPECT_EQ(choose->text(), QStringLiteral("Replace\u2026"));
    EXPECT_EQ(named<QLabel>(*sheet, "keyFile")->text(), QStringLiteral("AuthKey_ABC.p8"));
    EXPECT_FALSE(problem->isVisibleTo(sheet.get()));
    EXPECT_TRUE(named<QPushButton>(*sheet, "create")->isEnabled());
}

TEST_F(AddAppSheetTest, TheImportListMarksAddedAppsAndImportsTheTicked) {
    addApp(1, "Lumen");  // com.example.1
    // Queued before the sheet is made, so the list finds its answer whenever it starts to load.
    client->enqueueAnswer("getApps", std::vector<Record>{record("701", "Lumen", "com.example.1"),
                                                         record("702", "Quill", "com.example.2")});
    auto sheet = makeSheet(true);
    sheet->show();
    deliver();
    ImportAppsView* list = sheet->importView();
    ASSERT_TRUE(list);
    ASSERT_EQ(list->findChildren<QWidget*>(QStringLiteral("importRow")).size(), 2);
    QStringList shown;
    for (auto* label : list->findChildren<QLabel*>())
        shown << label->text();
    EXPECT_TRUE(shown.contains(QStringLiteral("Already added")));
    auto* importButton = named<QPushButton>(*list, "importButton");
    // The label counts one app: new apps arrive ticked, the one already added does not.
    EXPECT_EQ(importButton->text(), QStringLiteral("Import app"));
    EXPECT_EQ(named<QPushButton>(*list, "toggleAll")->text(), QStringLiteral("Deselect all"));
    // A tap on the added row changes nothing; on the other it unticks it.
    QTest::mouseClick(list->findChildren<QWidget*>(QStringLiteral("importRow"))[0], Qt::LeftButton);
    EXPECT_EQ(list->model().selected().size(), 1u);
    QTest::mouseClick(list->findChildren<QWidget*>(QStringLiteral("importRow"))[1], Qt::LeftButton);
    EXPECT_FALSE(importButton->isEnabled());
    // Ticks the row again; with nothing ticked the import button stays disabled.
    QTest::mouseClick(list->findChildren<QWidget*>(QStringLiteral("importRow"))[1], Qt::LeftButton);
    importButton->click();
    deliver();
    ASSERT_EQ(created.size(), 1u);
    EXPECT_TRUE(created[0].second);
    EXPECT_EQ(store->app(created[0].first)->appStoreId, "702");
    EXPECT_FALSE(sheet->isVisible());
}

TEST_F(AddAppSheetTest, ReturnPressesTheShownModesAction) {
    client->enqueueAnswer("getApps", std::vector<Record>{record("702", "Quill", "com.example.2")});
    auto sheet = makeSheet(true);
    sheet->show();
    deliver();
    // The focus on a mode segment, where the sheet opens it.
    QPushButton* importSegment = nullptr;
    for (auto* button : sheet->findChildren<QPushButton*>())
        if (button->text() == QStringLiteral("Import from App Store Connect"))
            importSegment = button;
    ASSERT_TRUE(importSegment);
    // A focused auto-default button becomes its dialog's default and would take Return for itself.
    // Sending the event by hand brings that about without real window focus.
    QFocusEvent focusIn(QEvent::FocusIn, Qt::TabFocusReason);
    QCoreApplication::sendEvent(importSegment, &focusIn);
    QTest::keyClick(importSegment, Qt::Key_Return);
    deliver();
    ASSERT_EQ(created.size(), 1u);
    EXPECT_EQ(store->app(created[0].first)->appStoreId, "702");

    // The focus in the list, on a tick box that answers Return itself as some desktops' buttons do,
    // or on the list.
    for (const char* place : {"tick box", "list"}) {
        // The place serves as id and bundle ID, so each pass lists an app not yet added, and the
        // stored id shows which pass made it.
        client->enqueueAnswer("getApps", std::vector<Record>{record(place, "Quill", place)});
        auto again = makeSheet(true);
        again->show();
        again->activateWindow();
        // setFocus() gives real focus only in an active window, so the test waits for that.
        ASSERT_TRUE(QTest::qWaitForWindowActive(again.get()));
        deliver();
        const std::size_t before = created.size();
        QWidget* focused = again->importView()->findChild<QCheckBox*>();
        // Compares the characters; == on the bare pointers would compare addresses.
        if (std::string_view(place) == "list")
            focused = again->importView()->findChild<QScrollArea*>();
        ASSERT_TRUE(focused) << place;
        TakesReturn takes;
        // The filter installed last runs first, so it sees each key press that reaches the widget
        // at all.
        focused->installEventFilter(&takes);
        focused->setFocus();
        QTest::keyClick(focused, Qt::Key_Return);
        deliver();
        EXPECT_EQ(takes.seen, 0) << place;
        ASSERT_EQ(created.size(), before + 1) << place;
        EXPECT_EQ(store->app(created.back().first)->appStoreId, place);
    }

    auto manual = makeSheet(false);
    manual->show();
    type(fieldWithPlaceholder(*manual, QStringLiteral("e.g. Quillora")), QStringLiteral("Lumen"));
    type(fieldWithPlaceholder(*manual, QStringLiteral("e.g. com.example.app")),
         QStringLiteral("com.x.lumen"));
    QTest::keyClick(manual.get(), Qt::Key_Return);
    deliver();
    // One app from the segment, two from the loop and this one.
    ASSERT_EQ(created.size(), 4u);
    EXPECT_EQ(store->app(created.back().first)->displayName, "Lumen");
}

}  // namespace
}  // namespace vantrel::app
