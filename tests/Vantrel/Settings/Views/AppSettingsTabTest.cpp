// The Settings tab of an app's screen: the brand voice saved as typed, the key block's Default and
// Custom views, the build switches and their notice, the tour's anchor, and the gallery.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextDocument>

#include "Core/Client/ASCCredentialsLoader.hpp"
#include "Vantrel/Coachmarks/Views/CoachmarkAnchors.hpp"
#include "Vantrel/Design/ChipInput.hpp"
#include "Vantrel/Design/SheetNotice.hpp"
#include "Vantrel/Design/TokenLabel.hpp"
#include "Vantrel/Foundation/AppSettings.hpp"
#include "Vantrel/Settings/Views/AppSettingsTab.hpp"
#include "tests/Vantrel/Support.hpp"
#include "tests/support/InMemorySecretBackend.hpp"
#include "tests/support/ManualClock.hpp"
#include "tests/support/ManualTaskPool.hpp"
#include "tests/support/RecordingFilePicker.hpp"
#include "tests/support/StoredApps.hpp"
#include "tests/support/TemporaryHome.hpp"

namespace vantrel::app {
namespace {

using namespace std::chrono_literals;
using Switch = BuildAutomationSettings::Switch;

constexpr const char* appID = "3f0c7c1e-0000-4000-8000-00000000000e";
const std::string ns = std::string("app-") + appID;

QString plain(const QString& richText) {
    QTextDocument document;
    document.setHtml(richText);
    return document.toPlainText();
}

class AppSettingsTabTest : public ::testing::Test {
protected:
    testing::ScopedDesignStyle style;
    vantrel::testing::TemporaryFolder folder;
    std::shared_ptr<vantrel::testing::ManualClock> clock = std::make_shared<vantrel::testing::ManualClock>();
    std::shared_ptr<CoreStore> store = std::make_shared<CoreStore>(folder.path() / "vantrel.store");
    std::shared_ptr<vantrel::testing::InMemorySecretBackend> secrets =
        std::make_shared<vantrel::testing::InMemorySecretBackend>();
    KeychainStore keychain{KeychainStore::defaultService, folder.path() / "keys", secrets};
    AppSettings settings{QString::fromStdString((folder.path() / "settings.ini").string())};
    vantrel::testing::ManualTaskPool pool;
    StoreChanges changes;
    vantrel::testing::RecordingFilePicker files;
    TimePoint created = clock->now() - 100h;

    AppSettingsTabTest() {
        auto app = vantrel::testing::insertApp(*store, appID, "Tips <Beta>", "42", "com.example.tips");
        app.brandVoice = "";
        app.protectedTerms = {"Tips"};
        app.updatedAt = created;
        store->save(app);
    }

    std::unique_ptr<AppSettingsTab> makeTab() {
        AppKeyBlockModel::Services key{
            .store = store,
            .keychain = keychain,
            .clients = [](const std::string&) -> std::shared_ptr<const ASCClientProtocol> {
                throw std::runtime_error("no client here");
            },
            .pool = pool,
            .changes = &changes};
        auto tab = std::make_unique<AppSettingsTab>(AppSettingsTab::Dependencies{
            .appID = appID,
            .clock = clock,
            .key = key,
            .settings = &settings,
            .buildMirror = MCPBuildConfigStore("test.service", folder.path() / "mirror"),
            .files = &files});
        tab->resize(820, 1700);
        return tab;
    }
    ManagedApp stored() const { return *store->app(appID); }
    void storeGlobalKey() const {
        ASCCredentialsLoader(keychain).saveAuth("GLOBAL1234", "issuer-global", "-----BEGIN-----",
                                                std::nullopt);
    }
};

TEST_F(AppSettingsTabTest, ShowingTheTabSavesNothingAndEveryKeystrokeIsSaved) {
    auto tab = makeTab();
    tab->show();
    QApplication::processEvents();
    EXPECT_EQ(stored().updatedAt, created) << "showing the tab saved the app";
    EXPECT_EQ(tab->sourceLocalePicker()->currentData().toString(), "en-US");
    EXPECT_EQ(tab->protectedTerms()->items(), QStringList{"Tips"});

    tab->brandVoiceEditor()->setFocus();
    for (const char* key : {"a", "b", "c"}) {
        clock->advance(1s);
        QTest::keyClicks(tab->brandVoiceEditor(), QString::fromLatin1(key));
    }
    EXPECT_EQ(stored().brandVoice, "abc");
    EXPECT_EQ(stored().updatedAt, clock->now());

    tab->protectedTerms()->field()->setText(QStringLiteral(" Foo "));
    tab->protectedTerms()->add();
    EXPECT_EQ(stored().protectedTerms, (std::vector<std::string>{"Tips", "Foo"}));
}

TEST_F(AppSettingsTabTest, AFailedSaveShowsItsErrorAtTheEditor) {
    auto tab = makeTab();
    tab->show();
    store->deleteApp(appID);
    QTest::keyClicks(tab->brandVoiceEditor(), QStringLiteral("x"));
    const auto labels = tab->findChildren<TokenLabel*>();
    const bool shown = std::any_of(labels.begin(), labels.end(), [](TokenLabel* label) {
        return label->isVisible() && label->text() == "This app is no longer in the data store.";
    });
    EXPECT_TRUE(shown) << "the refused save was dropped without a word";
}

// The box once read "Default" while unticked and "Custom" once ticked, and its help said "flip to
// Custom": it now says what ticking it does, and the help names it.
TEST_F(AppSettingsTabTest, TheKeyBlockShowsDefaultThenCustomWithTheAppNameWhole) {
    auto tab = makeTab();
    tab->show();
    QApplication::processEvents();
    EXPECT_FALSE(tab->customSwitch()->isChecked());
    EXPECT_EQ(tab->customSwitch()->text(), "Use a key of its own for this app");
    auto* help = tab->findChild<TokenLabel*>(QStringLiteral("defaultHelp"));
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->isVisible());
    EXPECT_NE(help->text().indexOf(QStringLiteral("\u201CUse a key of its own for this app\u201D")), -1)
        << help->text().toStdString();
    EXPECT_EQ(help->text().indexOf(QStringLiteral("Custom")), -1);
    EXPECT_TRUE(tab->defaultView()->isVisible());
    EXPECT_FALSE(tab->customForm()->isVisible());
    EXPECT_EQ(plain(tab->defaultSummary()->text()), "No default ASC credentials configured.");

    storeGlobalKey();
    tab->reload();
    EXPECT_EQ(plain(tab->defaultSummary()->text()), "Using default — Key ID GLOBAL1234");

    QTest::mouseClick(tab->customSwitch(), Qt::LeftButton);
    EXPECT_TRUE(tab->customForm()->isVisible());
    EXPECT_TRUE(tab->customSwitch()->isChecked());
    EXPECT_EQ(tab->customSwitch()->text(), "Use a key of its own for this app");
    EXPECT_EQ(plain(tab->customLine()->text()),
              QString::fromStdString("Editing custom credentials for Tips <Beta>. These overrides are stored "
                                     "under " +
                                     ns + "; the private key is kept in your desktop keyring."));
    EXPECT_EQ(tab->saveStatus()->text(), "Fill the fields below and Save to override the default.");
    testing::saveSchemeRenders(*tab, "app-settings-custom-empty", QSize(820, 1700));

    QTest::keyClicks(tab->keyIDField(), QStringLiteral(" KEY1 "));
    QTest::keyClicks(tab->issuerIDField(), QStringLiteral("issuer-1"));
    tab->privateKeyEditor()->setPlainText(QStringLiteral("\n-----BEGIN PRIVATE KEY-----\nabc\n"));
    QTest::mouseClick(tab->saveButton(), Qt::LeftButton);
    EXPECT_EQ(tab->saveStatus()->text(), "Saved.");
    EXPECT_EQ(keychain.getString(ns + ".asc-key-id").value_or(""), "KEY1");
    EXPECT_EQ(tab->keyIDField()->text(), " KEY1 ") << "the field was rewritten";

    // Shown again: Custom with the IDs, the key editor empty and saying a key is stored.
    auto again = makeTab();
    again->show();
    EXPECT_TRUE(again->customSwitch()->isChecked());
    EXPECT_EQ(again->keyIDField()->text(), "KEY1");
    EXPECT_TRUE(again->privateKeyEditor()->toPlainText().isEmpty());
    EXPECT_FALSE(again->privateKeyEditor()->placeholderText().isEmpty());

    QTest::mouseClick(again->customSwitch(), Qt::LeftButton);
    EXPECT_TRUE(again->defaultView()->isVisible());
    EXPECT_EQ(again->defaultStatus()->text(), "Override cleared. Using default.");
    EXPECT_FALSE(keychain.getString(ns + ".asc-key-id"));
}

TEST_F(AppSettingsTabTest, APartialStoredKeyShowsCustomWithTheWarning) {
    ASCCredentialsLoader(keychain).saveAuth("KEY1", "issuer-1", "", ns);
    auto tab = makeTab();
    tab->show();
    QApplication::processEvents();
    EXPECT_TRUE(tab->customForm()->isVisible());
    EXPECT_TRUE(tab->keyNotice()->isVisible());
    EXPECT_NE(tab->keyNotice()->label()->text().indexOf("the app's Settings tab"), -1)
        << tab->keyNotice()->label()->text().toStdString();
    testing::saveSchemeRenders(*tab, "app-settings-partial-key", QSize(820, 1800));
}

TEST_F(AppSettingsTabTest, TheBuildSwitchesShowTheStoreAndTheirNoticeWhileOneIsOff) {
    auto tab = makeTab();
    tab->show();
    QApplication::processEvents();
    for (const Switch which : BuildAutomationSettings::allSwitches)
        EXPECT_TRUE(tab->buildSwitch(which)->isChecked());
    EXPECT_FALSE(tab->buildNotice()->isVisible());
    testing::saveSchemeRenders(*tab, "app-settings-default", QSize(820, 1600));

    QTest::mouseClick(tab->buildSwitch(Switch::incrementBuildNumber), Qt::LeftButton);
    EXPECT_TRUE(tab->buildNotice()->isVisible());
    const BuildConfigStore configs(settings, MCPBuildConfigStore("test.service", folder.path() / "mirror"));
    EXPECT_FALSE(configs.load("com.example.tips", TargetPlatform::iOS).autoIncrementBuildNumber);

    auto again = makeTab();
    again->show();
    EXPECT_FALSE(again->buildSwitch(Switch::incrementBuildNumber)->isChecked());
    EXPECT_TRUE(again->buildNotice()->isVisible());
}

TEST_F(AppSettingsTabTest, TheHeaderIsTheTourStepsTarget) {
    auto tab = makeTab();
    tab->show();
    QApplication::processEvents();
    EXPECT_EQ(CoachmarkAnchors::shared().target(CoachmarkStep::settings, *tab), tab->header());
}

}  // namespace
}  // namespace vantrel::app
