// The first-run sheet, the settings window and its panes, offscreen: keys, drops, the states each
// pane shows, and renders of every page and pane in both schemes (into settings-renders/).
#include <algorithm>
#include <fstream>

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QStyleFactory>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>
#include <QToolButton>

#include "Core/Client/CurlHTTPClient.hpp"
#include "Vantrel/Design/DesignStyle.hpp"
#include "Vantrel/Design/DesignTokens.hpp"
#include "Vantrel/Design/TokenLabel.hpp"
#include "Vantrel/Design/WindowFit.hpp"
#include "Vantrel/Onboarding/Views/WelcomeSheet.hpp"
#include "Vantrel/Settings/SettingsTab.hpp"
#include "Vantrel/Settings/Views/AIIntegrationSettingsView.hpp"
#include "Vantrel/Settings/Views/ASCKeyGuideSheet.hpp"
#include "Vantrel/Settings/Views/ASCSettingsView.hpp"
#include "Vantrel/Settings/Views/AppearanceSettingsView.hpp"
#include "Vantrel/Settings/Views/NotificationsSettingsView.hpp"
#include "Vantrel/Settings/Views/SettingsForm.hpp"
#include "Vantrel/Settings/Views/SettingsWindow.hpp"
#include "tests/Vantrel/MinuteChecks.hpp"
#include "tests/support/FakeReviewStateMonitor.hpp"
#include "tests/support/InMemorySecretBackend.hpp"
#include "tests/support/ManualTaskPool.hpp"
#include "tests/support/RecordingDesktopServices.hpp"
#include "tests/support/RecordingFilePicker.hpp"
#include "tests/support/ScopedEnvironment.hpp"
#include "tests/support/StandInASC.hpp"
#include "tests/support/TemporaryHome.hpp"

namespace vantrel::app {
namespace {

namespace fs = std::filesystem;
using vantrel::testing::FakeReviewStateMonitor;
using vantrel::testing::InMemorySecretBackend;
using vantrel::testing::ManualTaskPool;
using vantrel::testing::RecordingDesktopServices;
using vantrel::testing::RecordingFilePicker;
using vantrel::testing::ScopedEnvironment;
using vantrel::testing::StandInASC;
using vantrel::testing::TemporaryHome;
using Key = KeychainStore::AccountKey;
using Kind = ASCSettingsViewModel::ValidationStatus::Kind;

// Saves the widget in both schemes as <name>-light.png and <name>-dark.png, drawn in the application's
// own style as the program draws it.
void saveRenders(QWidget& widget, const QString& name) {
    const QString folder = QDir::current().filePath(QStringLiteral("settings-renders"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QPalette original = QApplication::palette();
    const QString originalStyle = QApplication::style()->name();
    QApplication::setStyle(new DesignStyle);
    for (const auto scheme : {ColorScheme::light, ColorScheme::dark}) {
        QApplication::setPalette(schemePalette(scheme));
        QApplication::processEvents();
        const QImage image = widget.grab().toImage();
        ASSERT_FALSE(image.isNull());
        const QString file =
            QDir(folder).filePath(name + (scheme == ColorScheme::dark ? QStringLiteral("-dark.png")
                                                                      : QStringLiteral("-light.png")));
        EXPECT_TRUE(image.save(file)) << file.toStdString();
    }
    QApplication::setPalette(original);
    QApplication::setStyle(QStyleFactory::create(originalStyle));
}

class SettingsViewsTest : public ::testing::Test {
protected:
    SettingsViewsTest() : keychain_(KeychainStore::defaultService, secrets_) {}

    ASCSettingsViewModel::Dependencies model() {
        return {.keychain = keychain_,
                .userDefaults = &settings_,
                .clients = defaultASCClientFactory(CurlHTTPClient::shared(), server_.baseURL()),
                .baseURL = server_.baseURL(),
                .pool = pool_,
                .changes = &changes_};
    }
    void storeStandInKey() {
        keychain_.setString(StandInASC::keyID, Key::ascKeyID);
        keychain_.setString(StandInASC::issuerID, Key::ascIssuerID);
        keychain_.setString(server_.privateKeyPEM(), Key::ascPrivateKeyPEM);
    }
    // One app, without reading the fixture files (this test binary runs outside the source tree).
    void serveOneApp() {
        server_.serveDocument("GET", "/v1/apps", JSON::parse(R"({"data": [{"type": "apps", "id": "1",
            "attributes": {"name": "Tidepool Notes", "bundleId": "com.example.tidepool"}}]})"));
    }
    void deliver() {
        pool_.runAll();
        QApplication::processEvents();
    }
    QString keyFile(const QString& name) {
        const QString path = folder_.filePath(name);
        std::ofstream(path.toStdString()) << server_.privateKeyPEM();
        return path;
    }

    TemporaryHome home_;
    QTemporaryDir folder_;
    ScopedEnvironment loopback_{"VANTREL_ALLOW_LOOPBACK_HTTP", std::string("1")};
    std::shared_ptr<InMemorySecretBackend> secrets_ = std::make_shared<InMemorySecretBackend>();
    KeychainStore keychain_;
    AppSettings settings_{folder_.filePath("settings.ini")};
    StandInASC server_;
    ManualTaskPool pool_;
    RecordingFilePicker files_;
    RecordingDesktopServices desktop_;
    StoreChanges changes_;
};

// ---- First-run sheet -------------------------------------------------------------------------------

class WelcomeSheetTest : public SettingsViewsTest {
protected:
    std::unique_ptr<WelcomeSheet> makeSheet() {
        auto sheet = std::make_unique<WelcomeSheet>(
            model(), files_, desktop_, [this] { ++imports_; }, nullptr);
        sheet->show();
        deliver();  // the stored key's read
        return sheet;
    }
    static void press(QWidget& widget, Qt::Key key) { QTest::keyClick(&widget, key); }

    int imports_ = 0;
};

TEST_F(WelcomeSheetTest, ReturnMovesOnOnlyWhereThePrimaryButtonIsEnabled) {
    auto sheet = makeSheet();
    EXPECT_EQ(sheet->size(), QSize(760, 580));
    press(*sheet, Qt::Key_Return);
    EXPECT_EQ(sheet->currentStep(), ActivationStep::ascSetup);
    EXPECT_FALSE(sheet->primaryButton()->isEnabled());
    press(*sheet, Qt::Key_Return);  // no validated key: nothing happens
    EXPECT_EQ(sheet->currentStep(), ActivationStep::ascSetup);
    sheet->secondaryButton(QStringLiteral("I'll connect later"))->click();
    EXPECT_EQ(sheet->currentStep(), ActivationStep::ready);
    EXPECT_EQ(sheet->primaryButton()->text(), QStringLiteral("Open Vantrel"));
    QSignalSpy finished(sheet.get(), &QDialog::finished);
    press(*sheet, Qt::Key_Return);
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(imports_, 0);
}

TEST_F(WelcomeSheetTest, AKeyStepEnteredBeforeTheReadChecksTheStoredKeyOnceItArrives) {
    storeStandInKey();
    serveOneApp();
    auto sheet = std::make_unique<WelcomeSheet>(
        model(), files_, desktop_, [] {}, nullptr);
    sheet->show();
    QApplication::processEvents();
    sheet->primaryButton()->click();
    EXPECT_EQ(sheet->currentStep(), ActivationStep::ascSetup);
    EXPECT_EQ(sheet->model().status().kind, Kind::idle);
    EXPECT_FALSE(sheet->validateButton()->isEnabled());
    ASSERT_TRUE(pool_.runNext());  // the read
    QApplication::processEvents();
    EXPECT_EQ(sheet->keyIDField()->text(), QString::fromLatin1(StandInASC::keyID));
    EXPECT_EQ(sheet->model().status().kind, Kind::validating);
    deliver();
    EXPECT_EQ(sheet->model().status().kind, Kind::valid);
    EXPECT_EQ(server_.requests().size(), 1u);
}

TEST_F(WelcomeSheetTest, EscClosesEveryPageWithoutImporting) {
    storeStandInKey();
    serveOneApp();
    for (const auto target : activationSteps) {
        auto sheet = makeSheet();
        while (sheet->currentStep() != target) {
            sheet->primaryButton()->click();
            deliver();  // the key step checks the stored key by itself
        }
        QSignalSpy finished(sheet.get(), &QDialog::finished);
        press(*sheet, Qt::Key_Escape);
        EXPECT_EQ(finished.count(), 1) << static_cast<int>(target);
        EXPECT_EQ(finished[0][0].toInt(), QDialog::Rejected);
    }
    EXPECT_EQ(imports_, 0);
}

TEST_F(WelcomeSheetTest, AStoredKeyIsCheckedOnEntryAndLeadsToImport) {
    storeStandInKey();
    serveOneApp();
    auto sheet = makeSheet();
    sheet->primaryButton()->click();
    EXPECT_EQ(sheet->model().status().kind, Kind::validating);
    EXPECT_EQ(sheet->validateButton()->text(), QStringLiteral("Validating…"));
    EXPECT_FALSE(sheet->validateButton()->isEnabled());
    deliver();
    EXPECT_EQ(sheet->model().status().kind, Kind::valid);
    EXPECT_TRUE(sheet->primaryButton()->isEnabled());
    // Back and Next again: a validated key is not checked a second time.
    sheet->secondaryButton(QStringLiteral("Back"))->click();
    sheet->primaryButton()->click();
    EXPECT_EQ(sheet->model().status().kind, Kind::valid);
    EXPECT_EQ(server_.requests().size(), 1u);
    saveRenders(*sheet, QStringLiteral("welcome-key-valid"));
    press(*sheet, Qt::Key_Return);
    EXPECT_EQ(sheet->currentStep(), ActivationStep::ready);
    EXPECT_EQ(sheet->primaryButton()->text(), QStringLiteral("Import your apps"));
    saveRenders(*sheet, QStringLiteral("welcome-ready"));
    QSignalSpy finished(sheet.get(), &QDialog::finished);
    press(*sheet, Qt::Key_Return);
    EXPECT_EQ(imports_, 1);
    EXPECT_EQ(finished.count(), 1);
    EXPECT_TRUE(server_.tokenFaults().empty());
}

TEST_F(WelcomeSheetTest, AKeyringFailureTakesItsTwoLinesWholeAndShowsAllOfItOnHover) {
    serveOneApp();
    auto sheet = makeSheet();
    sheet->primaryButton()->click();
    sheet->model().importPrivateKey(keyFile(QStringLiteral("AuthKey_STANDIN42K.p8")));
    sheet->model().setIssuerID(QString::fromLatin1(StandInASC::issuerID));
    secrets_->setAvailable(false);
    sheet->validateButton()->click();
    deliver();
    ASSERT_EQ(sheet->model().status().kind, Kind::invalid);
    const QString message = sheet->model().status().message;
    ASSERT_TRUE(message.contains(QStringLiteral("Unlock or start the keyring")));
    for (int round = 0; round < 4; ++round)
        QApplication::processEvents();  // the layouts, nested four deep, after the new text
    TokenLabel* text = sheet->statusText();
    const QStringList lines = text->displayedText().split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(message.startsWith(lines[0]));
    EXPECT_TRUE(lines[1].endsWith(QChar(0x2026)));
    EXPECT_EQ(text->height(), 2 * text->fontMetrics().lineSpacing());
    EXPECT_EQ(text->toolTip(), message);
    saveRenders(*sheet, QStringLiteral("welcome-keyring-failure"));
}

TEST_F(WelcomeSheetTest, DropsAndThePickerFeedTheKeyStep) {
    auto sheet = makeSheet();
    saveRenders(*sheet, QStringLiteral("welcome-intro"));
    sheet->primaryButton()->click();
    sheet->dropZone()->drop({QUrl::fromLocalFile(folder_.filePath(QStringLiteral("notes.txt")))});
    EXPECT_EQ(sheet->model().status(), ASCSettingsViewModel::ValidationStatus::invalid(
                                           QStringLiteral("Drop a .p8 file (received .txt).")));
    const QString upper = keyFile(QStringLiteral("AuthKey_2X9AB7C4DE.P8"));
    sheet->dropZone()->drop({QUrl::fromLocalFile(upper), QUrl::fromLocalFile(folder_.filePath("other.p8"))});
    EXPECT_TRUE(sheet->model().hasPrivateKey());
    EXPECT_EQ(sheet->model().privateKeyFileName(), QStringLiteral("AuthKey_2X9AB7C4DE.P8"));
    EXPECT_EQ(sheet->keyIDField()->text(), QStringLiteral("2X9AB7C4DE"));
    sheet->dropZone()->drop({QUrl::fromLocalFile(folder_.filePath(QStringLiteral("README")))});
    EXPECT_EQ(sheet->model().status().message, QStringLiteral("Drop a .p8 file (received .)."));
    EXPECT_TRUE(sheet->model().hasPrivateKey());  // the loaded key stays

    // Spaces only keep Validate disabled.
    QTest::keyClicks(sheet->issuerIDField(), QStringLiteral("   "));
    EXPECT_FALSE(sheet->validateButton()->isEnabled());
    sheet->issuerIDField()->clear();
    QTest::keyClicks(sheet->issuerIDField(), QStringLiteral("57246542-96fe-1a63-e053-0824d011072a"));
    EXPECT_TRUE(sheet->validateButton()->isEnabled());
    saveRenders(*sheet, QStringLiteral("welcome-key"));

    files_.answer = keyFile(QStringLiteral("AuthKey_STANDIN42K.p8"));
    for (auto* button : sheet->findChildren<QPushButton*>()) {
        if (button->text() == QStringLiteral("Replace…"))
            button->click();
    }
    ASSERT_EQ(files_.requests.size(), 1u);
    EXPECT_EQ(files_.requests[0].title,
              QStringLiteral("Pick the .p8 file App Store Connect generated for this API key."));
    EXPECT_EQ(files_.requests[0].acceptLabel, QStringLiteral("Use Key"));
    EXPECT_EQ(sheet->model().privateKeyFileName(), QStringLiteral("AuthKey_STANDIN42K.p8"));
    EXPECT_EQ(sheet->keyIDField()->text(), QStringLiteral("STANDIN42K"));
}

TEST_F(WelcomeSheetTest, TheKeyGuideClosesOnReturnAndOpensTheKeysPage) {
    ASCKeyGuideSheet guide(desktop_, nullptr);
    guide.show();
    QApplication::processEvents();
    EXPECT_EQ(guide.size(), QSize(700, 740));
    guide.openButton()->click();
    EXPECT_EQ(desktop_.opened,
              QStringList{QStringLiteral("https://appstoreconnect.apple.com/access/integrations/api")});
    EXPECT_TRUE(guide.isVisible());
    saveRenders(guide, QStringLiteral("key-guide"));
    QSignalSpy finished(&guide, &QDialog::finished);
    QTest::keyClick(&guide, Qt::Key_Return);
    EXPECT_EQ(finished.count(), 1);
}

// ---- The App Store Connect pane ------------------------------------------------------------------------

TEST_F(SettingsViewsTest, TheKeyPaneShowsTheFormUntilAKeyIsSavedThenTheSummary) {
    serveOneApp();
    ASCSettingsView pane(model(), files_, desktop_);
    pane.resize(620, 900);
    pane.show();
    deliver();
    EXPECT_TRUE(pane.form()->isVisible());
    EXPECT_FALSE(pane.summary()->isVisible());
    EXPECT_FALSE(pane.cancelButton()->isVisible());
    EXPECT_FALSE(pane.verifyButton()->isEnabled());
    saveRenders(pane, QStringLiteral("asc-first-key"));

    pane.dropFiles({QUrl::fromLocalFile(folder_.filePath(QStringLiteral("notes.txt")))});
    EXPECT_EQ(pane.model().status().message,
              QStringLiteral("That's a .txt file — drop the .p8 Apple gave you."));
    pane.dropFiles({QUrl::fromLocalFile(keyFile(QStringLiteral("AuthKey_STANDIN42K.p8")))});
    QTest::keyClicks(pane.issuerField(), QString::fromLatin1(StandInASC::issuerID));
    EXPECT_EQ(pane.keyField()->text(), QStringLiteral("STANDIN42K"));
    ASSERT_TRUE(pane.verifyButton()->isEnabled());
    pane.verifyButton()->click();
    EXPECT_EQ(pane.verifyButton()->text(), QStringLiteral("Verifying…"));
    deliver();
    EXPECT_TRUE(pane.summary()->isVisible());
    EXPECT_FALSE(pane.form()->isVisible());
    EXPECT_EQ(keychain_.getString(Key::ascKeyID), StandInASC::keyID);
    saveRenders(pane, QStringLiteral("asc-connected"));

    pane.differentKeyButton()->click();
    EXPECT_TRUE(pane.form()->isVisible());
    EXPECT_TRUE(pane.cancelButton()->isVisible());
    EXPECT_TRUE(pane.keyField()->text().isEmpty());
    pane.cancelButton()->click();
    EXPECT_TRUE(pane.summary()->isVisible());
    deliver();
    EXPECT_EQ(pane.model().keyID(), QString::fromLatin1(StandInASC::keyID));
    EXPECT_EQ(pane.model().status().kind, Kind::idle);
    EXPECT_TRUE(server_.tokenFaults().empty());
}

TEST_F(SettingsViewsTest, TheKeyPaneReadsAKeySavedElsewhereWhenShownAndItsHeadingFollowsTheLastCheck) {
    ASCSettingsView pane(model(), files_, desktop_);
    pane.resize(620, 900);
    storeStandInKey();  // as the first-run sheet saves it, through a model of its own
    pane.show();
    deliver();
    ASSERT_TRUE(pane.summary()->isVisible());
    EXPECT_EQ(pane.model().savedKeyID(), QString::fromLatin1(StandInASC::keyID));

    server_.serve("GET", "/v1/apps",
                  StandInASC::errorDocument(403, "FORBIDDEN_ERROR", "This key is revoked."));
    pane.testButton()->click();
    deliver();
    EXPECT_EQ(pane.model().status().kind, Kind::invalid);
    EXPECT_EQ(pane.summaryHeading()->text(), QStringLiteral("Could not connect to App Store Connect"));

    serveOneApp();
    pane.testButton()->click();
    deliver();
    EXPECT_EQ(pane.model().status().kind, Kind::valid);
    EXPECT_EQ(pane.summaryHeading()->text(), QStringLiteral("Connected to App Store Connect"));
}

TEST_F(SettingsViewsTest, TheVendorNumberIsSavedAsItIsTyped) {
    ASCSettingsView pane(model(), files_, desktop_);
    QTest::keyClicks(pane.vendorField(), QStringLiteral("850"));
    EXPECT_EQ(keychain_.getString(Key::ascVendorNumber), "850");
    pane.vendorField()->clear();
    EXPECT_EQ(keychain_.getString(Key::ascVendorNumber), std::nullopt);
}

TEST_F(SettingsViewsTest, TheKeyPaneWaitsForTheReadAndThenShowsTheSavedKey) {
    storeStandInKey();
    ASCSettingsView pane(model(), files_, desktop_);
    pane.resize(620, 900);
    pane.show();
    QApplication::processEvents();
    ASSERT_TRUE(pane.model().isLoading());
    EXPECT_EQ(pool_.queued(), 1u);  // built and shown: one read
    EXPECT_FALSE(pane.verifyButton()->isEnabled());
    deliver();
    ASSERT_TRUE(pane.summary()->isVisible());
    const auto labels = pane.summary()->findChildren<QLabel*>();
    EXPECT_TRUE(std::any_of(labels.begin(), labels.end(), [](const QLabel* label) {
        return label->text() == QStringLiteral("Key STANDIN42K  ·  Issuer 69a6de7f…");
    }));
    EXPECT_TRUE(pane.testButton()->isEnabled());
    EXPECT_TRUE(pane.differentKeyButton()->isEnabled());

    // Shown again: the summary's buttons wait for the new read.
    pane.hide();
    pane.show();
    EXPECT_TRUE(pane.model().isLoading());
    EXPECT_FALSE(pane.testButton()->isEnabled());
    EXPECT_FALSE(pane.differentKeyButton()->isEnabled());
    deliver();
    EXPECT_TRUE(pane.testButton()->isEnabled());
    EXPECT_TRUE(pane.summary()->isVisible());
}

TEST_F(SettingsViewsTest, AKeyTypedBeforeTheFirstReadArrivedStaysInTheForm) {
    storeStandInKey();
    ASCSettingsView pane(model(), files_, desktop_);
    pane.show();
    QApplication::processEvents();
    QTest::keyClicks(pane.issuerField(), QStringLiteral("57246542-96fe-1a63-e053-0824d011072a"));
    deliver();
    EXPECT_TRUE(pane.form()->isVisible());
    EXPECT_FALSE(pane.summary()->isVisible());
    EXPECT_EQ(pane.issuerField()->text(), QStringLiteral("57246542-96fe-1a63-e053-0824d011072a"));
    EXPECT_TRUE(pane.model().hasSavedKey());
    ASSERT_TRUE(pane.cancelButton()->isVisible());
    pane.cancelButton()->click();  // back to the key in use
    deliver();
    EXPECT_TRUE(pane.summary()->isVisible());
    EXPECT_EQ(pane.model().issuerID(), QString::fromLatin1(StandInASC::issuerID));
}

// ---- The settings window ----------------------------------------------------------------------------

class SettingsWindowTest : public SettingsViewsTest {
protected:
    std::unique_ptr<SettingsWindow> makeWindow() {
        return std::make_unique<SettingsWindow>(SettingsWindow::Dependencies{
            .settings = &settings_,
            .ascModel = model(),
            .files = &files_,
            .desktop = &desktop_,
            .ai = {.store = store_,
                   .handoff = MCPHandoffStore(),
                   .serverExecutablePath = (home_.home() / "vantrel-mcp").string(),
                   .changes = &changes_,
                   .pool = WorkerPool::shared()},
            .monitor = &monitor_,
            .appearance = &AppearanceSettings::instance(),
            .requests = &requests_});
    }
    const QString pendingKey_ = QString::fromLatin1(SettingsKeys::pendingSettingsTab);
    std::shared_ptr<CoreStore> store_ = std::make_shared<CoreStore>(home_.home() / "vantrel.store");
    FakeReviewStateMonitor monitor_;
    ScreenRequests requests_;
};

TEST_F(SettingsWindowTest, ThePendingTabIsAppliedWhenTheWindowShows) {
    auto window = makeWindow();
    EXPECT_GE(window->minimumWidth(), 600);
    EXPECT_EQ(window->tabs()->tabText(1), QStringLiteral("AI Integration"));
    settings_.setValue(pendingKey_, QStringLiteral("notifications"));
    window->present();
    EXPECT_EQ(window->selectedTab(), SettingsTabID::notifications);
    EXPECT_FALSE(settings_.contains(pendingKey_));

    // A shown window switches only on the App Store Connect request; the pending "asc" waits.
    settings_.setValue(pendingKey_, QStringLiteral("asc"));
    Q_EMIT requests_.settingsPaneRequested(SettingsTabID::asc);
    EXPECT_EQ(window->selectedTab(), SettingsTabID::asc);
    window->setSelectedTab(SettingsTabID::appearance);
    window->hide();
    window->present();
    EXPECT_EQ(window->selectedTab(), SettingsTabID::asc);
    EXPECT_FALSE(settings_.contains(pendingKey_));

    settings_.setValue(pendingKey_, QStringLiteral("Notifications"));
    window->setSelectedTab(SettingsTabID::ai);
    window->hide();
    window->present();
    EXPECT_EQ(window->selectedTab(), SettingsTabID::ai);
    EXPECT_EQ(settings_.stringValue(pendingKey_), QStringLiteral("Notifications"));
}

TEST_F(SettingsWindowTest, OpensWithAllOfItOnTheScreen) {
    auto window = makeWindow();
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    window->resize(680, available.height() + 100);  // taller than the screen, as 720 is on a short one
    window->present();
    EXPECT_TRUE(available.contains(window->geometry().adjusted(0, -titleBarAllowance, 0, 0)))
        << window->geometry().height();
    EXPECT_GE(window->height(), window->minimumHeight());
}

TEST_F(SettingsWindowTest, EscapeAndCtrlWCloseItAndTheKeyFormTakesTheFocusFirst) {
    auto window = makeWindow();
    for (const auto& keys : {QKeyCombination(Qt::Key_Escape), QKeyCombination(Qt::CTRL | Qt::Key_W)}) {
        window->present();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        EXPECT_EQ(QApplication::focusWidget(), window->ascPane()->issuerField());
        QTest::keyClick(QApplication::focusWidget(), keys.key(), keys.keyboardModifiers());
        EXPECT_FALSE(window->isVisible());
    }
}

TEST_F(SettingsWindowTest, EveryPaneRendersInBothSchemes) {
    ManagedWorkspace workspace{"55555555-5555-4555-8555-555555555555", "Client A",
                               std::chrono::system_clock::now()};
    store_->insert(workspace);
    auto window = makeWindow();
    window->resize(680, 760);
    window->present();
    deliver();
    for (const auto tab : settingsTabs) {
        window->setSelectedTab(tab);
        QApplication::processEvents();
        saveRenders(*window, QStringLiteral("settings-") + rawValue(tab));
    }
    window->hide();
}

// Connect writes the address but not the AI service's secret: the pane says so under the assistant.
TEST_F(SettingsWindowTest, AConnectedAssistantIsToldWhatItsAIToolsStillNeed) {
    fs::create_directories(configURL(MCPClient::cursor).parent_path());
    AIIntegrationSettingsView pane({.store = store_,
                                    .serverExecutablePath = (home_.home() / "vantrel-mcp").string(),
                                    .changes = &changes_,
                                    .pool = pool_});
    pane.resize(680, 760);
    pane.show();
    deliver();
    EXPECT_FALSE(pane.aiSecretNote(MCPClient::cursor)->isVisible());
    pane.controller().connectClient(MCPClient::cursor);
    deliver();
    EXPECT_EQ(pane.actionButton(MCPClient::cursor)->text(), QStringLiteral("Disconnect"));
    EXPECT_TRUE(pane.aiSecretNote(MCPClient::cursor)->isVisible());
    EXPECT_FALSE(pane.aiSecretNote(MCPClient::claudeDesktop)->isVisible());
    QStringList texts;
    for (const auto* label : pane.aiSecretNote(MCPClient::cursor)->findChildren<QLabel*>())
        texts << label->text();
    EXPECT_TRUE(texts.contains(aiSecretNeededText(MCPClient::cursor))) << texts.join('|').toStdString();
    saveRenders(pane, QStringLiteral("settings-ai-connected"));
}

TEST_F(SettingsWindowTest, NotificationsPaneFollowsTheMonitorAndWritesItsSettings) {
    NotificationsSettingsView pane(settings_, &monitor_);
    EXPECT_TRUE(pane.watchToggle()->isChecked());
    EXPECT_EQ(pane.intervalPicker()->currentText(), QStringLiteral("30 minutes"));
    EXPECT_TRUE(pane.menuBarToggle()->isChecked());
    EXPECT_EQ(pane.statusText(), QStringLiteral("Not checked yet"));
    EXPECT_TRUE(pane.errorRow()->isHidden());

    pane.checkButton()->click();
    EXPECT_EQ(monitor_.requestedSources, std::vector<QString>{QStringLiteral("settings")});
    EXPECT_EQ(pane.checkButton()->text(), QStringLiteral("Checking…"));
    EXPECT_FALSE(pane.checkButton()->isEnabled());
    monitor_.finish(QDateTime::currentDateTimeUtc().addSecs(-120), QStringLiteral("Pebble Notes: 500"));
    EXPECT_TRUE(pane.checkButton()->isEnabled());
    EXPECT_EQ(pane.statusText(), QStringLiteral("Last checked 2 minutes ago"));
    EXPECT_FALSE(pane.errorRow()->isHidden());
    monitor_.finish(QDateTime::currentDateTimeUtc());
    EXPECT_TRUE(pane.errorRow()->isHidden());

    pane.watchToggle()->click();
    EXPECT_EQ(settings_.boolValue(QString::fromLatin1(ReviewMonitorKeys::enabled)), false);
    EXPECT_FALSE(pane.intervalPicker()->isEnabled());
    EXPECT_TRUE(pane.checkButton()->isEnabled());  // checking at once still works
    settings_.setValue(QString::fromLatin1(ReviewMonitorKeys::intervalMinutes), 45);
    EXPECT_EQ(pane.intervalPicker()->currentIndex(), -1);
    pane.menuBarToggle()->click();
    EXPECT_EQ(settings_.boolValue(QStringLiteral("MenuBar.enabled")), false);

    NotificationsSettingsView alone(settings_, nullptr);
    EXPECT_FALSE(alone.checkButton()->isEnabled());
    EXPECT_EQ(alone.statusText(), QStringLiteral("Not checked yet"));
}

// The status's time ran on a 30-second timer even while the pane was hidden.
TEST_F(SettingsWindowTest, TheLastCheckReadsAnewEachMinuteOnlyWhileThePaneIsShown) {
    QDateTime now = QDateTime::fromSecsSinceEpoch(1'800'000'000, QTimeZone::utc());
    monitor_.setLastCheckAt(now.addSecs(-5 * 60));
    vantrel::testing::ManualScheduler scheduler;
    NotificationsSettingsView pane(
        settings_, &monitor_, nullptr, [&] { return now; }, &scheduler);
    testing::expectReadAnewEachMinuteWhileShown(
        {pane, scheduler, [&](auto by) { now = now.addSecs(std::chrono::seconds(by).count()); },
         [&] { return QList<const QLabel*>{testing::shownLabel(pane, QStringLiteral("checkStatus"))}; }},
        {"Last checked 5 minutes ago"}, {"Last checked 6 minutes ago"});
}

TEST_F(SettingsWindowTest, AppearancePaneShowsSystemForAnUnknownValueAndStoresTheChoice) {
    auto& appearance = AppearanceSettings::instance();
    const QString saved = appearance.rawValue();
    appearance.store(QStringLiteral("sepia"));
    AppearanceSettingsView pane(appearance);
    EXPECT_TRUE(pane.segment(AppearancePreference::system)->isChecked());
    EXPECT_EQ(appearance.rawValue(), QStringLiteral("sepia"));
    pane.segment(AppearancePreference::dark)->click();
    EXPECT_EQ(appearance.rawValue(), QStringLiteral("dark"));
    appearance.store(QStringLiteral("light"));  // the toolbar's switch
    EXPECT_TRUE(pane.segment(AppearancePreference::light)->isChecked());
    appearance.store(saved);
}

}  // namespace
}  // namespace vantrel::app
