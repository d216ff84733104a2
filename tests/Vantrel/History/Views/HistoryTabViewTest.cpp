// The History tab on the offscreen platform: the empty placeholder, the list and its filters, a
// selection that survives a filter, cards made as they scroll into view, the line diff's columns;
// and renders of its screens beside the design gallery (VANTREL_RENDER_DIR, history-<state>-<scheme>.png).
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTextBlock>

#include "Vantrel/Coachmarks/Views/CoachmarkAnchors.hpp"
#include "Vantrel/Design/TokenLabel.hpp"
#include "Vantrel/Design/UnavailableView.hpp"
#include "Vantrel/History/Views/HistorySessionDetail.hpp"
#include "Vantrel/History/Views/HistoryTab.hpp"
#include "Vantrel/History/Views/LineDiffView.hpp"
#include "tests/Vantrel/Support.hpp"
#include "tests/support/ManualScheduler.hpp"
#include "tests/support/ManualTaskPool.hpp"
#include "tests/support/TemporaryHome.hpp"

namespace vantrel::app {
namespace {

using namespace std::chrono;

// The rows' ages count back from this fixed instant, and fixedNow() hands it to the tabs as their
// clock, so relative dates and renders come out the same whenever the tests run.
const TimePoint now = TimePoint(seconds(1'765'962'000));

// The age is subtracted from now, so a larger value gives an older row. Leaving out the error
// means none was recorded; leaving out the version means "2.4", so a row without a version has to
// pass std::nullopt explicitly.
PushHistoryEntry row(minutes ago, const std::string& locale, FieldType field, bool success,
                     const std::string& run, std::string previous, std::string current,
                     std::optional<std::string> error = std::nullopt,
                     std::optional<std::string> version = std::string("2.4")) {
    return PushHistoryEntry(now - ago, locale, field, std::move(previous), std::move(current), success,
                            std::move(error), run, std::move(version), std::string("IOS"),
                            std::string("editable"), std::string("app"));
}

// Six rows share three run ids, which is why the tests expect three sessions. Run a has four rows,
// one of them failed; run b is a single failure with an error text; run c is a single success
// without a version. The tests count on this mix and on run a being the newest.
std::vector<PushHistoryEntry> seededHistory() {
    const std::string a = "00000000-0000-4000-8000-00000000000a";
    const std::string b = "00000000-0000-4000-8000-00000000000b";
    const std::string c = "00000000-0000-4000-8000-00000000000c";
    std::vector<PushHistoryEntry> rows{
        row(minutes(180), "en-US", FieldType::description, true, a,
            "Notes keeps your ideas.\nSync across devices.\nNo ads.",
            "Notes keeps your ideas.\nSync across all your devices.\nNo ads.\n"),
        row(minutes(180), "en-US", FieldType::keywords, true, a, "notes,memo", "notes,memo,journal,todo"),
        row(minutes(180), "de-DE", FieldType::name, true, a, "Notizen", "Notizen – Schnell"),
        row(minutes(180), "fr-FR", FieldType::subtitle, false, a, "Vos idées", "Vos idées, partout",
            std::string("The subtitle is longer than 30 characters.")),
        row(minutes(1500), "en-US", FieldType::promotionalText, false, b, "", "Now with folders.",
            std::string("Rate limit exceeded")),
        row(minutes(3000), "ja", FieldType::releaseNotes, true, c, "バグ修正", "バグ修正と改善", std::nullopt,
            std::nullopt)};
    // Rows handed straight to the model never pass through a store, so they are given the distinct
    // ids 1 to 6 here.
    for (std::size_t i = 0; i < rows.size(); ++i)
        rows[i].persistentID = static_cast<std::int64_t>(i + 1);
    return rows;
}

class HistoryTabViewTest : public ::testing::Test {
protected:
    void save(const char* name, QWidget& widget, QSize size) {
        testing::saveSchemeRenders(widget, QStringLiteral("history-") + QString::fromLatin1(name), size);
    }

    // Returns a function, not a time, because the tab asks for the current time again whenever it
    // needs it. The inner lambda captures nothing, as now lives at namespace scope.
    static HistoryTab::Now fixedNow() {
        return [] { return now; };
    }

    // As a member it is set up before a test body starts and lasts until the tab local to that
    // body is destroyed.
    testing::ScopedDesignStyle style_;
};

TEST_F(HistoryTabViewTest, WithoutPushesOnlyThePlaceholderShows) {
    HistoryTab tab(nullptr, nullptr, "app", WorkerPool::shared(), nullptr, fixedNow());
    EXPECT_TRUE(tab.showsEmptyHistory());
    const auto* empty = tab.findChild<UnavailableView*>();
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->title(), QStringLiteral("No pushes yet"));
    save("empty", tab, QSize(900, 560));
    // Feeding the model directly needs neither store nor pool, and the placeholder has to give way
    // at once, with no turn of the event loop between.
    tab.model().setHistory(seededHistory());
    EXPECT_FALSE(tab.showsEmptyHistory());
}

// The read runs on the pool: until it lands the list pane says so, never "No pushes yet".
TEST_F(HistoryTabViewTest, UntilTheFirstReadLandsTheListSaysItIsReading) {
    // Declared first so that it is destroyed last: the store's file lies in this folder, and both
    // the tab and the store go before it.
    vantrel::testing::TemporaryFolder folder;
    auto store = std::make_shared<CoreStore>(folder.path() / "store.sqlite");
    ManagedApp app;
    app.id = "11111111-1111-4111-8111-111111111111";
    app.displayName = "Notes";
    app.slug = "notes";
    store->insert(app);
    auto rows = seededHistory();
    // The seeded rows belong to the app "app"; they have to carry the id of the app inserted above
    // for a tab opened on that id to find them.
    for (auto& entry : rows)
        entry.app = app.id;
    PushHistoryEntry::insert(*store, rows);
    // The pool holds the read until runAll(), which gives the test time to look at the tab in
    // between.
    vantrel::testing::ManualTaskPool pool;
    HistoryTab tab(store, nullptr, app.id, pool, nullptr, fixedNow());
    tab.resize(1000, 700);
    tab.show();
    // With the read still queued, nobody knows yet whether there are pushes, so the tab may not
    // claim there are none.
    EXPECT_FALSE(tab.showsEmptyHistory());
    EXPECT_EQ(tab.countLabel()->text(), QStringLiteral("Reading the push history\u2026"));
    EXPECT_EQ(pool.queued(), 1u);
    pool.runAll();
    // The task has run by now; this turn of the event loop delivers what it posted to the GUI
    // thread.
    QApplication::processEvents();
    EXPECT_EQ(tab.countLabel()->text(), QStringLiteral("3 of 3 sessions"));
    EXPECT_EQ(tab.sessionList()->model()->rowCount(), 3);
}

TEST_F(HistoryTabViewTest, ListsFiltersAndKeepsTheSelectionThroughAFilter) {
    HistoryTab tab(nullptr, nullptr, "app", WorkerPool::shared(), nullptr, fixedNow());
    tab.model().setHistory(seededHistory());
    tab.resize(1000, 700);
    EXPECT_EQ(tab.countLabel()->text(), QStringLiteral("3 of 3 sessions"));
    EXPECT_EQ(tab.sessionList()->model()->rowCount(), 3);
    EXPECT_EQ(tab.statusMenu()->count(), 4);
    QStringList locales;
    for (int i = 0; i < tab.localeMenu()->count(); ++i)
        locales << tab.localeMenu()->itemText(i);
    // The locales follow their first appearance in the rows after the entry for all; sorted by
    // name, de-DE would come before en-US.
    EXPECT_EQ(locales, (QStringList{"All locales", "en-US", "de-DE", "fr-FR", "ja"}));
    // The registry is shared by the whole process, so the test looks at the widget entered last,
    // which has to belong to the tab just built.
    EXPECT_EQ(CoachmarkAnchors::shared().widgets(CoachmarkStep::history).back(), tab.header());
    EXPECT_EQ(tab.detail(), nullptr);

    // Emits the view's signal directly, without a mouse event. Row 0 is run a, the newest: three
    // rows succeeded and one failed, hence the partial outcome.
    tab.sessionList()->clicked(tab.sessionList()->model()->index(0, 0));
    ASSERT_NE(tab.detail(), nullptr);
    EXPECT_EQ(tab.detail()->texts().outcomeText, QStringLiteral("Partial success"));
    save("selected", tab, QSize(1100, 760));

    const auto passes = tab.model().filterPasses();
    // Found in the error text "Rate limit exceeded" of run b, so the search covers errors and
    // ignores case. The selected run a drops out of the list, which leaves no detail to show.
    tab.searchField()->setText(QStringLiteral("rate limit"));
    EXPECT_EQ(tab.model().filterPasses(), passes + 1);  // the list, the count and the detail share it
    EXPECT_TRUE(tab.clearAction()->isVisible());
    EXPECT_EQ(tab.countLabel()->text(), QStringLiteral("1 of 3 sessions"));
    EXPECT_EQ(tab.detail(), nullptr);  // "Select a push session"
    save("filtered", tab, QSize(1100, 760));
    tab.clearAction()->trigger();
    EXPECT_TRUE(tab.searchField()->text().isEmpty());
    EXPECT_FALSE(tab.clearAction()->isVisible());
    ASSERT_NE(tab.detail(), nullptr);  // the same session, without a new click
    // One card for each of run a's four rows.
    EXPECT_EQ(tab.detail()->texts().cards.size(), 4u);

    tab.statusMenu()->setCurrentIndex(2);
    // QComboBox sends activated only for a choice made by the user, so setting the index in code
    // is not enough and the signal is emitted by hand.
    tab.statusMenu()->activated(2);
    EXPECT_EQ(tab.countLabel()->text(), QStringLiteral("1 of 3 sessions"));
    // The menu's own index is left alone here: the filter has to follow the index the signal
    // carries.
    tab.localeMenu()->activated(4);  // ja: a failed session has none
    EXPECT_EQ(tab.countLabel()->text(), QStringLiteral("0 of 3 sessions"));
}

TEST_F(HistoryTabViewTest, RelativeDatesMoveOnEachMinuteWhileTheTabIsShown) {
    // The clock starts 8 seconds after the row's time. The tab reads it by reference, and it uses
    // the scheduler too, so both are declared before the tab and outlive it.
    TimePoint clock = now + seconds(8);
    vantrel::testing::ManualScheduler scheduler;
    HistoryTab tab(
        nullptr, nullptr, "app", WorkerPool::shared(), nullptr, [&] { return clock; }, &scheduler);
    tab.model().setHistory({row(minutes(0), "en-US", FieldType::name, true,
                                "00000000-0000-4000-8000-00000000000a", "Notes", "Notes Pro")});
    const auto shown = [&] {
        // The relative date is the part of the item's text before the first comma.
        return tab.sessionList()->model()->index(0, 0).data().toString().section(QLatin1Char(','), 0, 0);
    };
    EXPECT_EQ(shown(), QStringLiteral("8 seconds ago"));
    tab.show();
    // A current row is set so that a model reset, which would clear it, shows up below.
    tab.sessionList()->setCurrentIndex(tab.sessionList()->model()->index(0, 0));
    // 8 + 60 = 68 seconds gives "1 minute ago". The text changes when the scheduler fires, not
    // when the clock moves.
    clock += seconds(60);
    scheduler.advance(60'000);
    EXPECT_EQ(shown(), QStringLiteral("1 minute ago"));
    EXPECT_EQ(tab.sessionList()->currentIndex().row(), 0);  // updated in place, not reset
    // 68 + 120 = 188 seconds gives "3 minutes ago" after a single tick: the age is read from the
    // clock, not counted in ticks.
    clock += minutes(2);
    scheduler.advance(60'000);
    EXPECT_EQ(shown(), QStringLiteral("3 minutes ago"));

    tab.hide();
    // A hidden tab leaves no timer behind; otherwise it would go on waking up for dates nobody
    // sees.
    EXPECT_EQ(scheduler.pendingCount(), 0u);
}

TEST_F(HistoryTabViewTest, CardsAreMadeAsTheyScrollIntoView) {
    // One run id for all 30 rows makes them a single session, so front() holds 30 possible cards,
    // far more than fit into 600 pixels.
    std::vector<PushHistoryEntry> rows;
    for (int i = 0; i < 30; ++i)
        rows.push_back(row(minutes(5), "loc-" + std::to_string(100 + i), FieldType::keywords, true,
                           "00000000-0000-4000-8000-00000000000d", "a", "b"));
    HistorySessionDetail detail(PushSession::sessions(rows).front());
    detail.resize(800, 600);
    testing::render(detail, ColorScheme::light, QSize(800, 600));
    const int first = detail.builtCards();
    EXPECT_GT(first, 0);
    EXPECT_LT(first, 30);
    // Jumping to the end brings cards into view that the first render had no need to make, so the
    // count has to grow.
    detail.scrollArea()->verticalScrollBar()->setValue(detail.scrollArea()->verticalScrollBar()->maximum());
    QApplication::processEvents();
    EXPECT_GT(detail.builtCards(), first);
}

TEST_F(HistoryTabViewTest, TheDiffColumnsMarkTheirLines) {
    // The second lines differ, and the final line feed gives the right column a third, blank
    // block: two blocks against three.
    LineDiffView diff("a\nb", "a\nc\n");
    EXPECT_EQ(diff.previousColumn()->document()->blockCount(), 2);
    EXPECT_EQ(diff.currentColumn()->document()->blockCount(), 3);
    const auto background = [](QPlainTextEdit* box, int block) {
        // A block whose format was never given a background has NoBrush, so this detects a mark
        // whatever its colour.
        return box->document()->findBlockByNumber(block).blockFormat().background().style() != Qt::NoBrush;
    };
    EXPECT_FALSE(background(diff.previousColumn(), 0));
    EXPECT_TRUE(background(diff.previousColumn(), 1));
    EXPECT_TRUE(background(diff.currentColumn(), 1));
    EXPECT_TRUE(background(diff.currentColumn(), 2));  // the added final line feed's blank row
    EXPECT_TRUE(diff.currentColumn()->isReadOnly());
    EXPECT_EQ(diff.changeChip()->text(), QStringLiteral("+1"));

    // Two empty texts have no change to report, so the chip is hidden and a placeholder stands in
    // for the text.
    LineDiffView both("", "");
    EXPECT_EQ(both.previousColumn()->toPlainText(), QStringLiteral("(both empty)"));
    EXPECT_TRUE(both.changeChip()->isHidden());
    LineDiffView added("", "Hello");
    EXPECT_EQ(added.previousColumn()->toPlainText(), QStringLiteral("(empty)"));
    EXPECT_EQ(added.currentColumn()->toPlainText(), QStringLiteral("Hello"));
    LineDiffView space(" ", "");
    EXPECT_EQ(space.previousColumn()->toPlainText(), QStringLiteral(" "));  // one space is not empty
}

}  // namespace
}  // namespace vantrel::app
