// The background sweeps over every app's stale keywords: order, pauses, posts, the six-hour ticks and
// what stop and start do to a sweep that is still in flight.
#include "Vantrel/ASO/AppKeywordRefreshDaemon.hpp"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include "Core/Client/CurlHTTPClient.hpp"
#include "tests/support/LoopbackServer.hpp"
#include "tests/support/PublicStoreBodies.hpp"
#include "tests/support/RecordingKeywordRefresher.hpp"
#include "tests/support/ScopedEnvironment.hpp"
#include "tests/support/ShellWorld.hpp"

namespace vantrel::app {
namespace {

using namespace vantrel::testing;
using std::chrono::milliseconds;
using std::chrono::seconds;
using Running = AppKeywordRefreshDaemon::Status::Running;

// In milliseconds, the unit advance() takes: 6 × 60 × 60 × 1000.
constexpr int sixHours = 21'600'000;

// Nothing here moves by itself. Work handed to the pool waits until settle() or runOne() runs it,
// and timers wait until advance() moves the scheduler. A test can therefore stop a sweep at a
// chosen point: before its list is read, with a refresh queued, or in the pause between two
// keywords.
class AppKeywordRefreshDaemonTest : public ::testing::Test {
protected:
    AppKeywordRefreshDaemonTest() {
        // receiver_ is the context object, so the connection ends with it. It is declared after
        // the daemon and goes before it, and no later signal reaches a counter that is already
        // gone.
        QObject::connect(&world_.changes, &StoreChanges::keywordRefreshCompleted, &receiver_,
                         [this] { ++posts_; });
        // The status is read while the signal is delivered, so statuses_ keeps each change in
        // order and not just the last one.
        QObject::connect(&daemon_, &AppKeywordRefreshDaemon::statusChanged, &receiver_,
                         [this] { statuses_.push_back(daemon_.status()); });
    }
    ~AppKeywordRefreshDaemonTest() override {
        // Stopping first keeps settle() from carrying the sweep on. Both happen in the destructor
        // body, while the store, clock and pool that the queued work uses still exist.
        daemon_.stop();
        settle();  // a runner waits for its call when it goes
    }

    // App `n`, tracking `terms`, never refreshed.
    ManagedApp addApp(int n, const std::string& appStoreId, const std::vector<std::string>& terms = {}) {
        ManagedApp app;
        app.id = testUUID(n);
        app.slug = "app-" + std::to_string(n);
        app.displayName = "App " + std::to_string(n);
        app.appStoreId = appStoreId;
        // A higher n gives a later creation time, so apps added as 1, 2, 3 also have distinct,
        // rising ages.
        app.createdAt = TimePoint(seconds(n));
        world_.store->insert(app);
        for (const auto& term : terms)
            addKeyword(app, term);
        return app;
    }
    // Never refreshed, so stale.
    void addKeyword(const ManagedApp& app, const std::string& term) {
        // The counter is raised before use: the first keyword of a test gets testUUID(101), the
        // second testUUID(102), clear of the small numbers used for apps. A test that needs a
        // keyword's id relies on this.
        TrackedKeyword::insert(*world_.store, TrackedKeyword(testUUID(100 + ++keywords_), term, "us", "",
                                                             clock_.now(), clock_.now(), app.id));
    }
    // Runs the queued work and delivers its results until nothing is left.
    void settle() {
        // Delivering a result can queue the next piece of work, so the queue is looked at again
        // after the events. The body runs at least once, which delivers events already posted even
        // when the pool is empty. A pause between keywords ends the loop, as it waits on the
        // scheduler and not on the pool.
        do {
            world_.pool.runAll();
            QCoreApplication::processEvents();
        } while (world_.pool.queued() > 0);
    }
    // Runs one queued call and delivers it.
    void runOne() {
        ASSERT_TRUE(world_.pool.runNext());
        QCoreApplication::processEvents();
    }
    void advance(int ms) {
        // The clock moves before the timers fire, so a callback that reads it sees the time at
        // which it is due, not the time before the step.
        clock_.advance(milliseconds(ms));
        world_.scheduler.advance(ms);
    }

    ShellWorld world_;
    ManualClock clock_;
    std::shared_ptr<RecordingKeywordRefresher> refresher_ = std::make_shared<RecordingKeywordRefresher>();
    // The policy and the tests share one refresher, so what the daemon asks for can be read back
    // from refresher_.
    KeywordRefreshScheduler policy_{refresher_};
    // Declared after the world, clock and policy it points to, so it is destroyed before them.
    AppKeywordRefreshDaemon daemon_{{.store = world_.store,
                                     .scheduler = &policy_,
                                     .timers = &world_.scheduler,
                                     .pool = world_.pool,
                                     .clock = &clock_,
                                     .changes = &world_.changes}};
    QObject receiver_;
    int posts_ = 0;
    int keywords_ = 0;
    std::vector<AppKeywordRefreshDaemon::Status> statuses_;
};

TEST_F(AppKeywordRefreshDaemonTest, TwoStartsMakeOneTimerAndOneSweep) {
    addApp(1, "111", {"quill"});

    daemon_.start();
    daemon_.start();
    settle();

    // A second sweep or a second timer would show here as a repeated term or as two pending
    // timers.
    EXPECT_EQ(refresher_->terms(), std::vector<std::string>{"quill"});
    EXPECT_EQ(world_.scheduler.pendingCount(), 1u);  // the tick
    EXPECT_TRUE(daemon_.isStarted());
}

TEST_F(AppKeywordRefreshDaemonTest, SweepsEveryAppInStoreOrderOneKeywordAtATimeWithPausesBetween) {
    const auto first = addApp(1, "111");
    const auto second = addApp(2, "");
    // The second app's keyword is inserted first, so a sweep that followed keyword insertion
    // instead of the order of the apps would begin with "beta".
    addKeyword(second, "beta");
    addKeyword(first, "alpha one");
    addKeyword(first, "alpha two");
    const TimePoint started = clock_.now();

    daemon_.start();
    settle();
    // One millisecond short of the pause: the second keyword must not have been asked yet. The
    // next step of 1 ms completes the 1500.
    advance(1499);
    settle();
    EXPECT_EQ(refresher_->calls().size(), 1u);
    advance(1);
    settle();
    advance(1500);
    settle();

    const auto calls = refresher_->calls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(refresher_->terms(), (std::vector<std::string>{"alpha one", "alpha two", "beta"}));
    EXPECT_EQ(calls[0].ourAppStoreId, "111");
    // The second app has an empty store id, which reaches the refresher as no id at all and not as
    // an empty string.
    EXPECT_EQ(calls[2].ourAppStoreId, std::nullopt);
    EXPECT_EQ(calls[1].now - calls[0].now, milliseconds(1500));
    EXPECT_EQ(calls[2].now - calls[1].now, milliseconds(1500));
    EXPECT_EQ(posts_, 3);
    // The first number counts the keywords already done, so it runs 0, 1, 2 while the total stays
    // 3. The empty status at the end is the idle one.
    EXPECT_EQ(statuses_,
              (std::vector<AppKeywordRefreshDaemon::Status>{
                  {Running{0, 3, "alpha one"}}, {Running{1, 3, "alpha two"}}, {Running{2, 3, "beta"}}, {}}));
    EXPECT_FALSE(daemon_.isSweeping());
    // The calls fall at 0, 1500 and 3000 ms. The sweep ends with the third, without a pause after
    // it, hence three seconds after the start.
    EXPECT_EQ(daemon_.lastSweepFinishedAt().toMSecsSinceEpoch(),
              std::chrono::duration_cast<milliseconds>((started + seconds(3)).time_since_epoch()).count());
    EXPECT_EQ(world_.scheduler.pendingCount(), 1u);
}

TEST_F(AppKeywordRefreshDaemonTest, NothingStaleSendsNothingPostsNothingAndStillEndsTheSweep) {
    const auto app = addApp(1, "111");
    addApp(2, "222");
    addKeyword(app, "quill");
    KeywordSnapshot fresh;
    fresh.id = testUUID(900);
    fresh.capturedAt = clock_.now() - seconds(3600);
    // The id addKeyword() gave to "quill", the first keyword of this test. The hour-old snapshot
    // makes it fresh.
    fresh.keyword = testUUID(101);
    KeywordSnapshot::insert(*world_.store, fresh);

    daemon_.start();
    settle();

    EXPECT_TRUE(refresher_->calls().empty());
    EXPECT_EQ(posts_, 0);
    // With an empty list the sweep never reports a running status, so there is no change back to
    // idle either. The finish time is still set.
    EXPECT_TRUE(statuses_.empty());
    EXPECT_TRUE(daemon_.lastSweepFinishedAt().isValid());
    EXPECT_FALSE(daemon_.isSweeping());
}

TEST_F(AppKeywordRefreshDaemonTest, TicksFallEverySixHoursFromStartAndOneDuringASweepIsDropped) {
    const auto app = addApp(1, "111");
    addKeyword(app, "first");

    daemon_.start();
    // advance() does not run the pool, so the list read queued by start() is still waiting when
    // the first tick falls.
    advance(sixHours);  // the first sweep has not even read its list
    settle();
    EXPECT_EQ(refresher_->terms(), std::vector<std::string>{"first"});

    addKeyword(app, "second");
    // The dropped tick does not shift the next one, which is due at 12 hours, 43'200'000 ms after
    // the start. Nothing is queued one millisecond earlier.
    advance(sixHours - 1);
    EXPECT_EQ(world_.pool.queued(), 0u);
    advance(1);
    EXPECT_EQ(world_.pool.queued(), 1u);
    settle();
    // "first" was refreshed six hours ago and is still fresh, so the second sweep takes the new
    // keyword alone.
    EXPECT_EQ(refresher_->terms(), (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(world_.scheduler.pendingCount(), 1u);
}

TEST_F(AppKeywordRefreshDaemonTest, AStopInAPauseEndsTheSweepAndTheTimer) {
    addApp(1, "111", {"one", "two"});

    daemon_.start();
    settle();
    daemon_.stop();
    // Long enough for both the pause after "one" and the next tick to have fired, had stop() left
    // either of them pending.
    advance(sixHours);
    settle();

    EXPECT_EQ(refresher_->terms(), std::vector<std::string>{"one"});
    EXPECT_TRUE(daemon_.status().isIdle());
    EXPECT_FALSE(daemon_.isStarted());
    EXPECT_FALSE(daemon_.isSweeping());
    // A sweep cut short sets the finish time too.
    EXPECT_TRUE(daemon_.lastSweepFinishedAt().isValid());
    EXPECT_EQ(world_.scheduler.pendingCount(), 0u);
}

TEST_F(AppKeywordRefreshDaemonTest, AStoppedSweepEndingLateLeavesTheNewSweepInCharge) {
    addApp(1, "111", {"one", "two"});

    daemon_.start();
    runOne();  // the work list; the refresh of "one" is held
    daemon_.stop();
    // The pool now holds the old refresh of "one" and, behind it, the list read of the new sweep.
    daemon_.start();
    runOne();  // the held refresh ends, stopped, after the new sweep began
    // The old sweep's result must not clear the state of the sweep that replaced it.
    EXPECT_TRUE(daemon_.isSweeping());
    // This time the sweep is stopped before its list has been read. settle() then runs that
    // leftover read together with the third sweep's work, and the leftover must add no calls.
    daemon_.stop();
    daemon_.start();
    settle();
    advance(1500);
    settle();
    advance(1500);
    settle();

    const auto calls = refresher_->calls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_TRUE(calls[0].stopRequested);
    EXPECT_EQ(refresher_->terms(), (std::vector<std::string>{"one", "one", "two"}));
    // "one" was asked twice, but the stopped refresh posts nothing. The two posts belong to the
    // third sweep.
    EXPECT_EQ(posts_, 2);
    EXPECT_FALSE(daemon_.isSweeping());
}

TEST_F(AppKeywordRefreshDaemonTest, AFailedRefreshPostsNothingAndTheNextKeywordFollows) {
    addApp(1, "111", {"outage", "quill"});
    refresher_->failing = {"outage"};

    daemon_.start();
    settle();
    EXPECT_EQ(posts_, 0);
    advance(1500);
    settle();

    EXPECT_EQ(refresher_->terms(), (std::vector<std::string>{"outage", "quill"}));
    EXPECT_EQ(posts_, 1);
    EXPECT_TRUE(daemon_.status().isIdle());
}

TEST_F(AppKeywordRefreshDaemonTest, TheSecondTransportFailureInARowEndsTheSweep) {
    addApp(1, "111", {"offline", "quill", "again", "still", "never"});
    refresher_->unreachable = {"offline", "again", "still"};

    daemon_.start();
    // Five rounds would be enough for all five keywords, so "never" is missing because the sweep
    // ended and not because time ran out. The streak goes 1 for "offline", 0 for "quill", 1 for
    // "again" and 2 for "still".
    for (int keyword = 0; keyword < 5; ++keyword) {
        settle();
        advance(1500);
    }
    settle();

    // A success between two failures starts the count again; "never" is left for the next sweep.
    EXPECT_EQ(refresher_->terms(), (std::vector<std::string>{"offline", "quill", "again", "still"}));
    EXPECT_EQ(posts_, 1);
    EXPECT_FALSE(daemon_.isSweeping());
    EXPECT_TRUE(daemon_.status().isIdle());
}

// A hints host that never answers holds one keyword of a sweep for its time-out, not each of them; the
// next sweep asks it again.
TEST_F(AppKeywordRefreshDaemonTest, OnceTheHintsFailInTransportTheRestOfTheSweepSkipsThem) {
    const auto first = addApp(1, "111", {"one", "two"});
    addApp(2, "222", {"three"});
    refresher_->hintsUnreachable = {"one"};

    daemon_.start();
    for (int keyword = 0; keyword < 3; ++keyword) {
        settle();
        advance(1500);
    }
    settle();
    // The first three are fresh by now, so the next sweep has just this keyword, and its call
    // shows whether the hints are asked again.
    addKeyword(first, "four");
    advance(sixHours);
    settle();

    std::vector<bool> skipped;
    for (const auto& call : refresher_->calls())
        skipped.push_back(call.hintsSkipped);
    EXPECT_EQ(refresher_->terms(), (std::vector<std::string>{"one", "two", "three", "four"}));
    // The skip holds for "two" in the same app and for "three" in the next app, and is gone in the
    // new sweep.
    EXPECT_EQ(skipped, (std::vector<bool>{false, true, true, false}));
    // Failing hints do not fail the refresh: "one" posts as well.
    EXPECT_EQ(posts_, 4);
}

// The sweep's list is read when it begins and a sweep may last hours: the keywords of an app deleted
// meanwhile are skipped, nothing asked of the store for them, and the next app's follow at once.
TEST_F(AppKeywordRefreshDaemonTest, AnAppDeletedDuringASweepHasItsRemainingKeywordsSkipped) {
    LoopbackServer publicStore;
    publicStore.on("GET", "/WebObjects/MZSearchHints.woa/wa/hints", ScriptedAnswer{404, {}, ""});
    publicStore.on("GET", "/search", ScriptedAnswer{200, {}, searchBody({{111}})});
    // The variables are set before the client and the daemon are made and outlast both, so
    // requests go to the loopback server throughout.
    const ScopedEnvironment loopback("VANTREL_ALLOW_LOOPBACK_HTTP", "1");
    const ScopedEnvironment hints("VANTREL_SEARCH_HINTS_BASE_URL", publicStore.baseURL());
    const ScopedEnvironment search("VANTREL_ITUNES_BASE_URL", publicStore.baseURL());
    const KeywordRefreshScheduler policy(std::make_shared<CurlHTTPClient>());
    // This daemon sends real requests through its own policy. The fixture's daemon_ is never
    // started here, and posts_ still counts because both share world_.changes.
    AppKeywordRefreshDaemon daemon({.store = world_.store,
                                    .scheduler = &policy,
                                    .timers = &world_.scheduler,
                                    .pool = world_.pool,
                                    .clock = &clock_,
                                    .changes = &world_.changes});
    const auto deleted = addApp(1, "111", {"alpha", "beta", "gamma"});
    addApp(2, "222", {"delta"});

    daemon.start();
    settle();  // alpha is measured
    world_.store->deleteApp(deleted.id);
    // A single pause is enough to reach "delta": "beta" and "gamma" are passed over without a
    // pause of their own.
    advance(1500);
    settle();
    // The local daemon goes at the end of the test, before the fixture's destructor runs, so it
    // needs its own stop and settle.
    daemon.stop();
    settle();

    std::vector<std::string> searched;
    // Keeps the query up to its first "&", which leaves "term=alpha". Without an "&" the whole
    // query is kept.
    for (const auto& request : publicStore.requests())
        if (request.path == "/search")
            searched.push_back(request.query.substr(0, request.query.find('&')));
    EXPECT_EQ(searched, (std::vector<std::string>{"term=alpha", "term=delta"}));
    EXPECT_EQ(posts_, 2);
}

}  // namespace
}  // namespace vantrel::app
