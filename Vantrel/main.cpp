// The program Vantrel, one per user: keeps Core's preferences in its settings, opens the data store,
// creates the long-lived services in their order and shows the main window. A data store that cannot be
// opened ends the program with its text in a message box and on standard error.
#include <cstdio>
#include <cstdlib>
#include <thread>

#include <QApplication>
#include <QFontDatabase>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

#include "Core/Client/CurlHTTPClient.hpp"
#include "Core/Foundation/DetachedLauncher.hpp"
#include "Core/Foundation/Text.hpp"
#include "Vantrel/ASO/AppKeywordRefreshDaemon.hpp"
#include "Vantrel/ASO/KeywordRefreshScheduler.hpp"
#include "Vantrel/ASO/RankAlertNotifier.hpp"
#include "Vantrel/Appearance/AppearanceSettings.hpp"
#include "Vantrel/Appearance/Views/AppearanceController.hpp"
#include "Vantrel/BuildUpload/BuildController.hpp"
#include "Vantrel/Canvas/CanvasFonts.hpp"
#include "Vantrel/Canvas/QtCanvasRasterizer.hpp"
#include "Vantrel/Design/DesignStyle.hpp"
#include "Vantrel/Foundation/ASCClientFactory.hpp"
#include "Vantrel/Foundation/AppsQuery.hpp"
#include "Vantrel/Foundation/ProgramResources.hpp"
#include "Vantrel/Foundation/RunningWork.hpp"
#include "Vantrel/Foundation/ScreenRequests.hpp"
#include "Vantrel/Foundation/StoreChanges.hpp"
#include "Vantrel/Foundation/UsageSignals.hpp"
#include "Vantrel/Generator/Views/GeneratorWindowLauncher.hpp"
#include "Vantrel/Home/FXRatesModel.hpp"
#include "Vantrel/Home/Views/AddAppSheet.hpp"
#include "Vantrel/Onboarding/Views/WelcomeSheet.hpp"
#include "Vantrel/Platform/AppIconCache.hpp"
#include "Vantrel/Platform/FreedesktopNotifications.hpp"
#include "Vantrel/Platform/MessageBoxAlerts.hpp"
#include "Vantrel/Platform/PortalColorScheme.hpp"
#include "Vantrel/Platform/QtFilePicker.hpp"
#include "Vantrel/Platform/SessionBusActivation.hpp"
#include "Vantrel/Platform/SystemDesktopServices.hpp"
#include "Vantrel/Release/ReviewStateMonitor.hpp"
#include "Vantrel/Revenue/RevenueSessionCache.hpp"
#include "Vantrel/Revenue/WorkspaceRevenueModel.hpp"
#include "Vantrel/Settings/ASCSettingsViewModel.hpp"
#include "Vantrel/Settings/Views/AppSettingsTab.hpp"
#include "Vantrel/Settings/Views/SettingsWindow.hpp"
#include "Vantrel/Shell/ASCCredentials.hpp"
#include "Vantrel/Shell/AppPreferences.hpp"
#include "Vantrel/Shell/AutoUpdater.hpp"
#include "Vantrel/Shell/PondrelApp.hpp"
#include "Vantrel/Shell/RootNavigator.hpp"
#include "Vantrel/Shell/SingleInstance.hpp"
#include "Vantrel/Shell/TerminationSignals.hpp"
#include "Vantrel/Shell/Uninstaller.hpp"
#include "Vantrel/Shell/Views/CriticalUpdateOverlay.hpp"
#include "Vantrel/Shell/Views/GuardedApplication.hpp"
#include "Vantrel/Shell/Views/MainWindow.hpp"
#include "Vantrel/Shell/Views/PondrelCommands.hpp"
#include "Vantrel/Shell/Views/QtFontRegistrar.hpp"
#include "Vantrel/Shell/Views/QuitGuard.hpp"
#include "Vantrel/Shell/Views/TrayIcon.hpp"
#include "Vantrel/StandardAppSessionFactory.hpp"

namespace {

using namespace vantrel::app;

PondrelApp::Setup setup(TaskPool& pool) {
    PondrelApp::Setup result{.pool = pool};
    const std::filesystem::path program = QApplication::applicationDirPath().toStdString();
    result.registerFonts = [resources = programResourcesFolder(program)] {
        QtFontRegistrar registrar;
        registerBundledFonts(resources, registrar);
        CanvasFonts::installFallbacks();
    };
    return result;
}

}  // namespace

int main(int argc, char** argv) {
    // No exception a handler lets out ends the program: it is logged and, once the window is there, shown.
    GuardedApplication application(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Pondrel"));
    QApplication::setApplicationName(QStringLiteral("Vantrel"));
    // One Vantrel per user: a second launch shows the running one's window and ends before it touches
    // the data store, the folders or the settings.
    SessionBusActivation activation;
    SingleInstance instance(SingleInstance::defaultLockFile(), activation);
    if (!instance.claim())
        return EXIT_SUCCESS;
    // A terminal's Ctrl+C, the session's end or a kill leave the event loop as Quit does (exit, since a
    // busy sheet may refuse to close), so the destructors stop running tools and remove staged keys.
    // A second signal ends the process at once, should that wait.
    TerminationSignals terminationSignals;
    QObject::connect(&terminationSignals, &TerminationSignals::received, &application,
                     [] { QApplication::exit(EXIT_SUCCESS); });
    // Key folders a Vantrel that was killed left behind.
    BuildController::removeLeftOverKeyFolders();
    // The first window's text needs the font list: Qt reads it on a thread of its own while the
    // services are made.
    std::jthread fontList([] { QFontDatabase::families(); });
    // Before any service: the exchange-rate cache and the display currency are read once, on first use.
    vantrel::setStandardPreferences(std::make_shared<AppPreferences>());
    QApplication::setStyle(new DesignStyle);
    PortalColorScheme desktopScheme;
    AppearanceController appearance(desktopScheme, AppearanceSettings::instance());

    // The process-wide objects, made here once and handed down.
    TaskPool& pool = WorkerPool::shared();
    std::unique_ptr<PondrelApp> app;
    try {
        app = std::make_unique<PondrelApp>(setup(pool));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "Vantrel: %s\n", error.what());
        QMessageBox::critical(nullptr, QStringLiteral("Vantrel"), QString::fromStdString(error.what()));
        return EXIT_FAILURE;
    }

    StoreChanges storeChanges(app->store());
    ScreenRequests requests;
    AppSettings& settings = AppSettings::shared();
    // The paid work a quit would cut short: quitting asks while some runs, the next launch tells.
    RunningWork runningWork;
    const auto cutShortBefore = RunningWork::takeCutShort(settings);
    QObject::connect(&application, &QCoreApplication::aboutToQuit, &application,
                     [&] { RunningWork::keepCutShort(settings, runningWork.cutShortLines()); });
    const std::shared_ptr<const vantrel::HTTPClient> http = vantrel::CurlHTTPClient::shared();
    const vantrel::KeychainStore keychain(vantrel::KeychainStore::defaultService);
    // The one client factory every App Store Connect client comes from.
    const ASCClientFactory clients = defaultASCClientFactory(http);
    const ASCSettingsViewModel::Dependencies keyForm{.keychain = keychain,
                                                     .userDefaults = &settings,
                                                     .clients = clients,
                                                     .baseURL = vantrel::ASCClient::defaultBaseURL(),
                                                     .pool = pool,
                                                     .changes = &storeChanges};

    AppsQuery apps(app->store(), storeChanges);
    SystemDesktopServices desktop;
    // Every app's last pulled revenue for this run, handed to each app's session.
    RevenueSessionCache revenueSessions;
    const auto clock = std::make_shared<vantrel::SystemClock>();
    QtFilePicker windowFiles(nullptr);  // pointed at the window once it exists
    // The program's one notification sender, shared by the build-ready and review notifications.
    FreedesktopNotifications notifications;
    // Every part of every app's session, and their sheets.
    StandardAppSessionFactory sessionParts(
        {.store = app->store(),
         .settings = settings,
         .pool = pool,
         .scheduler = QtScheduler::shared(),
         .changes = storeChanges,
         .keychain = keychain,
         .clients = clients,
         .http = http,
         .clock = clock,
         .revenueSessions = revenueSessions,
         .keywordRefreshes = std::make_shared<const KeywordRefreshScheduler>(http),
         .desktop = desktop,
         .files = windowFiles,
         .notifications = notifications,
         .runningWork = runningWork});
    ReviewStateMonitoring* reviewChecks = nullptr;  // the monitor, once it exists
    RootNavigator navigator({.apps = &apps,
                             .index = &app->workspaceIndex(),
                             .settings = &settings,
                             .scheduler = &QtScheduler::shared(),
                             .changes = &storeChanges,
                             .requests = &requests,
                             .hasCredentials = [keychain] { return hasASCCredentials(keychain); },
                             .reviewCheck =
                                 [&reviewChecks](const QString& source) {
                                     if (reviewChecks)
                                         reviewChecks->check(source);
                                 },
                             .sessionParts = &sessionParts,
                             // The keyring may wait for an unlock prompt, so off the GUI thread.
                             .forgetAppKey =
                                 [&pool, keychain](const std::string& appID) {
                                     pool.run([keychain, appID] { forgetAppKey(keychain, appID); });
                                 }});
    MessageBoxAlerts alerts(nullptr);
    application.setReport([&alerts](const QString& message) {
        alerts.notice(QStringLiteral("Something went wrong"), message);
    });
    WorkspaceRevenueModel revenue({.settings = &settings,
                                   .keychain = keychain,
                                   .clients = storedKeyClients(clients, keychain),
                                   .clock = clock,
                                   .pool = pool,
                                   .changes = &storeChanges});
    FXRatesModel rates(vantrel::FXRateStore::shared());
    QtFilePicker picker(nullptr);
    auto addAppSheet = [&](QWidget* parent) -> QDialog* {
        picker = QtFilePicker(parent);
        return new AddAppSheet(
            {app->store(), apps, keychain, clients,
             [clients, keychain] { return clientForStoredKey(clients, keychain, ""); }, pool, picker,
             hasASCCredentials(keychain)},
            [&](const std::string& id, bool pull) { navigator.appCreated(id, pull); }, parent);
    };
    GeneratorWindowLauncher generator(
        {.store = app->store(),
         .rasterizer = std::make_shared<QtCanvasRasterizer>(app->fontsRegistered()),
         .pool = pool,
         .changes = &storeChanges,
         .alerts = nullptr,  // the views' alerts
         .runningWork = &runningWork},
        {.picker = &windowFiles, .desktop = &desktop, .alerts = &alerts, .pool = pool});
    MainWindow window(navigator, apps, app->workspaceIndex(), alerts, AppIconCache::shared(),
                      {.revenue = revenue,
                       .rates = rates,
                       .settings = settings,
                       .addAppSheet = addAppSheet,
                       .generator = &generator,
                       .files = &windowFiles,
                       .pool = pool});
    alerts.setWindow(&window);
    generator.setWindow(&window);
    windowFiles = QtFilePicker(&window);
    instance.serve([&window] { TrayIcon::bringForward(window); });
    AutoUpdater updater({.settings = &settings, .http = http, .pool = pool, .alerts = &alerts});
    window.setSessionSheets(sessionParts);

    window.setSettingsTabFactory([&app, &settings, &pool, &windowFiles, &desktop, &storeChanges, keychain,
                                  clients, clock](const std::string& appID, QWidget* parent) -> QWidget* {
        return new AppSettingsTab({.appID = appID,
                                   .clock = clock,
                                   .key = {.store = app->store(),
                                           .keychain = keychain,
                                           .clients = storedKeyClients(clients, keychain),
                                           .pool = pool,
                                           .changes = &storeChanges},
                                   .settings = &settings,
                                   .buildMirror = vantrel::MCPBuildConfigStore(),
                                   .files = &windowFiles,
                                   .desktop = &desktop},
                                  parent);
    });

    CriticalUpdateOverlay updateNotice(updater, desktop, window);
    // Every app's stale keywords are refreshed while Vantrel is in front, and big rank moves announced;
    // the ASO tabs share this refresh policy but run their own loops.
    const KeywordRefreshScheduler keywordRefreshes(http);
    AppKeywordRefreshDaemon keywordDaemon({.store = app->store(),
                                           .scheduler = &keywordRefreshes,
                                           .timers = &QtScheduler::shared(),
                                           .pool = pool,
                                           .changes = &storeChanges});
    RankAlertNotifier rankAlerts({.store = app->store(),
                                  .notifications = &notifications,
                                  .settings = &settings,
                                  .pool = pool,
                                  .changes = &storeChanges});
    app->addPausingService(keywordDaemon);
    app->addPausingService(rankAlerts);
    ReviewStateMonitor reviewMonitor({.store = app->store(),
                                      .settings = &settings,
                                      .scheduler = &QtScheduler::shared(),
                                      .notifications = &notifications,
                                      .clients = storedKeyClients(clients, keychain),
                                      .pool = pool,
                                      .openMainWindow = [&window] { TrayIcon::bringForward(window); },
                                      .changes = &storeChanges,
                                      .requests = &requests});
    app->addMonitoringService(reviewMonitor);
    reviewChecks = &reviewMonitor;
    // Built when first opened: its forms read the keyring and the store, which the start does not need.
    std::unique_ptr<SettingsWindow> settingsWindow;
    auto presentSettings = [&] {
        if (!settingsWindow)
            settingsWindow = std::make_unique<SettingsWindow>(SettingsWindow::Dependencies{
                .settings = &settings,
                .ascModel = keyForm,
                .desktop = &desktop,
                .ai = {.store = app->store(),
                       .handoff = vantrel::MCPHandoffStore(),
                       .serverExecutablePath = AIIntegrationController::defaultServerExecutablePath(),
                       .changes = &storeChanges,
                       .pool = pool},
                .monitor = &reviewMonitor,
                .appearance = &AppearanceSettings::instance(),
                .requests = &requests});
        settingsWindow->present();
    };
    QObject::connect(&navigator, &RootNavigator::settingsRequested, &window, presentSettings);

    // The first-run sheet, while onboarding is behind; closing it any way completes onboarding.
    QPointer<WelcomeSheet> welcome;
    auto presentWelcome = [&] {
        if (welcome || !navigator.welcomeSheetShown())
            return;
        welcome = new WelcomeSheet(
            keyForm, windowFiles, desktop, [&] { navigator.welcomeAddFirstApp(); }, &window);
        welcome->setAttribute(Qt::WA_DeleteOnClose);
        QObject::connect(welcome, &QDialog::finished, &navigator, [&] {
            navigator.dismissWelcomeSheet();
            navigator.refreshCredentialState();
        });
        welcome->open();
    };
    QObject::connect(&navigator, &RootNavigator::welcomeSheetChanged, &window, [&](bool shown) {
        if (shown)
            QTimer::singleShot(0, &window, presentWelcome);
    });
    // Quitting asks first while a translation or a render runs, as its work would be lost: the Quit
    // command, the tray's Quit and closing the window when that quits.
    QuitGuard quitGuard(runningWork, alerts);
    quitGuard.guardClosing(window);
    const auto quit = [&] { quitGuard.quit(); };
    Uninstaller uninstaller({&alerts, &QtScheduler::shared(), &vantrel::defaultDetachedLauncher(),
                             settings.fileName().toStdString(),
                             QApplication::applicationDirPath().toStdString(),
                             [&] { quitGuard.quitWithoutAsking(); }});
    PondrelCommands commands(
        *window.menuBar(), settings, requests,
        {presentSettings, [&] { updater.checkForUpdates(); }, [&] { uninstaller.confirmAndRun(); }, quit});
    QObject::connect(&application, &QGuiApplication::applicationStateChanged, app.get(),
                     [&](Qt::ApplicationState state) {
                         app->applicationStateChanged(state);
                         if (state == Qt::ApplicationActive)
                             navigator.refreshCredentialState();
                     });
    QObject::connect(&window, &MainWindow::contentAppeared, app.get(), [&] {
        app->mainContentAppeared();
        updater.checkIfConfigured();
        QTimer::singleShot(0, &window, presentWelcome);
    });
    std::vector<std::string> startupLines;
    if (const auto& kept = app->keptAsideStore())
        startupLines.push_back(StoreSetup::keptAsideMessage(*kept));
    startupLines.insert(startupLines.end(), cutShortBefore.begin(), cutShortBefore.end());
    if (!startupLines.empty())
        window.setStartupNotice(
            QString::fromUtf8(app->keptAsideStore() ? "Vantrel" : RunningWork::cutShortTitle),
            QString::fromStdString(vantrel::text::joined(startupLines, "\n\n")));
    window.show();
    // After the window: the tray's bus and X calls need not hold it back.
    TrayIcon tray(apps, app->workspaceIndex(), settings, requests, window, &reviewMonitor);
    tray.setQuit(quit);
    const int status = QApplication::exec();
    application.setReport({});  // the alerts go before the application
    UsageSignals::shutdown();
    return status;
}
