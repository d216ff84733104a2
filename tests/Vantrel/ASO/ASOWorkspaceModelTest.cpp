// The keyword workspace model on a recording refresher, a manual scheduler and a manual task pool,
// and its Refresh all against a stand-in public store through the real transport.
#include <fstream>
#include <future>
#include <sstream>

#include <gtest/gtest.h>

#include <QDir>
#include <QSignalSpy>

#include "Core/ASO/ASOExporter.hpp"
#include "Core/ASO/ASOScoringEngine.hpp"
#include "Core/Client/CurlHTTPClient.hpp"
#include "Vantrel/ASO/ASOTabRules.hpp"
#include "tests/support/ASOTabWorld.hpp"
#include "tests/support/LoopbackServer.hpp"
#include "tests/support/PublicStoreBodies.hpp"
#include "tests/support/ScopedEnvironment.hpp"

namespace vantrel::app {
namespace {

using namespace std::chrono;
using Kind = ASOWorkspaceModel::RefreshState::Kind;
using vantrel::testing::LoopbackHandler;
using vantrel::testing::LoopbackServer;
using vantrel::testing::RecordedRequest;
using vantrel::testing::ScopedEnvironment;
using vantrel::testing::ScriptedAnswer;

class ASOWorkspaceModelTest : public ::testing::Test, protected vantrel::testing::ASOTabWorld {};

TEST_F(ASOWorkspaceModelTest, RefreshAllCountsThrownAndEmptyResultsAsFailedAndNeverShowsNOfN) {
    track("alpha");
    track("beta");
    const auto fresh = track("fresh");
    snap(fresh, hours(1), 3);
    refresher->failing = {"beta"};
    auto model = makeModel();
    std::vector<QString> lines;
    QObject::connect(model.get(), &ASOWorkspaceModel::changed, [&] {
        const auto& state = model->refreshState();
        if (state.kind == Kind::running)
            lines.push_back(
                QStringLiteral("%1/%2 %3").arg(state.completed).arg(state.total).arg(state.current));
    });
    model->refreshAll();
    settle();
    EXPECT_EQ(lines.front(), "0/2 alpha");
    EXPECT_EQ(lines.back(), "1/2 beta");
    for (const auto& line : lines)
        EXPECT_FALSE(line.startsWith("2/2"));
    const auto& state = model->refreshState();
    EXPECT_EQ(state.kind, Kind::finished);
    // alpha's snapshot is empty (no rank, no results), beta threw: both failed.
    EXPECT_EQ(state.updated, 0);
    EXPECT_EQ(state.failed, 2);
    EXPECT_EQ(state.skipped, 1);
    EXPECT_EQ(model->summaryText(),
              "Refreshed 0, 2 failed. 1 already fresh, skipped.\nFirst error: The search failed");
    model->dismissSummary();
    EXPECT_EQ(model->refreshState().kind, Kind::idle);
}

TEST_F(ASOWorkspaceModelTest, RefreshAllStopsTheAutoRefreshFirst) {
    track("alpha");
    track("beta");
    refresher->ourRank = 4;
    auto model = makeModel();
    model->startAutoRefresh();
    scheduler.advance(0);  // the auto-refresh's first keyword is in flight
    model->refreshAll();
    EXPECT_FALSE(model->autoRefreshLine().has_value());
    settle();
    scheduler.advance(ASOWorkspaceModel::autoRefreshPauseMs * 4);
    settle();
    // The abandoned probe saw its stop; refresh all measured both, and nothing more ran.
    const auto calls = refresher->calls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(model->refreshState().updated + model->refreshState().failed, 2);
    EXPECT_FALSE(model->autoRefreshLine().has_value());
}

TEST_F(ASOWorkspaceModelTest, AStoppedAutoRefreshNeverBlanksItsSuccessor) {
    track("alpha");
    track("beta");
    auto model = makeModel();
    model->startAutoRefresh();
    scheduler.advance(0);  // first run's probe queued on the pool
    model->stopAutoRefresh();
    model->startAutoRefresh();
    scheduler.advance(0);  // second run's probe queued too
    ASSERT_TRUE(model->autoRefreshLine().has_value());
    const QString successor = *model->autoRefreshLine();
    pool.runNext();  // the stopped run's probe ends
    QCoreApplication::processEvents();
    ASSERT_TRUE(model->autoRefreshLine().has_value());
    EXPECT_EQ(*model->autoRefreshLine(), successor);
    EXPECT_EQ(successor, "Auto-refresh 1/2 · alpha");
}

TEST_F(ASOWorkspaceModelTest, TheOrderStaysWhileALoopRunsAndSortsAtItsEnd) {
    const auto older = track("older");
    const auto newer = track("newer");
    snap(older, hours(48), 5);
    snap(newer, hours(30), 5);
    auto model = makeModel();
    ASSERT_EQ(model->rows().front().keyword.term, "newer");
    refresher->ourRank = 2;
    model->refreshAll();
    // The oldest one is measured first and now has the newest capture, but keeps its place.
    pool.runNext();
    QCoreApplication::processEvents();
    EXPECT_EQ(model->rows().front().keyword.term, "newer");
    settle();
    EXPECT_EQ(model->refreshState().kind, Kind::finished);
    EXPECT_EQ(model->rows().front().keyword.term, "newer");  // measured last, so newest
    EXPECT_EQ(model->rows().back().keyword.term, "older");
}

TEST_F(ASOWorkspaceModelTest, ADeletedKeywordClosesItsHistory) {
    const auto kept = track("kept");
    const auto gone = track("gone");
    auto model = makeModel();
    model->showKeyword(gone.id);
    ASSERT_EQ(model->openKeyword(), gone.id);
    QSignalSpy closed(model.get(), &ASOWorkspaceModel::openKeywordChanged);
    TrackedKeyword::remove(*store, gone.id);  // as vantrel-mcp would
    model->reload();
    EXPECT_EQ(model->openKeyword(), std::nullopt);
    EXPECT_EQ(closed.count(), 1);
    model->deleteKeyword(kept.id);
    EXPECT_FALSE(model->hasKeywords());
    EXPECT_TRUE(model->notice().isEmpty());
}

// Over the store's own news, each kept session reads again for its own app only: another app's stored
// snapshot leaves the session as it was, even where its own keyword changed unannounced meanwhile.
TEST_F(ASOWorkspaceModelTest, AKeptSessionDoesNotReadAgainForAnotherAppsSnapshot) {
    StoreChanges relayed(store);
    auto relaying = services();
    relaying.changes = &relayed;
    const auto ours = track("alpha");
    const ManagedApp other = addApp(2, "Other");
    const TrackedKeyword theirs(vantrel::testing::testUUID(900), "beta", "us", "", clock->now(), clock->now(),
                                other.id);
    TrackedKeyword::insert(*store, theirs);
    ASOWorkspaceModel model(app, relaying);
    ASOWorkspaceModel otherModel(other, relaying);
    QCoreApplication::processEvents();
    scheduler.advance(0);
    {
        CoreStore elsewhere(store->file());  // as vantrel-mcp would: nothing announced here
        KeywordSnapshot unannounced;
        unannounced.id = vantrel::testing::testUUID(901);
        unannounced.capturedAt = clock->now();
        unannounced.keyword = theirs.id;
        KeywordSnapshot::insert(elsewhere, unannounced);
    }
    const auto stored = snap(ours, minutes(5), 3);
    QCoreApplication::processEvents();
    scheduler.advance(0);

    ASSERT_EQ(model.rows().size(), 1u);
    ASSERT_TRUE(model.rows()[0].latest);
    EXPECT_EQ(model.rows()[0].latest->id, stored.id);
    ASSERT_EQ(otherModel.rows().size(), 1u);
    EXPECT_FALSE(otherModel.rows()[0].latest) << "read again for another app's news";
    otherModel.reload();
    EXPECT_TRUE(otherModel.rows()[0].latest);
}

TEST_F(ASOWorkspaceModelTest, AddingSkipsStorefrontsThatTrackTheTermAndTrimsTheNotes) {
    track("journal app", "us");
    auto model = makeModel();
    EXPECT_EQ(model->addKeyword(" Journal App ", {"us", "gb"}, "  "), std::nullopt);
    const auto stored = TrackedKeyword::forApp(*store, app.id);
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[1].term, "Journal App");
    EXPECT_EQ(stored[1].country, "gb");
    EXPECT_EQ(stored[1].notes, "");
    // A tracked term, a new one twice in two spellings, and a blank: one keyword more.
    EXPECT_EQ(model->addDiscovered({"journal app", "diary", "Diary ", " "}, "US"), std::nullopt);
    const auto after = TrackedKeyword::forApp(*store, app.id);
    ASSERT_EQ(after.size(), 3u);
    EXPECT_EQ(after[2].term, "diary");
    EXPECT_EQ(after[2].country, "us");
    EXPECT_EQ(after[2].notes, "Discovered via autocomplete sweep");
}

TEST_F(ASOWorkspaceModelTest, TheExportWritesTheExportersBytesAndRevealsTheFile) {
    const auto keyword = track("journal");
    snap(keyword, hours(2), 3, 0, 120, 4.4);
    snap(keyword, hours(1), 2, 1, 130, 5.0);
    auto model = makeModel();
    const QString path = QDir(folder.path()).filePath("out.csv");
    files.answer = path;
    model->exportCSV(true);
    settle();
    ASSERT_EQ(files.requests.size(), 1u);
    EXPECT_EQ(files.requests[0].title, "Export keywords as CSV");
    EXPECT_EQ(files.requests[0].nameFilter, "CSV files (*.csv)");
    EXPECT_EQ(files.requests[0].defaultSuffix, "csv");
    EXPECT_TRUE(files.requests[0].startDirectory.endsWith("quill-journal-aso-history.csv"));
    std::ifstream written(path.toStdString());
    std::stringstream bytes;
    bytes << written.rdbuf();
    EXPECT_EQ(bytes.str(),
              ASOExporter().csv(TrackedKeyword::forApp(*store, app.id), *store, true, ASOScoringEngine()));
    EXPECT_EQ(desktop.shown, QStringList{path});
    EXPECT_TRUE(model->notice().isEmpty());
    EXPECT_EQ(model->exportedLine(), QStringLiteral("Exported to ") + path);  // where it wrote
    model->dismissExportedLine();
    EXPECT_TRUE(model->exportedLine().isEmpty());
}

TEST_F(ASOWorkspaceModelTest, AnExportUnderARegularFileFailsInTheStripAndRevealsNothing) {
    track("journal");
    auto model = makeModel();
    const QString blocker = QDir(folder.path()).filePath("plain");
    std::ofstream(blocker.toStdString()) << "x";
    files.answer = blocker + "/out.csv";
    model->exportCSV(false);
    settle();
    EXPECT_TRUE(model->notice().startsWith("ASO CSV export failed: ")) << model->notice().toStdString();
    EXPECT_TRUE(model->exportedLine().isEmpty());
    EXPECT_TRUE(desktop.shown.isEmpty());
    files.answer.reset();  // a cancelled panel does nothing
    model->dismissNotice();
    model->exportCSV(false);
    settle();
    EXPECT_TRUE(model->notice().isEmpty());
}

// The libcurl transport with every request's time-out cut short, so a store that never answers
// fails in a moment.
class ShortTimeouts final : public HTTPClient {
public:
    explicit ShortTimeouts(std::chrono::milliseconds limit) : limit_(limit) {}
    std::pair<std::string, HTTPResponse> data(const HTTPRequest& request,
                                              std::stop_token stop) const override {
        HTTPRequest shortened = request;
        shortened.timeout = std::min(shortened.timeout, limit_);
        shortened.deadline = limit_;
        return inner_.data(shortened, std::move(stop));
    }

private:
    std::chrono::milliseconds limit_;
    CurlHTTPClient inner_;
};

struct StoreCase {
    const char* name;
    bool answers;  // false: accepts every request and never answers
    std::size_t requests;
    int failed;
    int leftStale;
    const char* error;
};

// A stand-in public App Store reached through the real transport with 2 s time-outs: short enough
// that a silent store fails soon, long enough that a loaded machine still hears an answer in time.
class AgainstTheStore : public ASOWorkspaceModelTest {
protected:
    // Released before the server goes, so its threads end.
    struct Release {
        std::promise<void> promise;
        ~Release() { promise.set_value(); }
    };
    // A handler that holds its request until the test ends, answering nothing in time.
    LoopbackHandler silent() {
        return [released = released_](const RecordedRequest&) {
            released.wait_for(std::chrono::seconds(30));
            return ScriptedAnswer{500, {}, "{}"};
        };
    }
    ASOWorkspaceModel::Services throughTheStore() {
        auto made = services();
        made.refreshes = std::make_shared<const KeywordRefreshScheduler>(
            std::make_shared<const ShortTimeouts>(std::chrono::seconds(2)));
        return made;
    }

    LoopbackServer store_;
    Release release_;
    std::shared_future<void> released_ = release_.promise.get_future().share();
    ScopedEnvironment loopback_{"VANTREL_ALLOW_LOOPBACK_HTTP", "1"};
    ScopedEnvironment hints_{"VANTREL_SEARCH_HINTS_BASE_URL", store_.baseURL()};
    ScopedEnvironment search_{"VANTREL_ITUNES_BASE_URL", store_.baseURL()};
};

class RefreshAllAgainstTheStore : public AgainstTheStore, public ::testing::WithParamInterface<StoreCase> {};

TEST_P(RefreshAllAgainstTheStore, ASecondTransportFailureInARowEndsTheRunAndAStatusOneDoesNot) {
    if (GetParam().answers)
        store_.on("GET", "*", ScriptedAnswer{500, {}, "{}"});
    else
        store_.on("GET", "*", silent());
    for (const char* term : {"alpha", "beta", "gamma"})
        track(term);
    ASOWorkspaceModel model(app, throughTheStore());
    model.refreshAll();
    settle();

    // Without answers: one hint request and the search for alpha, the search alone for beta (the
    // hints failed in transport already), then the end.
    // With 500s: every prefix, the whole term and the search of each of the three.
    EXPECT_EQ(store_.requests().size(), GetParam().requests);
    const auto& state = model.refreshState();
    EXPECT_EQ(state.kind, Kind::finished);
    EXPECT_EQ(state.failed, GetParam().failed);
    EXPECT_EQ(state.leftStale, GetParam().leftStale);
    EXPECT_TRUE(state.firstError.startsWith(QString::fromUtf8(GetParam().error)))
        << state.firstError.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Stores, RefreshAllAgainstTheStore,
                         ::testing::Values(StoreCase{"silent", false, 3, 2, 1,
                                                     "Couldn't reach the App Store (Timeout was reached)."},
                                           StoreCase{"failing", true, 15, 3, 0,
                                                     "App Store endpoint returned HTTP 500."}),
                         [](const auto& info) { return std::string(info.param.name); });

// Hints that never answer while the search does: only the first keyword waits for them, every keyword
// is ranked, and the strip says popularity could not be read.
TEST_F(AgainstTheStore, SilentHintsAreAskedOncePerRunAndTheStripSaysPopularityWasNotRead) {
    store_.on("GET", "/WebObjects/MZSearchHints.woa/wa/hints", silent());
    store_.on("GET", "/search", ScriptedAnswer{200, {}, vantrel::testing::searchBody({{7}, {1000000002}})});
    for (const char* term : {"alpha", "beta", "gamma"})
        track(term);
    ASOWorkspaceModel model(app, throughTheStore());
    std::vector<QString> lines;
    QObject::connect(&model, &ASOWorkspaceModel::changed, [&] {
        if (model.refreshState().kind == Kind::running)
            lines.push_back(model.progressText());
    });
    model.refreshAll();
    settle();

    std::vector<std::string> paths;
    for (const auto& request : store_.requests())
        paths.push_back(request.path);
    EXPECT_EQ(paths, (std::vector<std::string>{"/WebObjects/MZSearchHints.woa/wa/hints", "/search", "/search",
                                               "/search"}));
    const auto& state = model.refreshState();
    EXPECT_EQ(state.kind, Kind::finished);
    EXPECT_EQ(state.updated, 3);
    EXPECT_TRUE(state.popularityUnread);
    EXPECT_EQ(model.summaryText(),
              "Refreshed 3 keywords.\nPopularity could not be read: the App Store's search "
              "hints did not answer, so only ranks were stored.");
    EXPECT_EQ(lines.back(), "2/3 · refreshing gamma · popularity could not be read");
    for (const auto& keyword : TrackedKeyword::forApp(*store, app.id))
        EXPECT_EQ(keyword.latestSnapshot(*store)->ourRank, 2) << keyword.term;
}

TEST_F(ASOWorkspaceModelTest, AnAutoRefreshThatCouldNotReadPopularitySaysSoWhenItEnds) {
    track("alpha");
    track("beta");
    refresher->hintsUnreachable = {"alpha"};
    auto model = makeModel();
    std::vector<QString> lines;
    QObject::connect(model.get(), &ASOWorkspaceModel::changed, [&] {
        if (model->autoRefreshLine() && (lines.empty() || lines.back() != *model->autoRefreshLine()))
            lines.push_back(*model->autoRefreshLine());
    });
    model->startAutoRefresh();
    for (int keyword = 0; keyword < 2; ++keyword) {
        scheduler.advance(ASOWorkspaceModel::autoRefreshPauseMs);
        settle();
    }
    const auto calls = refresher->calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_FALSE(calls[0].hintsSkipped);
    EXPECT_TRUE(calls[1].hintsSkipped);
    EXPECT_EQ(lines.back(), "Auto-refresh 2/2 · beta · popularity could not be read");
    EXPECT_FALSE(model->autoRefreshLine().has_value());
    EXPECT_EQ(model->notice(), aso::popularityUnreadLine());
}

TEST_F(ASOWorkspaceModelTest, EachRunMeasuresWithTheAppStoreIDAsStoredWhenItStarts) {
    app.appStoreId.clear();  // as imported, before the pull healed it
    store->save(app);
    track("journal");
    auto model = makeModel();
    QSignalSpy listing(model.get(), &ASOWorkspaceModel::listingChanged);
    ManagedApp healed = app;
    healed.appStoreId = "1000000002";
    store->save(healed);

    model->refreshAll();
    settle();
    ASSERT_EQ(refresher->calls().size(), 1u);
    EXPECT_EQ(refresher->calls()[0].ourAppStoreId, "1000000002");
    EXPECT_EQ(model->app().appStoreId, "1000000002");
    EXPECT_GE(listing.count(), 1);

    healed.appStoreId = "1000000009";  // changed again, in the key settings
    store->save(healed);
    clock->advance(hours(25));
    model->startAutoRefresh();
    scheduler.advance(0);
    settle();
    ASSERT_EQ(refresher->calls().size(), 2u);
    EXPECT_EQ(refresher->calls()[1].ourAppStoreId, "1000000009");
}

// One deleted before its turn is not measured; one deleted while it is measured stores nothing.
TEST_F(ASOWorkspaceModelTest, AKeywordDeletedDuringRefreshAllIsSkippedAndCountedNeitherWay) {
    track("alpha");
    const auto gone = track("beta");
    track("gamma");
    refresher->vanishing = {"gamma"};
    auto model = makeModel();
    model->refreshAll();  // alpha's refresh is queued
    TrackedKeyword::remove(*store, gone.id);
    settle();
    EXPECT_EQ(refresher->terms(), (std::vector<std::string>{"alpha", "gamma"}));
    const auto& state = model->refreshState();
    EXPECT_EQ(state.kind, Kind::finished);
    EXPECT_EQ(state.updated + state.failed, 1);
    EXPECT_TRUE(state.firstError.isEmpty()) << state.firstError.toStdString();
}

// Five stale keywords against a store out of reach: the run stops after two and says what it left.
TEST_F(ASOWorkspaceModelTest, ARefreshAllThatTheStreakEndedSaysItStoppedAndWhatItLeftStale) {
    for (const char* term : {"one", "two", "three", "four", "five"})
        track(term);
    const auto fresh = track("fresh");
    snap(fresh, hours(1), 3);
    refresher->unreachable = {"one", "two", "three", "four", "five"};
    auto model = makeModel();
    model->refreshAll();
    settle();
    EXPECT_EQ(refresher->terms(), (std::vector<std::string>{"one", "two"}));
    const auto& state = model->refreshState();
    EXPECT_EQ(state.kind, Kind::finished);
    EXPECT_EQ(state.leftStale, 3);
    EXPECT_EQ(model->summaryText().section(QLatin1Char('\n'), 0, 0),
              "Refreshed 0, 2 failed. Stopped early because the App Store could not be reached; 3 keywords "
              "left stale. 1 already fresh, skipped.");
    EXPECT_TRUE(model->summaryText().contains("First error: Couldn't reach the App Store"));
}

TEST_F(ASOWorkspaceModelTest, TheAutoRefreshEndsAtTheSecondTransportFailureInARow) {
    for (const char* term : {"offline", "quill", "again", "still", "never"})
        track(term);
    refresher->unreachable = {"offline", "again", "still"};
    auto model = makeModel();
    model->startAutoRefresh();
    for (int keyword = 0; keyword < 5; ++keyword) {
        scheduler.advance(ASOWorkspaceModel::autoRefreshPauseMs);
        settle();
    }
    EXPECT_EQ(refresher->terms(), (std::vector<std::string>{"offline", "quill", "again", "still"}));
    EXPECT_FALSE(model->autoRefreshLine().has_value());
}

TEST_F(ASOWorkspaceModelTest, APullThatEndsTellsTheListingToLoadAgain) {
    auto model = makeModel();
    QSignalSpy listing(model.get(), &ASOWorkspaceModel::listingChanged);
    model->metadataStatusChanged(OperationStatus::translating(0, 2, "Translating…"));
    model->metadataStatusChanged(OperationStatus::completedWith("Translated"));
    EXPECT_EQ(listing.count(), 0);  // only a pull writes the listing's texts
    model->metadataStatusChanged(OperationStatus::pulling("Pulling…"));
    model->metadataStatusChanged(OperationStatus::pulling("ios · v1.0…", 0, 1));
    EXPECT_EQ(listing.count(), 0);
    model->metadataStatusChanged(OperationStatus::failedWith("Pull failed"));
    EXPECT_EQ(listing.count(), 1);  // what it wrote before failing is on disk
    model->metadataStatusChanged(OperationStatus::pulling("Pulling…"));
    model->metadataStatusChanged(OperationStatus::completedWith("Pulled"));
    EXPECT_EQ(listing.count(), 2);
}

}  // namespace
}  // namespace vantrel::app
