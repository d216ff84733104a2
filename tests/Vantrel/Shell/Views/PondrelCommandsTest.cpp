/*
 * Drives the menu bar commands through real windows and checks that items follow keyboard focus. A
 * widget that implements FocusedActions publishes QActions by key; an item is on while the focused
 * place offers its action, and triggering the item triggers that action. The tests build the
 * commands on a menu bar, show and activate the window, move focus, then read items by menu and
 * title. Other tests need no focus: the onboarding items write settings and post a tour request,
 * and the program's own menu calls the hooks it was given. The last one renders a menu to read the
 * shortcuts drawn in it.
 */
#include <map>

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QProxyStyle>
#include <QSignalSpy>
#include <QStyleOptionMenuItem>
#include <QTest>
#include <QVBoxLayout>

#include "Vantrel/Design/FocusedActions.hpp"
#include "Vantrel/Platform/AppIconCache.hpp"
#include "Vantrel/Platform/MessageBoxAlerts.hpp"
#include "Vantrel/Shell/Views/AppSidebar.hpp"
#include "Vantrel/Shell/Views/MainWindow.hpp"
#include "Vantrel/Shell/Views/PondrelCommands.hpp"
#include "tests/support/ScriptedHTTPClient.hpp"
#include "tests/support/ShellWorld.hpp"

namespace vantrel::app {
namespace {

namespace Keys = FocusedActionKeys;

// FakeDetail makes one action for each of these keys. The add-app key is left out on purpose of
// the list's use below: with focus inside FakeDetail, New App… is expected to be off.
const char* const appDetailKeys[] = {
    Keys::pullAction,
    Keys::translateMissingAction,
    Keys::translateAllAction,
    Keys::pushAction,
    Keys::revealFolderAction,
    Keys::refreshSnapshotAction,
    Keys::selectMetadataTabAction,
    Keys::selectScreenshotsTabAction,
    Keys::selectASOTabAction,
    Keys::selectRevenueTabAction,
    Keys::selectHistoryTabAction,
    Keys::selectSettingsTabAction,
};

// Publishes the app detail's twelve entries and records which were triggered, in order.
class FakeDetail final : public QWidget, public FocusedActions {
public:
    // Each lambda captures its key by value, a pointer to a constant string, so it stays valid
    // after the loop. The actions are children of the widget and are deleted with it.
    FakeDetail() {
        auto* layout = new QVBoxLayout(this);
        field = new QLineEdit(this);
        layout->addWidget(field);
        for (const char* key : appDetailKeys) {
            auto* action = new QAction(this);
            connect(action, &QAction::triggered, this, [this, key] { triggered.emplace_back(key); });
            actions[key] = action;
        }
    }
    // Gives null for a key that was never published or has been erased from the map, which is how
    // a test withdraws an entry. Erasing drops only the map's pointer; the QAction lives on as a
    // child of the widget.
    QAction* focusedAction(const QString& key) override {
        const auto found = actions.find(key.toStdString());
        return found == actions.end() ? nullptr : found->second;
    }
    QLineEdit* field;
    std::map<std::string, QAction*> actions;
    std::vector<std::string> triggered;
};

class PondrelCommandsTest : public ::testing::Test, protected vantrel::testing::ShellWorld {
protected:
    // The entries are matched by position, and the first is left empty. The lambdas write to the
    // fixture's calls, so the commands that hold them must not outlive the fixture; each test
    // keeps them as a local.
    PondrelCommands::Hooks hooks() {
        return {{},
                [this] { calls.push_back("update"); },
                [this] { calls.push_back("uninstall"); },
                [this] { calls.push_back("quit"); }};
    }
    // The order matters: Qt reports a focus widget only for the active window, so the window has
    // to be active before focus is set. The pending events are then run so that reactions to the
    // focus change are done when the caller looks at the items.
    static void showAndFocus(QWidget& window, QWidget& focus) {
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        focus.setFocus();
        QApplication::processEvents();
    }

    std::vector<std::string> calls;
};

// Push… holds a character outside ASCII, so these titles are turned into QString with fromUtf8.
const char* const appMenuFocusedItems[] = {"Pull",
                                           "Refresh Snapshot",
                                           "Translate Missing",
                                           "Translate All",
                                           "Push…",
                                           "Reveal Metadata Folder in File Manager"};
const char* const viewItems[] = {"Show Metadata", "Show Screenshots", "Show ASO",
                                 "Show Revenue",  "Show History",     "Show App Settings"};

TEST_F(PondrelCommandsTest, OnTheHomePageOnlyNewAppAndTheOnboardingItemsAreOn) {
    RootNavigator navigator{
        {&apps, &index, &settings, &scheduler, &changes, &requests, [] { return true; }, {}, {}, {}}};
    MessageBoxAlerts alerts(nullptr);
    AppIconCache icons{std::make_shared<vantrel::testing::ScriptedHTTPClient>(), pool};
    MainWindow window(
        navigator, apps, index, alerts, icons,
        {.revenue = revenue, .rates = rates, .settings = settings, .addAppSheet = {}, .pool = pool});
    PondrelCommands commands(*window.menuBar(), settings, requests, hooks());
    showAndFocus(window, *window.sidebar()->list());

    EXPECT_TRUE(commands.item("File", "New App…")->isEnabled());
    for (const char* title : appMenuFocusedItems)
        EXPECT_FALSE(commands.item("App", QString::fromUtf8(title))->isEnabled()) << title;
    for (const char* title : viewItems)
        EXPECT_FALSE(commands.item("View", QString::fromUtf8(title))->isEnabled()) << title;
    for (const char* menu : {"App", "Help"}) {
        EXPECT_TRUE(commands.item(menu, "Show Welcome…")->isEnabled());
        EXPECT_TRUE(commands.item(menu, "Show Coachmark Tour")->isEnabled());
    }

    // Follows the whole path from the key to the menu item, to the action the sidebar publishes,
    // to the navigator. No sheet factory is given, so the navigator's flag is what shows the
    // result.
    QTest::keyClick(window.sidebar()->list(), Qt::Key_N, Qt::ControlModifier);
    EXPECT_TRUE(navigator.showingAddApp());
}

TEST_F(PondrelCommandsTest, NewAppWorksFromAnywhereInTheMainWindowLikeImportApps) {
    RootNavigator navigator{
        {&apps, &index, &settings, &scheduler, &changes, &requests, [] { return true; }, {}, {}, {}}};
    MessageBoxAlerts alerts(nullptr);
    AppIconCache icons{std::make_shared<vantrel::testing::ScriptedHTTPClient>(), pool};
    MainWindow window(
        navigator, apps, index, alerts, icons,
        {.revenue = revenue, .rates = rates, .settings = settings, .addAppSheet = {}, .pool = pool});
    PondrelCommands commands(*window.menuBar(), settings, requests, hooks());
    QWidget* detail = window.currentDetail();
    detail->setFocusPolicy(Qt::StrongFocus);
    showAndFocus(window, *detail);
    // Secures the premise: unless the page itself holds focus, the next check would say nothing
    // about the detail column.
    ASSERT_EQ(QApplication::focusWidget(), detail);
    EXPECT_TRUE(commands.item("File", "New App…")->isEnabled());

    // Nothing in the window holds focus.
    detail->clearFocus();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), nullptr);
    EXPECT_TRUE(commands.item("File", "New App…")->isEnabled());
    // With no focus widget there is no place to start a search from, yet the trigger must still
    // reach the add-app action.
    commands.item("File", "New App…")->trigger();
    EXPECT_TRUE(navigator.showingAddApp());
}

TEST_F(PondrelCommandsTest, ShortcutsReachTheViewInFocusAndFollowItsEntries) {
    QMainWindow window;
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    auto* detail = new FakeDetail;
    auto* outside = new QLineEdit;
    layout->addWidget(detail);
    layout->addWidget(outside);
    window.setCentralWidget(content);
    PondrelCommands commands(*window.menuBar(), settings, requests, hooks());
    showAndFocus(window, *detail->field);

    // The digit keys have consecutive values in Qt, so i from 0 to 5 sends Ctrl+1 to Ctrl+6. They
    // go to the line edit, so the commands must find the publisher from a child that holds focus.
    for (int i = 0; i < 6; ++i)
        QTest::keyClick(detail->field, static_cast<Qt::Key>(Qt::Key_1 + i), Qt::ControlModifier);
    QTest::keyClick(detail->field, Qt::Key_R, Qt::ControlModifier);
    QTest::keyClick(detail->field, Qt::Key_T, Qt::AltModifier | Qt::ControlModifier);
    const std::vector<std::string> expected = {Keys::selectMetadataTabAction,
                                               Keys::selectScreenshotsTabAction,
                                               Keys::selectASOTabAction,
                                               Keys::selectRevenueTabAction,
                                               Keys::selectHistoryTabAction,
                                               Keys::selectSettingsTabAction,
                                               Keys::pullAction,
                                               Keys::translateAllAction};
    // Comparing the whole list also catches a shortcut that fires twice or reaches the wrong
    // entry: eight key presses must give exactly these eight records.
    EXPECT_EQ(detail->triggered, expected);
    EXPECT_FALSE(commands.item("File", "New App…")->isEnabled());

    // An entry withdrawn and announced switches its item off.
    detail->actions.erase(Keys::pushAction);
    // Erasing from the map sends no signal, so without this call the item would have no cue to
    // look again.
    announceFocusedActionsChanged();
    EXPECT_FALSE(commands.item("App", "Push…")->isEnabled());
    EXPECT_TRUE(commands.item("App", "Pull")->isEnabled());

    // Focus outside the publisher: the items go off, and a trigger finds nothing to call.
    outside->setFocus();
    QApplication::processEvents();
    EXPECT_FALSE(commands.item("View", "Show Metadata")->isEnabled());
    detail->triggered.clear();
    // QAction::trigger does nothing on a disabled action. The item is forced on so that the
    // trigger gets through and the lookup at that moment is what finds no publisher.
    commands.item("App", "Pull")->setEnabled(true);
    commands.item("App", "Pull")->trigger();
    EXPECT_TRUE(detail->triggered.empty());
}

TEST_F(PondrelCommandsTest, OnboardingItemsResetTheFlagsAndPostTheTour) {
    QMenuBar bar;
    PondrelCommands commands(bar, settings, requests, hooks());
    QSignalSpy tours(&requests, &ScreenRequests::tourRequested);
    for (const char* menu : {"App", "Help"}) {
        // Both flags are set again for each menu; otherwise the Help pass would find them already
        // false from the App pass and prove nothing.
        settings.setValue(QString::fromLatin1(SettingsKeys::hasSeenWelcomeCarousel), true);
        settings.setValue(QString::fromLatin1(SettingsKeys::hasCompletedActivation), true);
        commands.item(menu, "Show Welcome…")->trigger();
        EXPECT_EQ(settings.boolValue(QString::fromLatin1(SettingsKeys::hasSeenWelcomeCarousel)), false)
            << menu;
        EXPECT_EQ(settings.boolValue(QString::fromLatin1(SettingsKeys::hasCompletedActivation)), false)
            << menu;
        commands.item(menu, "Show Coachmark Tour")->trigger();
    }
    // One request from each of the two menus.
    EXPECT_EQ(tours.count(), 2);
}

TEST_F(PondrelCommandsTest, TheVantrelMenuCallsItsHooks) {
    QMenuBar bar;
    PondrelCommands commands(bar, settings, requests, hooks());
    // Stops the test before the indexing below if a menu is missing. The drawing test further down
    // also relies on App being at index 3.
    ASSERT_EQ(bar.actions().size(), 5);
    EXPECT_EQ(bar.actions()[0]->text(), "Vantrel");
    EXPECT_EQ(bar.actions()[3]->text(), "App");
    // Stays off because hooks() supplies callbacks only for update, uninstall and quit.
    EXPECT_FALSE(commands.item("Vantrel", "Settings…")->isEnabled());
    EXPECT_EQ(commands.item("Vantrel", "Quit Vantrel")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
    commands.item("Vantrel", "Check for Updates…")->trigger();
    commands.item("Vantrel", "Uninstall Vantrel…")->trigger();
    commands.item("Vantrel", "Quit Vantrel")->trigger();
    EXPECT_EQ(calls, (std::vector<std::string>{"update", "uninstall", "quit"}));
}

// Records the label of every menu item the menu draws, its shortcut after a tab as QMenu hands it on.
class DrawnMenuItems final : public QProxyStyle {
public:
    DrawnMenuItems() : QProxyStyle(QStringLiteral("Fusion")) {}
    // Keeps only normal items, so separators do not enter the list, and then passes every element
    // on so the menu is still painted. The text arrives as one string, for example "Pull", a tab,
    // then "Ctrl+R".
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
        if (const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
            element == CE_MenuItem && item && item->menuItemType == QStyleOptionMenuItem::Normal)
            drawn << item->text;
        QProxyStyle::drawControl(element, option, painter, widget);
    }
    // Mutable because drawControl is const in QStyle and still has to record.
    mutable QStringList drawn;
};

TEST_F(PondrelCommandsTest, EveryItemWithAShortcutShowsItEnabledOrNot) {
    QMenuBar bar;
    PondrelCommands commands(bar, settings, requests, hooks());
    const std::pair<const char*, const char*> expected[] = {
        {"Pull", "Ctrl+R"},
        {"Refresh Snapshot", "Ctrl+Alt+R"},
        {"Translate Missing", "Ctrl+Shift+T"},
        {"Translate All", "Ctrl+Alt+T"},
        {"Push…", "Ctrl+Shift+P"},
        {"Reveal Metadata Folder in File Manager", "Ctrl+Shift+F"},
    };
    QMenu* app = bar.actions()[3]->menu();
    DrawnMenuItems style;
    app->setStyle(&style);
    // Rendering into a pixmap makes the menu ask the style to draw its items without popping it
    // up. No window has focus here, so the focus-bound items are drawn in their disabled state.
    app->grab();
    for (const auto& [title, keys] : expected)
        EXPECT_TRUE(
            style.drawn.contains(QString::fromUtf8(title) + QLatin1Char('\t') + QString::fromLatin1(keys)))
            << title << " drawn as: " << style.drawn.join(QStringLiteral(" | ")).toStdString();
    // A widget does not own the style set on it, and this local style is destroyed before the menu
    // bar, so the menu must let go of it first.
    app->setStyle(nullptr);
}

}  // namespace
}  // namespace vantrel::app
