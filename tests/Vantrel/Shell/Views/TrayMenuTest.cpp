/*
 * Checks the tray menu in two stages: static TrayMenu functions that turn apps, index and check
 * state into texts and entry lists, and a TrayIcon whose QMenu is read back through its actions.
 * The entry tests share the ShellWorld fixture, where addApp() feeds the same apps object that the
 * tray was given. An app added after the tray was built is looked for only after rebuild(), while
 * changes of the monitor reach the menu through the event loop. Relative times are tested apart
 * from both, against a fixed moment.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeySequence>
#include <QMenu>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTimeZone>

#include "Vantrel/Shell/Views/TrayIcon.hpp"
#include "Vantrel/Shell/Views/TrayMenu.hpp"
#include "tests/support/FakeReviewStateMonitor.hpp"
#include "tests/support/ShellWorld.hpp"

namespace vantrel::app {
namespace {

using Kind = TrayMenu::Entry::Kind;

// Reduces entries to kind and title so that one comparison covers the order, number and wording of
// a whole menu. It leaves out `enabled`, `appID` and nested entries, so tests that care about
// those check them separately.
std::vector<std::pair<Kind, QString>> shape(const std::vector<TrayMenu::Entry>& entries) {
    std::vector<std::pair<Kind, QString>> result;
    for (const auto& entry : entries)
        result.emplace_back(entry.kind, entry.title);
    return result;
}

TEST(TrayMenuTest, AppLinesShowMarkNameVersionAndState) {
    ManagedApp app;
    app.displayName = "Quill";
    // Sets nothing but the headline, so the expected line can depend only on the state, version
    // and state class given here.
    const auto headline = [](const char* state, const char* version, AppStoreVersionStateClass stateClass) {
        WorkspaceIndex::Summary summary;
        summary.headline = PlatformContext{ASCPlatform::iOS, stateClass, version, state, "v1"};
        return summary;
    };
    using SC = AppStoreVersionStateClass;
    const std::pair<WorkspaceIndex::Summary, QString> cases[] = {
        {{}, "\u26AA\uFE0F Quill  Not pulled"},
        {headline("WAITING_FOR_REVIEW", "2.1", SC::editable),
         "\U0001F7E0 Quill  v2.1 \u00B7 Waiting for Review"},
        {headline("PENDING_DEVELOPER_RELEASE", "3.0", SC::editable),
         "\U0001F7E0 Quill  v3.0 \u00B7 Pending Release"},
        {headline("READY_FOR_SALE", "", SC::live), "\U0001F7E2 Quill  Live"},
        {headline("REJECTED", "1.4", SC::editable), "\U0001F534 Quill  v1.4 \u00B7 Rejected"},
        {headline("DEVELOPER_REJECTED", "1.4", SC::editable),
         "\u26AA\uFE0F Quill  v1.4 \u00B7 Removed from review"},
        {headline("IN_REVIEW", "1.5", SC::editable), "\U0001F535 Quill  v1.5 \u00B7 In Review"},
        {headline("PREPARE_FOR_SUBMISSION", "1.6", SC::editable),
         "\u26AA\uFE0F Quill  v1.6 \u00B7 Next version"},
        {headline("SOMETHING_NEW", "", SC::live), "\u26AA\uFE0F Quill  Live"},
        {headline("SOMETHING_NEW", "", SC::editable), "\u26AA\uFE0F Quill  Next version"},
    };
    for (const auto& [summary, expected] : cases)
        EXPECT_EQ(TrayMenu::appLine(app, summary), expected);
}

// A count of zero gives an empty text rather than "0", and the symbol changes along with it.
TEST(TrayMenuTest, LabelCarriesTheAttentionCount) {
    EXPECT_EQ(TrayMenu::label(0).symbol, "shippingbox");
    EXPECT_TRUE(TrayMenu::label(0).count.isEmpty());
    EXPECT_EQ(TrayMenu::label(3).symbol, "shippingbox.fill");
    EXPECT_EQ(TrayMenu::label(3).count, "3");
}

// Inheritance is protected, and TEST_F bodies are members of derived classes, so they can use
// `apps`, `index`, `settings`, `requests` and addApp() directly.
class TrayMenuEntriesTest : public ::testing::Test, protected vantrel::testing::ShellWorld {};

TEST_F(TrayMenuEntriesTest, EntriesWithAndWithoutAppsAndTheCheckItem) {
    // With no apps "Open Vantrel" stands twice, once under the "No apps yet" line and once among
    // the closing commands. The default check state leaves the check item listed but disabled, and
    // adds no "Last checked" line.
    const auto none = TrayMenu::entries({}, index, {});
    const std::vector<std::pair<Kind, QString>> empty = {
        {Kind::inert, "No apps yet"}, {Kind::open, "Open Vantrel"},
        {Kind::separator, ""},        {Kind::check, "Check review status now"},
        {Kind::separator, ""},        {Kind::open, "Open Vantrel"},
        {Kind::quit, "Quit Vantrel"}};
    EXPECT_EQ(shape(none), empty);
    EXPECT_FALSE(none[3].enabled);  // no review check to run
    EXPECT_FALSE(none[0].enabled);

    // Added in reverse, so the expected order, Alpha before Beta, cannot come from the order of
    // insertion.
    addApp(2, "Beta");
    addApp(1, "Alpha");
    // The three values say that a check can be run, that none is running now, and when the last
    // one was. The third gets a line of its own below the check item, which moves the entries
    // after it down by one.
    const auto listed = TrayMenu::entries(apps.apps(), index, {true, false, QStringLiteral("5 minutes ago")});
    const std::vector<std::pair<Kind, QString>> two = {{Kind::section, "Not pulled yet"},
                                                       {Kind::app, "\u26AA\uFE0F Alpha  Not pulled"},
                                                       {Kind::app, "\u26AA\uFE0F Beta  Not pulled"},
                                                       {Kind::separator, ""},
                                                       {Kind::check, "Check review status now"},
                                                       {Kind::inert, "Last checked 5 minutes ago"},
                                                       {Kind::separator, ""},
                                                       {Kind::open, "Open Vantrel"},
                                                       {Kind::quit, "Quit Vantrel"}};
    EXPECT_EQ(shape(listed), two);
    EXPECT_EQ(listed[1].appID, vantrel::testing::testUUID(1));
    EXPECT_TRUE(listed[4].enabled);

    // While a check runs, its item changes its title and is disabled. Index 4 is the check item,
    // after the section, two apps and a separator; with no last time given, index 5 is already the
    // next separator.
    const auto checking = TrayMenu::entries(apps.apps(), index, {true, true, std::nullopt});
    EXPECT_EQ(checking[4].title, "Checking App Store Connect…");
    EXPECT_FALSE(checking[4].enabled);
    EXPECT_EQ(checking[5].kind, Kind::separator);
}

TEST_F(TrayMenuEntriesTest, TheMenuIsRebuiltWhenItOpens) {
    QWidget window;
    // The tray is built while there are no apps, so Alpha can reach the menu only through the
    // rebuild() below, which is called directly instead of opening the menu.
    TrayIcon tray(apps, index, settings, requests, window);
    EXPECT_EQ(tray.toolTip(), "Vantrel");
    addApp(1, "Alpha");
    tray.rebuild();
    QStringList titles;
    for (QAction* action : tray.menu().actions())
        titles << action->text();
    EXPECT_TRUE(titles.contains(QStringLiteral("\u26AA\uFE0F Alpha  Not pulled")))
        << titles.join(", ").toStdString();
    // Whether a tray exists depends on the platform the tests run on, so the expected value is
    // asked of Qt and not fixed.
    EXPECT_EQ(tray.isShown(), QSystemTrayIcon::isSystemTrayAvailable());
    // With a tray icon shown, closing the last window must not end the program; without one, it
    // must, or nothing would be left to quit it from.
    EXPECT_EQ(QApplication::quitOnLastWindowClosed(), !tray.isShown());
}

TEST_F(TrayMenuEntriesTest, TheCheckItemAsksTheMonitorAndFollowsIt) {
    // The window and the monitor are declared before the tray, which is given both, so they are
    // destroyed after it.
    QWidget window;
    vantrel::testing::FakeReviewStateMonitor monitor;
    TrayIcon tray(apps, index, settings, requests, window, &monitor);
    // Searches the menu's present actions at each call, so no pointer is kept across a refresh
    // that may replace them. A null result means that no line starts with the prefix.
    const auto action = [&](const QString& prefix) -> QAction* {
        for (QAction* item : tray.menu().actions())
            if (item->text().startsWith(prefix))
                return item;
        return nullptr;
    };
    QAction* check = action("Check review status now");
    ASSERT_TRUE(check);
    EXPECT_TRUE(check->isEnabled());
    EXPECT_FALSE(action("Last checked"));

    // Exactly one request must arrive, and it must name the menu as its source.
    check->trigger();
    EXPECT_EQ(monitor.requestedSources, std::vector<QString>{"menu"});
    QCoreApplication::processEvents();  // the menu follows the running check
    ASSERT_TRUE(action("Checking App Store Connect…"));
    EXPECT_FALSE(action("Checking App Store Connect…")->isEnabled());

    // A finish 300 seconds in the past makes the line read 300 / 60 = 5 minutes. Events have to be
    // processed before the menu is read, as after the start of the check.
    monitor.finish(QDateTime::currentDateTimeUtc().addSecs(-300));
    QCoreApplication::processEvents();
    ASSERT_TRUE(action("Last checked"));
    EXPECT_EQ(action("Last checked")->text(), "Last checked 5 minutes ago");
    EXPECT_TRUE(action("Check review status now")->isEnabled());
}

// One app named with 200 characters made the whole menu that wide.
TEST_F(TrayMenuEntriesTest, ALongNameIsShortenedSoTheMenuKeepsItsWidth) {
    // A name over the limit keeps its first `nameLength` characters and gains an ellipsis. W is a
    // wide letter, so a name left uncut would show clearly in the width.
    const QString shortened = QString(TrayMenu::nameLength, 'W') + QStringLiteral("\u2026");
    QWidget window;
    TrayIcon tray(apps, index, settings, requests, window);
    // This name already has the shortened form, so its line sets the width that the 200-character
    // name must not exceed. Cutting it again would give the same text: the first `nameLength`
    // letters and one ellipsis.
    addApp(2, shortened.toStdString());
    tray.rebuild();
    const int width = tray.menu().sizeHint().width();

    const ManagedApp longNamed = addApp(1, std::string(200, 'W'));
    EXPECT_EQ(TrayMenu::appLine(longNamed, {}),
              QStringLiteral("\u26AA\uFE0F ") + shortened + QStringLiteral("  Not pulled"));
    tray.rebuild();
    EXPECT_EQ(tray.menu().sizeHint().width(), width);
}

// "Tips & Tricks" read "Tips _Tricks" and "R&D Notes" "RD Notes": the menu took "&" for a shortcut mark.
TEST_F(TrayMenuEntriesTest, ANameWithAnAmpersandReadsAsWritten) {
    QWidget window;
    TrayIcon tray(apps, index, settings, requests, window);
    addApp(1, "Tips & Tricks");
    addApp(2, "R&D Notes");
    tray.rebuild();
    QStringList shown;
    for (QAction* action : tray.menu().actions()) {
        // Qt takes a single "&" in an action's text as marking the next character, so a raw "R&D
        // Notes" would yield a shortcut on D. A doubled "&&" yields none and is drawn as one "&".
        EXPECT_TRUE(QKeySequence::mnemonic(action->text()).isEmpty()) << action->text().toStdString();
        shown << action->iconText();  // the text as drawn, shortcut marks taken out
    }
    EXPECT_TRUE(shown.contains(QStringLiteral("\u26AA\uFE0F R&D Notes  Not pulled")))
        << shown.join(", ").toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("\u26AA\uFE0F Tips & Tricks  Not pulled")))
        << shown.join(", ").toStdString();
}

TEST_F(TrayMenuEntriesTest, AppsPastTheScreenMoveIntoASubmenu) {
    addApp(2, "Beta");
    addApp(1, "Alpha");
    using Lines = std::vector<std::pair<Kind, QString>>;
    const Lines commands = {{Kind::separator, ""},
                            {Kind::check, "Check review status now"},
                            {Kind::separator, ""},
                            {Kind::open, "Open Vantrel"},
                            {Kind::quit, "Quit Vantrel"}};
    const Lines appLines = {{Kind::section, "Not pulled yet"},
                            {Kind::app, "\u26AA\uFE0F Alpha  Not pulled"},
                            {Kind::app, "\u26AA\uFE0F Beta  Not pulled"}};
    // Three app lines and six of commands (the check's "Last checked" counted) fill nine.
    const auto fits = TrayMenu::entries(apps.apps(), index, {}, 9);
    Lines flat = appLines;
    flat.insert(flat.end(), commands.begin(), commands.end());
    EXPECT_EQ(shape(fits), flat);

    // One line less than the nine needed moves the whole app list, section line included, into a
    // submenu; it is not split at the limit. The title counts apps and not lines, hence 2 for
    // three nested entries.
    const auto moved = TrayMenu::entries(apps.apps(), index, {}, 8);
    Lines nested = {{Kind::submenu, "Apps (2)"}};
    nested.insert(nested.end(), commands.begin(), commands.end());
    EXPECT_EQ(shape(moved), nested);
    EXPECT_EQ(shape(moved[0].entries), appLines);
    EXPECT_EQ(moved[0].entries[1].appID, vantrel::testing::testUUID(1));
}

// With 200 apps the menu filled the screen and its commands were off it.
TEST_F(TrayMenuEntriesTest, WithTwoHundredAppsTheCommandsStayOnScreen) {
    // Adding 1000 gives all names four digits, App 1001 to App 1200, so order by name and order by
    // number agree. Unpadded, "App 10" would sort before "App 2", and the last line would not be
    // app 200.
    for (int n = 1; n <= 200; ++n)
        addApp(n, "App " + std::to_string(1000 + n));
    QWidget window;
    TrayIcon tray(apps, index, settings, requests, window);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QMenu& menu = tray.menu();
    // Height alone would not prove the point, since a QMenu can break a long list into columns and
    // so stay low. The check of each command's left edge below rules that out.
    EXPECT_LE(menu.sizeHint().height(), screen.height());
    QMenu* appsMenu = nullptr;
    QStringList commands;
    for (QAction* action : menu.actions()) {
        if (action->menu())
            appsMenu = action->menu();
        else if (!action->isSeparator()) {
            commands << action->text();
            // one column: every line starts at the menu's left
            EXPECT_EQ(menu.actionGeometry(action).left(), menu.actionGeometry(menu.actions().front()).left());
        }
    }
    EXPECT_EQ(commands, QStringList({"Check review status now", "Open Vantrel", "Quit Vantrel"}));
    ASSERT_TRUE(appsMenu);
    EXPECT_EQ(appsMenu->title(), "Apps (200)");

    std::vector<std::string> selected;
    QObject::connect(&requests, &ScreenRequests::selectAppRequested,
                     [&](const std::string& id) { selected.push_back(id); });
    // Names from 1001 to 1200 all contain "App 1" and a section line does not, so the count covers
    // app lines only.
    int appLines = 0;
    for (QAction* action : appsMenu->actions())
        appLines += action->text().contains(QStringLiteral("App 1")) ? 1 : 0;
    EXPECT_EQ(appLines, 200);
    // The last line must carry the id of app 200, which shows that actions inside the submenu are
    // wired to the selection request too.
    appsMenu->actions().back()->trigger();
    ASSERT_EQ(selected.size(), 1u);
    EXPECT_EQ(selected[0], vantrel::testing::testUUID(200));
}

// One moment and its wording; a negative `secondsAgo` lies in the future.
struct RelativeCase {
    qint64 secondsAgo;
    QString text;
};

class TrayRelativeTimeTest : public ::testing::TestWithParam<RelativeCase> {};

TEST_P(TrayRelativeTimeTest, WordsAPastMoment) {
    // A fixed "now" keeps the results independent of the clock and of how long the test runs.
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1'800'000'000, QTimeZone::utc());
    EXPECT_EQ(TrayMenu::relativeTime(now.addSecs(-GetParam().secondsAgo), now), GetParam().text);
}

// Future moments read "now", and larger spans count whole units only: 15 days are 2 weeks, 100
// days 3 months, 800 days 2 years. A single day, week or month gets a word of its own
// ("yesterday", "last week"), while a single second or minute keeps its number.
INSTANTIATE_TEST_SUITE_P(
    Moments, TrayRelativeTimeTest,
    ::testing::Values(RelativeCase{-30, "now"}, RelativeCase{0, "now"}, RelativeCase{1, "1 second ago"},
                      RelativeCase{59, "59 seconds ago"}, RelativeCase{60, "1 minute ago"},
                      RelativeCase{300, "5 minutes ago"}, RelativeCase{7200, "2 hours ago"},
                      RelativeCase{86'400, "yesterday"}, RelativeCase{3 * 86'400, "3 days ago"},
                      RelativeCase{8 * 86'400, "last week"}, RelativeCase{15 * 86'400, "2 weeks ago"},
                      RelativeCase{40 * 86'400, "last month"}, RelativeCase{100 * 86'400, "3 months ago"},
                      RelativeCase{800 * 86'400, "2 years ago"}));

}  // namespace
}  // namespace vantrel::app
