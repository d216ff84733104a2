#include <fstream>

#include <QApplication>
#include <QDialog>

#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QListWidget>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "Vantrel/AppDetail/Views/AppDetailTabBar.hpp"
#include "Vantrel/AppDetail/Views/AppDetailView.hpp"
#include "Vantrel/AppDetail/Views/AppIdentityRow.hpp"
#include "Vantrel/Appearance/Views/AppearanceMenu.hpp"
#include "Vantrel/Coachmarks/Views/CoachmarkHost.hpp"
#include "Vantrel/Design/DesignTokens.hpp"
#include "Vantrel/Design/FocusedActions.hpp"
#include "Vantrel/Design/TokenLabel.hpp"
#include "Vantrel/Home/ImportAppsModel.hpp"
#include "Vantrel/Platform/AppIconCache.hpp"
#include "Vantrel/Release/Views/SidebarHintCard.hpp"
#include "Vantrel/Shell/BundledFonts.hpp"
#include "Vantrel/Shell/Views/AppSidebar.hpp"
#include "Vantrel/Shell/Views/EmptyStateView.hpp"
#include "Vantrel/Shell/Views/MainWindow.hpp"
#include "Vantrel/Shell/Views/QtFontRegistrar.hpp"
#include "tests/Vantrel/Support.hpp"
#include "tests/support/AnsweringAlerts.hpp"
#include "tests/support/CapturedLog.hpp"
#include "tests/support/FakeASCClient.hpp"
#include "tests/support/FakeAppSessionFactory.hpp"
#include "tests/support/FakeMetadataController.hpp"
#include "tests/support/FakeReleaseReadiness.hpp"
#include "tests/support/InMemorySecretBackend.hpp"
#include "tests/support/ScriptedHTTPClient.hpp"
#include "tests/support/ShellWorld.hpp"
#include "tests/support/TemporaryHome.hpp"

namespace vantrel::app {
namespace {

namespace fs = std::filesystem;
using vantrel::testing::CapturedLog;
using vantrel::testing::ManualTaskPool;
using vantrel::testing::ScriptedHTTPClient;
using vantrel::testing::TemporaryHome;

using vantrel::testing::AnsweringAlerts;

// ShellWorld is a base class, so its members exist before the navigator below takes their
// addresses and are destroyed after it.
class ShellViewsTest : public ::testing::Test, protected vantrel::testing::ShellWorld {
protected:
    // The credentials lambda reads the fixture's flag on each call, so a test can change the flag
    // after the navigator is built. The three empty entries at the end leave the optional parts
    // out, session parts among them.
    RootNavigator navigator{{&apps,
                             &index,
                             &settings,
                             &scheduler,
                             &changes,
                             &requests,
                             [this] { return credentials; },
                             {},
                             {},
                             {}}};
    // Records each question and notice instead of showing a dialog, and replies to a question with
    // its answer field.
    AnsweringAlerts alerts;
    AppIconCache icons{std::make_shared<ScriptedHTTPClient>(), pool};
};

TEST_F(ShellViewsTest, DeleteAsksAndRemovesOnlyOnRemove) {
    const auto alpha = addApp(1, "Alpha");
    MainWindow window(
        navigator, apps, index, alerts, icons,
        {.revenue = revenue, .rates = rates, .settings = settings, .addAppSheet = {}, .pool = pool});
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    AppSidebar& sidebar = *window.sidebar();
    sidebar.list()->setFocus();

    // A Delete on the Workspace row must not even ask, since there is no app to remove.
    QTest::keyClick(sidebar.list(), Qt::Key_Delete);  // the Workspace row is selected
    EXPECT_TRUE(alerts.questions.empty());

    navigator.setSelection(SidebarSelection::app(alpha.id));
    // The answer has not been set to true yet, so this first question counts as cancelled and the
    // app must still be in the store.
    QTest::keyClick(sidebar.list(), Qt::Key_Delete);
    ASSERT_EQ(alerts.questions.size(), 1u);
    EXPECT_EQ(alerts.questions[0].title, "Remove \"Alpha\"?");
    EXPECT_EQ(alerts.questions[0].action, "Remove");
    EXPECT_EQ(alerts.questions[0].role, Alerts::Role::destructive);
    EXPECT_TRUE(store->app(alpha.id)) << "Cancel removed the app";

    alerts.answer = true;
    QTest::keyClick(sidebar.list(), Qt::Key_Delete);
    EXPECT_FALSE(store->app(alpha.id));
    // The selected app is gone, so the selection falls back to home. Alpha was the only app, which
    // is why the home page is then the empty state.
    EXPECT_EQ(navigator.selection(), SidebarSelection::home());
    EXPECT_EQ(window.currentDetail(), window.emptyState());
}

TEST_F(ShellViewsTest, TheTourRunsOverTheAppsScreenShowingTheTabsItExplainsAndIsRememberedAsSeen) {
    const auto alpha = addApp(1, "Alpha");
    MainWindow window(
        navigator, apps, index, alerts, icons,
        {.revenue = revenue, .rates = rates, .settings = settings, .addAppSheet = {}, .pool = pool});
    window.show();
    // The host that draws the tour is the central widget, so it covers both the sidebar and the
    // detail column. The next check makes sure it works with the navigator's controller and not
    // one of its own.
    ASSERT_EQ(window.centralWidget(), window.coachmarkHost());
    EXPECT_EQ(&window.coachmarkHost()->controller(), &navigator.coachmarks());
    navigator.setSelection(SidebarSelection::app(alpha.id));
    ASSERT_NE(window.appDetail(), nullptr);
    CoachmarkController& tour = navigator.coachmarks();
    // Sent straight from the shared request object, the same signal the Show Coachmark Tour item
    // posts.
    Q_EMIT requests.tourRequested();
    EXPECT_EQ(tour.activeStep(), CoachmarkStep::tabs);
    // Lets the scheduled work of the step run. If the tour still stands on the tabs step
    // afterwards, it found the widget it points at.
    scheduler.advance(500);
    EXPECT_EQ(tour.activeStep(), CoachmarkStep::tabs) << "the tab row was not found";

    // Moves away from the metadata tab first, so that finding it selected after the next step
    // shows that the tour switched to it.
    window.appDetail()->model().setSelectedTab(TabKind::revenue);
    tour.advance();  // Pull, in the header over every tab
    scheduler.advance(500);
    EXPECT_EQ(tour.activeStep(), CoachmarkStep::metadataPull);
    EXPECT_EQ(window.appDetail()->model().selectedTab(), TabKind::metadata);
    tour.advance();
    scheduler.advance(500);
    EXPECT_EQ(tour.activeStep(), CoachmarkStep::metadataTranslate);
    // Sets the step directly, with no time passing before the check, so the tab has to change
    // together with the step.
    tour.setActiveStep(CoachmarkStep::asoKeywords);
    EXPECT_EQ(window.appDetail()->model().selectedTab(), TabKind::aso);

    // Ending the tour early also counts as having seen it.
    tour.dismiss();
    EXPECT_EQ(settings.boolValue(SettingsKeys::hasSeenCoachmarks), true);
}

TEST_F(ShellViewsTest, ATourAskedForWithoutAnyAppIsAnsweredWithANotice) {
    MainWindow window(
        navigator, apps, index, alerts, icons,
        {.revenue = revenue, .rates = rates, .settings = settings, .addAppSheet = {}, .pool = pool});
    window.show();
    // No app was added, so there is no app screen for the tour to explain. The request must end in
    // one notice and leave no step active.
    Q_EMIT requests.tourRequested();
    ASSERT_EQ(alerts.notices.size(), 1u);
    EXPECT_EQ(alerts.notices[0].first, QStringLiteral("The tour needs an app"));
    EXPECT_FALSE(navigator.coachmarks().activeStep());
}

// The app rows of the sidebar and of the detail shown (the home page), by the widget that draws each.
std::vector<QPointer<QWidget>> appRows(MainWindow& window) {
    // A QPointer turns null when its widget is deleted, so a list taken earlier tells later which
    // rows survived. While the home page is shown an app has two rows, one in the sidebar and one
    // in the page.
    std::vector<QPointer<QWidget>> rows;
    for (auto* row : window.sidebar()->findChildren<QWidget*>(QStringLiteral("appRow")))
        rows.emplace_back(row);
    for (auto* row : window.currentDetail()->findChildren<QWidget*>(QStringLiteral("appRow")))
        rows.emplace_back(row);
    return rows;
}

TEST_F(ShellViewsTest, AnImportOfTwoHundredAppsIsOneAnnouncementAndTheRowsShownAreKept) {
    // The store's writes reach the window as they do in the program.
    StoreChanges wired(store);
    // This query listens to the wired change source; the fixture's own apps and changes are not
    // used for the window in this test.
    AppsQuery live(store, wired);
    RootNavigator liveNavigator{{&live,
                                 &index,
                                 &settings,
                                 &scheduler,
                                 &wired,
                                 &requests,
                                 [this] { return credentials; },
                                 {},
                                 {},
                                 {}}};
    ManagedApp alpha;
    alpha.id = vantrel::testing::testUUID(1);
    alpha.slug = "alpha";
    alpha.displayName = "Alpha";
    alpha.bundleId = "com.example.alpha";
    store->insert(alpha);
    // Loads Alpha before the window exists, so its rows belong to the first drawing and not to an
    // update.
    live.reload();
    MainWindow window(
        liveNavigator, live, index, alerts, icons,
        {.revenue = revenue, .rates = rates, .settings = settings, .addAppSheet = {}, .pool = pool});
    window.show();
    // Finished pool work can post events, and handling those can queue more pool work. Three
    // rounds let such a chain run out before anything is counted.
    const auto settle = [this] {
        for (int i = 0; i < 3; ++i) {
            pool.runAll();
            QCoreApplication::processEvents();
        }
    };
    settle();
    const auto before = appRows(window);
    // One app, drawn once in the sidebar and once on the home page.
    ASSERT_EQ(before.size(), 2u);

    auto team = std::make_shared<vantrel::testing::FakeASCClient>();
    std::vector<ImportAppsModel::Record> records;
    // Gives ids 900001 to 900200 and bundle ids com.team.app1 to com.team.app200, all distinct and
    // none equal to Alpha's, so no record can be taken for an app already present.
    for (int n = 1; n <= 200; ++n) {
        ImportAppsModel::Record record{std::to_string(900000 + n), "apps", {}};
        record.attributes.name = "Team app " + std::to_string(n);
        record.attributes.bundleId = "com.team.app" + std::to_string(n);
        records.push_back(record);
    }
    team->enqueueAnswer("getApps", records);
    auto secrets = std::make_shared<vantrel::testing::InMemorySecretBackend>();
    // The first factory hands out the fake team client. The second builds the model that adds
    // apps, with its keychain kept in memory and a client factory that returns null.
    ImportAppsModel import([team] { return team; },
                           [this, secrets] {
                               return std::make_unique<AddAppSheetModel>(
                                   KeychainStore(KeychainStore::defaultService, secrets),
                                   [](ASCAuth) { return nullptr; }, pool);
                           },
                           live, store, pool);
    import.load();
    settle();
    // Loading alone selects every record, so importSelected below takes all 200.
    ASSERT_EQ(import.selected().size(), 200u);
    // The spies start only after the load, so they count what the import itself causes.
    QSignalSpy announced(&wired, &StoreChanges::appsChanged);
    QSignalSpy reloaded(&live, &AppsQuery::appsChanged);
    import.importSelected();
    settle();
    EXPECT_FALSE(import.isImporting());
    // One signal for the whole batch and one reload by the query. An announcement for each stored
    // app would give 200 here and redraw the lists as often.
    EXPECT_EQ(announced.count(), 1);
    EXPECT_EQ(reloaded.count(), 1);
    // Alpha and the 200 imported apps, counted in the sidebar alone.
    EXPECT_EQ(window.sidebar()->findChildren<QWidget*>(QStringLiteral("appRow")).size(), 201);
    for (const auto& row : before)
        EXPECT_TRUE(row) << "a row of the app already shown was made anew";

    // A change of one app draws only its rows anew.
    const auto shown = appRows(window);
    // 201 apps with two rows each.
    ASSERT_EQ(shown.size(), 402u);
    // Works on a copy, so the query's list changes only through the save and the announcement that
    // follows it.
    auto renamed = live.apps()[7];
    renamed.displayName = "Zzz renamed";
    store->save(renamed);
    settle();
    const auto kept =
        std::count_if(shown.begin(), shown.end(), [](const QPointer<QWidget>& row) { return row; });
    // Of the 402 rows only the renamed app's two are replaced. The total checked next is 402 again
    // because two new rows took their place.
    EXPECT_EQ(kept, 400);
    EXPECT_EQ(appRows(window).size(), 402u);
}

TEST_F(ShellViewsTest, ChoosingARowShowsTheAppsScreenAndTheSidebarPublishesAddApp) {
    const auto alpha = addApp(1, "Alpha");
    MainWindow window(
        navigator, apps, index, alerts, icons,
        {.revenue = revenue, .rates = rates, .settings = settings, .addAppSheet = {}, .pool = pool});
    window.show();
    QListWidget* list = window.sidebar()->list();
    // The rows carry the app id under Qt::UserRole + 1, and a row without this id is passed over.
    // Setting the current row goes through the list's own selection, the way a user's choice does,
    // and not through the navigator.
    for (int row = 0; row < list->count(); ++row) {
        if (list->item(row)->data(Qt::UserRole + 1).toString() == QString::fromStdString(alpha.id))
            list->setCurrentRow(row);
    }
    EXPECT_EQ(navigator.selection(), SidebarSelection::app(alpha.id));
    EXPECT_EQ(window.currentDetail()->objectName(), "appDetail");
    EXPECT_EQ(window.windowTitle(), "Alpha");
    // The list lies outside the app screen, so the search from it has to reach the detail column
    // as well as the widget's own parents.
    EXPECT_NE(focusedAction(FocusedActionKeys::pullAction, list), nullptr)
        << "the menu commands do not reach the app screen from the sidebar";

    // From here on this name is the action and hides the fixture's helper of the same name.
    QAction* addApp = focusedAction(FocusedActionKeys::addAppAction, list);
    ASSERT_NE(addApp, nullptr);
    addApp->trigger();
    EXPECT_TRUE(navigator.showingAddApp());
    // Import apps is on screen beside the detail column, and so New App… reaches it from there.
    EXPECT_EQ(focusedAction(FocusedActionKeys::addAppAction, window.emptyState()), addApp);
}

TEST_F(ShellViewsTest, TheSidebarShowsTheSelectedAppsHintAboveItsFooter) {
    const auto alpha = addApp(1, "Alpha");
    auto controller = std::make_shared<vantrel::testing::FakeMetadataController>();
    auto readiness = std::make_shared<vantrel::testing::FakeReleaseReadiness>();
    vantrel::testing::FakeAppSessionFactory parts;
    // Both factories return the object the test holds, whichever app is asked for, so changing
    // that object below changes what the open session sees.
    parts.metadata = [controller](const ManagedApp&) { return controller; };
    parts.readiness = [readiness](const auto&) { return readiness; };
    // The fixture's navigator has no session parts, and the hint depends on the metadata and
    // readiness they supply.
    RootNavigator withMetadata{{.apps = &apps,
                                .index = &index,
                                .settings = &settings,
                                .scheduler = &scheduler,
                                .changes = &changes,
                                .requests = &requests,
                                .hasCredentials = [] { return true; },
                                .reviewCheck = {},
                                .sessionParts = &parts}};
    MainWindow window(
        withMetadata, apps, index, alerts, icons,
        {.revenue = revenue, .rates = rates, .settings = settings, .addAppSheet = {}, .pool = pool});
    window.show();
    SidebarHintCard* card = window.sidebar()->hintCard();
    EXPECT_FALSE(card->isVisible()) << "the workspace shows a hint";

    withMetadata.setSelection(SidebarSelection::app(alpha.id));
    ASSERT_TRUE(card->isVisible());
    EXPECT_EQ(card->title()->text(), "Pull Alpha");
    // Compares the role, a pointer to a palette member, and not a resolved color, so the check
    // does not depend on the scheme in use.
    EXPECT_EQ(card->title()->colorRole(), &DesignTokens::Palette::info);
    // Geometry is relative to the parent, so this comparison relies on the card and the footer
    // having the same one.
    EXPECT_LT(card->geometry().bottom(),
              window.sidebar()->findChild<QWidget*>("sidebarFooter")->geometry().top());

    controller->selected = PlatformContext{ASCPlatform::iOS, AppStoreVersionStateClass::editable, "2.0",
                                           "PREPARE_FOR_SUBMISSION", "v1"};
    // Set before the announcement: the fakes are plain data, and the card reads them again when
    // announce is called. With version 2.0 and a ready build, the hint moves from pulling to
    // submitting.
    readiness->buildReady = true;
    controller->announce();
    EXPECT_EQ(card->title()->text(), "Submit v2.0 for review");
    EXPECT_EQ(card->title()->colorRole(), &DesignTokens::Palette::ship);
    testing::saveSchemeRenders(*card, "sidebar-hint", {240, 0});

    withMetadata.setSelection(SidebarSelection::home());
    EXPECT_FALSE(card->isVisible()) << "the workspace kept the app's hint";
}

TEST_F(ShellViewsTest, ASwitchOfSchemeReachesTheSidebarTheAppsScreenAndItsToggle) {
    const auto alpha = addApp(1, "Alpha");
    // The palette belongs to the whole application, so it is saved here and put back at the end to
    // keep later tests unaffected.
    const QPalette original = QApplication::palette();
    QApplication::setPalette(schemePalette(ColorScheme::light));
    MainWindow window(
        navigator, apps, index, alerts, icons,
        {.revenue = revenue, .rates = rates, .settings = settings, .addAppSheet = {}, .pool = pool});
    window.show();
    navigator.setSelection(SidebarSelection::app(alpha.id));
    ASSERT_TRUE(window.appDetail());
    AppearanceMenu& toggle = *window.appDetail()->tabBar()->appearanceMenu();
    auto* name = window.appDetail()->identityRow()->name();
    // The window starts light, so each of the three steps is a real change, and the last shows
    // that going back to dark works as well as the first switch.
    for (const auto scheme : {ColorScheme::dark, ColorScheme::light, ColorScheme::dark}) {
        QApplication::setPalette(schemePalette(scheme));
        // Lets the palette change events reach the widgets before their colors are read.
        QApplication::processEvents();
        const auto& tokens = DesignTokens::palette(scheme);
        EXPECT_EQ(window.sidebar()->palette().color(QPalette::Window), tokens.sidebar.qcolor());
        EXPECT_EQ(window.currentDetail()->parentWidget()->palette().color(QPalette::Window),
                  tokens.canvas.qcolor());
        EXPECT_EQ(colorScheme(*window.sidebar()->list()), scheme);
        EXPECT_EQ(name->palette().color(QPalette::WindowText), tokens.text.qcolor());
        EXPECT_EQ(toggle.symbol(), appearanceMenuSymbol(scheme));
    }
    QApplication::setPalette(original);
}

TEST_F(ShellViewsTest, TheEmptyStateFollowsTheCredentials) {
    // The view is used without a main window; it needs only the navigator, whose credentials are
    // still off at this point.
    EmptyStateView view(navigator);
    EXPECT_EQ(view.title(), "Connect App Store Connect first");
    EXPECT_EQ(view.primaryButtonText(), "Set up App Store Connect");
    QSignalSpy settingsRequested(&navigator, &RootNavigator::settingsRequested);
    view.pressPrimaryButton();
    ASSERT_EQ(settingsRequested.count(), 1);
    // The first index is the emission, the second its argument: the settings page to open.
    EXPECT_EQ(settingsRequested[0][0].toString(), "asc");

    credentials = true;
    // Changing the flag sends no signal, so the view keeps its old text until the navigator is
    // told to check again.
    navigator.refreshCredentialState();  // the application became active again
    EXPECT_EQ(view.title(), "Import your apps");
    EXPECT_EQ(view.primaryButtonText(), "Import your apps");
    view.pressPrimaryButton();
    EXPECT_TRUE(navigator.showingAddApp());
}

TEST_F(ShellViewsTest, AStoreKeptAsideIsAnnouncedOnceTheWindowShows) {
    MainWindow window(
        navigator, apps, index, alerts, icons,
        {.revenue = revenue, .rates = rates, .settings = settings, .addAppSheet = {}, .pool = pool});
    QSignalSpy appeared(&window, &MainWindow::contentAppeared);
    // Has to come before the first show, because the notice is given when the content appears.
    window.setStartupNotice("Vantrel", "The old store was kept.");
    window.show();
    QCoreApplication::processEvents();
    // Hiding and showing again would bring a second signal and a second notice if they were tied
    // to every show. Events are run after each show so that a queued one would be counted too.
    window.hide();
    window.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(appeared.count(), 1);
    ASSERT_EQ(alerts.notices.size(), 1u);
    EXPECT_EQ(alerts.notices[0].second, "The old store was kept.");
}

TEST_F(ShellViewsTest, TheHomePageTitlesTheWindowAndTheNavigatorPresentsTheAddAppSheet) {
    const auto alpha = addApp(1, "Alpha");
    int made = 0;
    MainWindow window(navigator, apps, index, alerts, icons,
                      {.revenue = revenue,
                       .rates = rates,
                       .settings = settings,
                       .addAppSheet =
                           [&](QWidget* parent) {
                               // Counts how often a sheet is asked for. The dialog gets the given
                               // parent, which is how findChild on the window can reach it below.
                               ++made;
                               return new QDialog(parent);
                           },
                       .pool = pool});
    window.show();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Workspace"));
    navigator.setShowingAddApp(true);
    // Repeating the same value must not open a second sheet over the first.
    navigator.setShowingAddApp(true);
    EXPECT_EQ(made, 1);
    auto* sheet = window.findChild<QDialog*>();
    ASSERT_TRUE(sheet && sheet->isVisible());
    // Closing the dialog from its own side must reset the navigator's flag; if it stayed true, the
    // next request would look like a repeat and open nothing.
    sheet->reject();
    EXPECT_FALSE(navigator.showingAddApp());
    navigator.select(alpha.id, false);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Alpha"));
}

TEST(BundledFontsRegistrationTest, RegistersRealFontsOnceAndLogsADamagedOne) {
    TemporaryHome home;
    const fs::path resources = home.home() / "resources";
    fs::create_directories(resources / "Fonts");
    const fs::path font = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    // The test borrows a font installed on the system. Without it the copies below would throw, so
    // this gives a clear failure first.
    ASSERT_TRUE(fs::exists(font));
    fs::copy_file(font, resources / "Fonts" / "Brand.TTF");
    fs::copy_file(font, resources / "Brand.TTF");  // the same name again: registered once
    // The only file that cannot be read as a font, so the log must hold exactly one line. A
    // complaint about either Brand copy would break the comparison.
    std::ofstream(resources / "Damaged.ttf") << "not a font";
    CapturedLog log("Fonts");
    QtFontRegistrar registrar;
    const auto before = QFontDatabase::families().size();
    registerBundledFonts(resources, registrar);
    EXPECT_EQ(log.lines(), std::vector<std::string>{"Failed to register Damaged.ttf: unknown"});
    // Not strictly greater: the copied font is already installed, so its family may be known
    // before the registration and the count may stay the same.
    EXPECT_GE(QFontDatabase::families().size(), before);
}

}  // namespace
}  // namespace vantrel::app
