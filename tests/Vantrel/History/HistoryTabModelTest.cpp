// The History tab's model: the three filters together, the count line, the Locale menu, a selection
// that survives a filter, and a re-read on the store's change of push history.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSignalSpy>

#include "Vantrel/History/HistoryTabModel.hpp"
#include "tests/support/ManualTaskPool.hpp"
#include "tests/support/StoreNews.hpp"
#include "tests/support/TemporaryHome.hpp"

namespace vantrel::app {
namespace {

using namespace std::chrono;

// Only the minute, locale, field, outcome, run, value and error vary between rows. Every row
// carries the same app id, which is also the id of the app that the store tests insert, so a model
// opened on that app finds these rows. A test that needs rows of another app has to overwrite the
// entry's app field.
PushHistoryEntry row(int minute, const std::string& locale, FieldType field, bool success,
                     const std::string& run, const std::string& value = "text",
                     std::optional<std::string> error = std::nullopt) {
    // The fixed base is 480,000 hours, which is 20,000 days, so a row's minute alone decides its
    // order among the others.
    return PushHistoryEntry(TimePoint(minutes(minute) + hours(480'000)), locale, field, "before", value,
                            success, std::move(error), run, std::string("1.0"), std::string("IOS"),
                            std::string("live"), std::string("11111111-1111-4111-8111-111111111111"));
}

// Five sessions, newest last in the input: two failed, one mixed, two succeeded.
std::vector<PushHistoryEntry> fiveSessions() {
    // Seven rows make the five sessions, because runs 3 and 4 have two rows each. A row's minute
    // equals the last digit of its run id, so that digit also tells the age. Run 3 failed in both
    // rows, while run 4 has one success and one failure and is therefore the mixed one.
    return {row(1, "fr-FR", FieldType::name, false, "00000000-0000-4000-8000-000000000001", "Bonjour",
                "Rejected"),
            row(2, "de-DE", FieldType::keywords, true, "00000000-0000-4000-8000-000000000002", "notizen"),
            row(3, "en-US", FieldType::subtitle, false, "00000000-0000-4000-8000-000000000003"),
            row(3, "ar-SA", FieldType::subtitle, false, "00000000-0000-4000-8000-000000000003"),
            row(4, "en-US", FieldType::name, true, "00000000-0000-4000-8000-000000000004"),
            row(4, "en-US", FieldType::keywords, false, "00000000-0000-4000-8000-000000000004"),
            row(5, "en-US", FieldType::description, true, "00000000-0000-4000-8000-000000000005")};
}

// Lets the model's read run on its pool and land.
void land(vantrel::testing::ManualTaskPool& pool) {
    // The pool has to run before the events are processed. The read's result reaches the model
    // through the event loop, so neither step alone lands it. If landing starts a further read,
    // that one stays queued until the next call.
    pool.runAll();
    QCoreApplication::processEvents();
}

// The last character of each kept session's id.
std::vector<std::string> ids(const HistoryTabModel& model) {
    // One character is enough because the run ids of fiveSessions() differ in their last digit. A
    // tenth run, or a second set of runs ending in the same digits, would make the results
    // ambiguous.
    std::vector<std::string> out;
    // The filtered indices are positions in sessions(), not ids, so both have to be taken from the
    // model in the same state.
    for (const std::size_t index : model.filteredIndices()) {
        const auto& id = model.sessions()[index].id;
        out.push_back(id.substr(id.size() - 1));
    }
    return out;
}

// With no store and no change source, setHistory() supplies the sessions directly and the test
// needs no read to land.
TEST(HistoryTabModel, FiltersCombineAndCountSessions) {
    HistoryTabModel model(nullptr, nullptr, "app", WorkerPool::shared());
    model.setHistory(fiveSessions());
    EXPECT_EQ(ids(model), (std::vector<std::string>{"5", "4", "3", "2", "1"}));
    EXPECT_EQ(model.countLine(), "5 of 5 sessions");

    // Run 4 has a failed row too but is left out, since the filter goes by the outcome of the
    // whole session.
    model.setStatusFilter(HistoryTabModel::StatusFilter::failed);
    EXPECT_EQ(ids(model), (std::vector<std::string>{"3", "1"}));
    EXPECT_EQ(model.countLine(), "2 of 5 sessions");

    model.setLocaleFilter(QStringLiteral("fr-FR"));
    EXPECT_EQ(ids(model), (std::vector<std::string>{"1"}));
    model.setSearchText(QStringLiteral("  rejected\t"));  // an error message, case-insensitive, trimmed
    EXPECT_EQ(ids(model), (std::vector<std::string>{"1"}));
    // The word stands only in run 2, which succeeded and is de-DE. The failed and fr-FR filters
    // still in force each exclude it, so nothing is left.
    model.setSearchText(QStringLiteral("notizen"));
    EXPECT_TRUE(model.filteredIndices().empty());

    // Lifting the other two filters leaves the search text in force, and run 2 comes back.
    model.setStatusFilter(HistoryTabModel::StatusFilter::all);
    model.setLocaleFilter(std::nullopt);
    EXPECT_EQ(ids(model), (std::vector<std::string>{"2"}));
    // This matches the field's name instead of a pushed value. In run 4 just one of the two rows
    // is a keywords row, so a single matching row is enough to keep the session.
    model.setSearchText(QStringLiteral("KEYWORDS"));
    EXPECT_EQ(ids(model), (std::vector<std::string>{"4", "2"}));
    model.setStatusFilter(HistoryTabModel::StatusFilter::mixed);
    EXPECT_EQ(ids(model), (std::vector<std::string>{"4"}));

    // Spaces alone filter nothing, yet the clear button shows.
    model.setStatusFilter(HistoryTabModel::StatusFilter::all);
    // The filter uses the trimmed text, while the clear button goes by the text as typed.
    model.setSearchText(QStringLiteral("   "));
    EXPECT_EQ(model.filteredIndices().size(), 5u);
    EXPECT_TRUE(model.showsClearButton());
    model.setSearchText(QString());
    EXPECT_FALSE(model.showsClearButton());
}

TEST(HistoryTabModel, OneSessionCountLine) {
    HistoryTabModel model(nullptr, nullptr, "app", WorkerPool::shared());
    model.setHistory({row(1, "en-US", FieldType::name, true, "00000000-0000-4000-8000-000000000001")});
    EXPECT_EQ(model.countLine(), "1 of 1 session");
    // The noun follows the total and not the number of matches, so zero matches out of one still
    // read "session".
    model.setStatusFilter(HistoryTabModel::StatusFilter::failed);
    EXPECT_EQ(model.countLine(), "0 of 1 session");
}

TEST(HistoryTabModel, LocaleMenuListsEveryRowsLocaleEnUSFirst) {
    HistoryTabModel model(nullptr, nullptr, "app", WorkerPool::shared());
    model.setHistory(fiveSessions());
    // This filter keeps just runs 5 (en-US) and 2 (de-DE), yet the menu below still offers four
    // locales, because it is built from the whole history. After en-US the rest are in
    // alphabetical order.
    model.setStatusFilter(HistoryTabModel::StatusFilter::succeeded);
    EXPECT_EQ(model.availableLocales(), (QStringList{"en-US", "ar-SA", "de-DE", "fr-FR"}));
    // A locale that left the history stays in force and matches nothing.
    model.setLocaleFilter(QStringLiteral("ja"));
    EXPECT_TRUE(model.filteredIndices().empty());
}

TEST(HistoryTabModel, SelectionSurvivesAFilter) {
    HistoryTabModel model(nullptr, nullptr, "app", WorkerPool::shared());
    model.setHistory(fiveSessions());
    // Sessions are sorted newest first, so index 1 is run 4, although its rows are not second in
    // the input.
    const std::string second = model.sessions()[1].id;
    QSignalSpy selection(&model, &HistoryTabModel::selectionChanged);
    model.selectSession(second);
    // Selecting the id that is already selected emits no second signal.
    model.selectSession(second);
    EXPECT_EQ(selection.count(), 1);
    ASSERT_TRUE(model.selectedSession());
    // The search keeps run 2 alone and so hides the selected run 4. selectedSession() is then
    // empty, but the id is kept, and clearing the text brings the same session back without a new
    // selection.
    model.setSearchText(QStringLiteral("notizen"));
    EXPECT_FALSE(model.selectedSession());
    EXPECT_EQ(model.selectedSessionId(), second);
    model.setSearchText(QString());
    ASSERT_TRUE(model.selectedSession());
    EXPECT_EQ(model.selectedSession()->id, second);
}

TEST(HistoryTabModel, ReReadsOnTheStoresChange) {
    // The folder is declared before the store so that it is destroyed after it, when the database
    // file is no longer in use.
    testing::TemporaryFolder folder;
    auto store = std::make_shared<CoreStore>(folder.path() / "store.sqlite");
    ManagedApp app;
    app.id = "11111111-1111-4111-8111-111111111111";
    app.displayName = "Notes";
    app.slug = "notes";
    store->insert(app);

    // This source is not tied to the store, so the model hears just the batches that the test
    // commits by hand. Source and pool are declared before the model, which is given both from
    // outside, and so outlive it.
    StoreChanges changes;
    vantrel::testing::ManualTaskPool pool;
    HistoryTabModel model(store, &changes, app.id, pool);
    QSignalSpy history(&model, &HistoryTabModel::historyChanged);
    model.setShown(true);  // the first read
    land(pool);
    // A read that finds no rows still counts as a change of history and emits the signal once.
    EXPECT_EQ(history.count(), 1);
    EXPECT_FALSE(model.hasHistory());

    // The rows are in the store from here on, but a batch about ManagedApp starts no read, so the
    // count stays at 1. The batch naming PushHistoryEntry and this app is what makes the model see
    // them.
    PushHistoryEntry::insert(*store, fiveSessions());
    changes.committed(vantrel::testing::batchOf("ManagedApp"));
    land(pool);
    EXPECT_EQ(history.count(), 1);
    changes.committed(vantrel::testing::batchOf("PushHistoryEntry", app.id));
    land(pool);
    EXPECT_EQ(history.count(), 2);
    EXPECT_TRUE(model.hasHistory());
    EXPECT_EQ(model.sessions().size(), 5u);

    // Hidden, a change waits for the next showing; showing again without one reads nothing.
    model.setShown(false);
    changes.committed(vantrel::testing::batchOf("PushHistoryEntry", app.id));
    land(pool);
    EXPECT_EQ(history.count(), 2);
    model.setShown(true);
    land(pool);
    EXPECT_EQ(history.count(), 3);
    // The change made while hidden was used up by the read on the last showing, so hiding and
    // showing again finds nothing to do.
    model.setShown(false);
    model.setShown(true);
    land(pool);
    EXPECT_EQ(history.count(), 3);
}

// The read runs on the pool: until it lands the model answers with what it had, and changes during a
// read make one more read after it, not one each.
TEST(HistoryTabModel, ReadsOffTheGUIThreadAndCoalescesChangesDuringARead) {
    testing::TemporaryFolder folder;
    auto store = std::make_shared<CoreStore>(folder.path() / "store.sqlite");
    ManagedApp app;
    app.id = "11111111-1111-4111-8111-111111111111";
    app.displayName = "Notes";
    app.slug = "notes";
    store->insert(app);
    PushHistoryEntry::insert(*store, fiveSessions());

    StoreChanges changes;
    vantrel::testing::ManualTaskPool pool;
    HistoryTabModel model(store, &changes, app.id, pool);
    QSignalSpy history(&model, &HistoryTabModel::historyChanged);
    // Showing the tab queues the read but does not run it. With the manual pool the test can look
    // at the state in between, where a read is under way and none has finished.
    model.setShown(true);
    EXPECT_FALSE(model.hasRead());
    EXPECT_TRUE(model.isReading());
    EXPECT_EQ(pool.queued(), 1u);
    EXPECT_EQ(history.count(), 0);
    land(pool);
    EXPECT_TRUE(model.hasRead());
    EXPECT_FALSE(model.isReading());
    EXPECT_EQ(model.sessions().size(), 5u);
    EXPECT_EQ(model.availableLocales(), (QStringList{"en-US", "ar-SA", "de-DE", "fr-FR"}));

    auto more = fiveSessions();
    // Position 35 is the last character of a 36-character id. Put behind the new 35-character
    // prefix it gives, for example, an id starting with 1 and ending in 3, so the five added runs
    // don't merge with the stored ones.
    for (auto& entry : more)
        entry.sessionId = "10000000-0000-4000-8000-00000000000" + entry.sessionId->substr(35);
    PushHistoryEntry::insert(*store, more);
    // The first batch queues a read. The other two arrive while it is pending and are remembered
    // together as one further read, which is why the pool holds one task and not three.
    for (int push = 0; push < 3; ++push)
        changes.committed(vantrel::testing::batchOf("PushHistoryEntry", app.id));
    EXPECT_EQ(pool.queued(), 1u);
    EXPECT_EQ(model.sessions().size(), 5u);  // the last sessions, meanwhile
    pool.runAll();
    QCoreApplication::processEvents();
    EXPECT_EQ(pool.queued(), 1u);  // the one read for the changes during the first
    land(pool);
    EXPECT_EQ(pool.queued(), 0u);
    // One signal came from the first showing, one from the read for the first batch, and one from
    // the follow-up read.
    EXPECT_EQ(history.count(), 3);
    EXPECT_EQ(model.sessions().size(), 10u);
}

// Over the store's own news: a push run of another app, or a removal of that app with its history,
// is not this tab's news and reads nothing; a run of its own app is.
TEST(HistoryTabModel, ReadsAgainOnlyForItsOwnAppsPushHistory) {
    testing::TemporaryFolder folder;
    auto store = std::make_shared<CoreStore>(folder.path() / "store.sqlite");
    ManagedApp app;
    app.id = "11111111-1111-4111-8111-111111111111";
    app.displayName = "Notes";
    app.slug = "notes";
    store->insert(app);
    ManagedApp other = app;
    other.id = "22222222-2222-4222-8222-222222222222";
    other.slug = "other";
    store->insert(other);

    // Built on the store, this source reports the store's own commits, so the test makes no
    // batches by hand.
    StoreChanges changes(store);
    vantrel::testing::ManualTaskPool pool;
    HistoryTabModel model(store, &changes, app.id, pool);
    model.setShown(true);
    // Events are processed before land() so that pending news can reach the model and queue a read
    // for the pool to run.
    QCoreApplication::processEvents();
    land(pool);
    // The spy is created after the first read has landed, so its count starts at zero for the
    // changes below.
    QSignalSpy history(&model, &HistoryTabModel::historyChanged);
    auto otherRows = fiveSessions();
    // row() stamps its fixed app id on each entry, so the rows have to be moved to the other app
    // before they are inserted.
    for (auto& entry : otherRows)
        entry.app = other.id;
    PushHistoryEntry::insert(*store, otherRows);
    store->deleteApp(other.id);
    QCoreApplication::processEvents();
    land(pool);
    EXPECT_EQ(history.count(), 0);

    PushHistoryEntry::insert(*store, fiveSessions());
    QCoreApplication::processEvents();
    land(pool);
    EXPECT_EQ(history.count(), 1);
    EXPECT_EQ(model.sessions().size(), 5u);
}

// A keystroke, a menu choice and a new history each filter once, and a change that changes nothing
// not at all; every reader shares that one pass.
TEST(HistoryTabModel, EachChangeFiltersOnce) {
    HistoryTabModel model(nullptr, nullptr, "app", WorkerPool::shared());
    model.setHistory(fiveSessions());
    // Passes are counted from this baseline, so the test doesn't depend on how many the set-up
    // took.
    const auto passes = model.filterPasses();
    model.setSearchText(QStringLiteral("n"));
    EXPECT_EQ(model.filterPasses(), passes + 1);
    model.setSearchText(QStringLiteral("n"));
    model.countLine();
    model.selectedSession();
    EXPECT_EQ(model.filterPasses(), passes + 1);
    model.setStatusFilter(HistoryTabModel::StatusFilter::succeeded);
    model.setLocaleFilter(QStringLiteral("de-DE"));
    EXPECT_EQ(model.filterPasses(), passes + 3);
    EXPECT_EQ(ids(model), (std::vector<std::string>{"2"}));
    // Equal rows set again still cost one pass, unlike an unchanged search text. The filters stay
    // in force over the new history.
    model.setHistory(fiveSessions());
    EXPECT_EQ(model.filterPasses(), passes + 4);
}

TEST(HistoryTabModel, StatusFilterNamesAndRowTexts) {
    std::vector<QString> labels, raws;
    for (const auto filter : HistoryTabModel::allStatusFilters()) {
        labels.push_back(HistoryTabModel::label(filter));
        raws.push_back(HistoryTabModel::rawValue(filter));
    }
    EXPECT_EQ(labels, (std::vector<QString>{"All", "Succeeded", "Failed", "Mixed"}));
    EXPECT_EQ(raws, (std::vector<QString>{"all", "succeeded", "failed", "mixed"}));

    PushSession session{"x",
                        {row(1, "en-US", FieldType::name, true, "00000000-0000-4000-8000-000000000001")}};
    session.entries[0].versionString.reset();
    // The current time is passed in, here three hours after the push. The test checks just the end
    // of the date line, where IOS and live appear as display names, and leaves the date part open.
    const auto texts = HistoryTabModel::rowTexts(session, session.latestTimestamp() + hours(3));
    EXPECT_FALSE(texts.versionPill);
    EXPECT_EQ(texts.outcomeSymbol, "checkmark.circle.fill");
    EXPECT_TRUE(texts.dateLine.endsWith(QStringLiteral(" · iOS · Live"))) << texts.dateLine.toStdString();
}

}  // namespace
}  // namespace vantrel::app
