// Rank alerts announced once each: the key, the notification, the stored set and how checks that meet
// one another keep it whole.
#include "Vantrel/ASO/RankAlertNotifier.hpp"

#include <fstream>

#include <gtest/gtest.h>

#include <QCoreApplication>

#include "Core/Tracking/KeywordSnapshot.hpp"
#include "Core/Tracking/TrackedKeyword.hpp"
#include "tests/support/FakeDesktopNotifications.hpp"
#include "tests/support/ShellWorld.hpp"

namespace vantrel::app {
namespace {

using namespace vantrel::testing;
using std::chrono::hours;
using Severity = RankVelocityDetector::Severity;

const QString storeKey = QString::fromLatin1(RankAlertNotifier::dedupeStoreKey);
// Severity, term and summary joined by bars, for a fall from #3 to #12, which is 12 - 3 = 9 spots.
// The app is no part of the key, so the same move in two apps gives this one string.
const QString quillDrop = QStringLiteral("warning|quill journal|Rank dropped 9 spots");

// Runs a started notifier over a world whose clock and task pool the test drives. A refresh
// announcement makes the notifier queue a check; nothing of it runs until the pool is run and the
// event loop turned, so a test can stop between those steps and look at the queue.
class RankAlertNotifierTest : public ::testing::Test {
protected:
    // A notifier is a local of its test and is gone by now. Work still queued has to run here,
    // while the world, the clock and the notifications it may use exist; after this body the
    // members are destroyed.
    ~RankAlertNotifierTest() override { settle(); }

    // The settings are a parameter so that a test can pass ones read from another file. The
    // notifier is given addresses of fixture members and comes back already started.
    std::unique_ptr<RankAlertNotifier> makeNotifier(AppSettings& settings) {
        auto notifier =
            std::make_unique<RankAlertNotifier>(RankAlertNotifier::Setup{.store = world_.store,
                                                                         .notifications = &notifications_,
                                                                         .settings = &settings,
                                                                         .pool = world_.pool,
                                                                         .clock = &clock_,
                                                                         .changes = &world_.changes});
        notifier->start();
        return notifier;
    }
    // A keyword whose rank went from `from`, `daysAgo` days ago, to `to` now.
    void addMove(const ManagedApp& app, const std::string& term, int from, int to, int daysAgo = 6) {
        // Keyword IDs count up from 101 and snapshot IDs from 501, so the two ranges stay apart
        // for fewer than 400 keywords. The first move takes keyword 101 and snapshots 501 and 502.
        const std::string id = testUUID(100 + ++keywords_);
        TrackedKeyword::insert(*world_.store,
                               TrackedKeyword(id, term, "us", "", clock_.now(), clock_.now(), app.id));
        // The default of six days puts the older snapshot inside the week that is compared; eight
        // days puts it outside.
        addSnapshot(id, from, clock_.now() - hours(24 * daysAgo));
        addSnapshot(id, to, clock_.now());
    }
    void addSnapshot(const std::string& keyword, int rank, TimePoint at) {
        KeywordSnapshot snapshot;
        snapshot.id = testUUID(500 + ++snapshots_);
        snapshot.capturedAt = at;
        snapshot.ourRank = rank;
        snapshot.totalSearchResults = 200;
        snapshot.keyword = keyword;
        KeywordSnapshot::insert(*world_.store, snapshot);
    }
    void refreshed() { world_.changes.announceKeywordRefreshCompleted(); }
    // Quill Journal's "quill journal" fell from #3 to #12 this week.
    void quillDropped() { addMove(world_.addApp(1, "Quill Journal"), "quill journal", 3, 12); }
    // One refresh, and the check it makes, to its end.
    void check() {
        refreshed();
        settle();
    }
    void settle() {
        // Events handled after the pool has run may queue more work, hence the loop. The first
        // pass runs even with an empty pool, because events may be waiting.
        do {
            world_.pool.runAll();
            QCoreApplication::processEvents();
        } while (world_.pool.queued() > 0);
    }
    // A missing entry reads as an empty list here, so tests that nothing was written ask
    // contains() instead.
    QStringList storedKeys() const {
        return world_.settings.stringListValue(storeKey).value_or(QStringList{});
    }

    ShellWorld world_;
    ManualClock clock_;
    FakeDesktopNotifications notifications_;
    int keywords_ = 0;
    int snapshots_ = 0;
};

TEST_F(RankAlertNotifierTest, KeysJoinSeverityTermAndSummaryUnescaped) {
    // The term holds a bar of its own and goes in as it is, so a key can be compared but not
    // reliably split into its parts.
    const RankVelocityDetector::Alert alert{"id", "habit | tracker", Severity::win, "Rank climbed 6 spots",
                                            "x"};
    EXPECT_EQ(RankAlertNotifier::alertKey(alert), "win|habit | tracker|Rank climbed 6 spots");
    EXPECT_EQ(RankAlertNotifier::severityMark(Severity::warning), QString::fromUtf8("\u26A0\uFE0F"));
    EXPECT_EQ(RankAlertNotifier::severityMark(Severity::win), QString::fromUtf8("\U0001F4C8"));
    EXPECT_EQ(RankAlertNotifier::severityMark(Severity::neutral), QString::fromUtf8("\u2139\uFE0F"));
}

TEST_F(RankAlertNotifierTest, ALargeDropIsShownOnceAndItsKeyStored) {
    quillDropped();
    auto notifier = makeNotifier(world_.settings);

    check();
    check();

    ASSERT_EQ(notifications_.shown.size(), 1u);
    const auto& shown = notifications_.shown[0];
    EXPECT_EQ(shown.title, QString::fromUtf8("\u26A0\uFE0F Quill Journal \u00B7 quill journal"));
    EXPECT_EQ(shown.body, QStringLiteral("Rank dropped 9 spots\nWas at #3, now at #12. A 5+ position drop is "
                                         "rare without a metadata or competitor shift \u2014 investigate."));
    EXPECT_EQ(shown.urgency, DesktopNotifications::Urgency::normal);
    EXPECT_EQ(shown.soundName, "message-new-instant");
    EXPECT_TRUE(shown.appID.isEmpty());
    EXPECT_EQ(storedKeys(), QStringList{quillDrop});
    // The second check finds the key in the stored set, has nothing new and so does not ask for
    // the server again.
    EXPECT_EQ(notifications_.availabilityChecks, 1);
}

TEST_F(RankAlertNotifierTest, NothingNewAsksNoServerAndWritesNothing) {
    const auto app = world_.addApp(1, "Quill Journal");
    // Three spots is too small a drop to alert. The next move is 37 spots, but its older snapshot
    // is eight days back and gives the week nothing to compare with.
    addMove(app, "small move", 3, 6);
    addMove(app, "outside the week", 3, 40, 8);
    auto notifier = makeNotifier(world_.settings);

    check();
    EXPECT_EQ(notifications_.availabilityChecks, 0);
    EXPECT_FALSE(world_.settings.contains(storeKey));

    addMove(app, "quill journal", 3, 12);
    // This time the drop is large enough, but its key is stored before the check, so the alert
    // counts as announced.
    world_.settings.setValue(storeKey, QStringList{quillDrop});
    check();
    EXPECT_EQ(notifications_.availabilityChecks, 0);
    EXPECT_TRUE(notifications_.shown.empty());
}

TEST_F(RankAlertNotifierTest, WithoutAServerNothingIsStoredAndTheAlertStaysNew) {
    quillDropped();
    auto notifier = makeNotifier(world_.settings);
    notifications_.available = false;

    check();
    EXPECT_TRUE(notifications_.shown.empty());
    // Storing the key here would silence the alert for good; left out, it lets the next check with
    // a server show it.
    EXPECT_FALSE(world_.settings.contains(storeKey));

    notifications_.available = true;
    check();
    EXPECT_EQ(notifications_.shown.size(), 1u);
}

TEST_F(RankAlertNotifierTest, ARefusedNotificationCountsAsAnnounced) {
    quillDropped();
    auto notifier = makeNotifier(world_.settings);
    // The fake records the refused call as well, so one entry after two checks means that there
    // was no second try.
    notifications_.refuse = true;

    check();
    check();

    EXPECT_EQ(notifications_.shown.size(), 1u);
    EXPECT_EQ(storedKeys(), QStringList{quillDrop});
}

TEST_F(RankAlertNotifierTest, AOneKeySetReadBackFromTheFileStillHoldsTheAlert) {
    quillDropped();
    const QString file = world_.folder.filePath("one-key.ini");
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before the settings open it. A single key has no separator, so nothing in the line marks it
    // as a list.
    std::ofstream(file.toStdString()) << "[General]\n"
                                      << storeKey.toStdString() << "=" << quillDrop.toStdString() << "\n";
    AppSettings fresh(file);
    auto notifier = makeNotifier(fresh);

    check();

    EXPECT_TRUE(notifications_.shown.empty());
}

TEST_F(RankAlertNotifierTest, SignalsDuringAHeldCheckMakeOneMoreCheckAndNoSecondPost) {
    quillDropped();
    auto notifier = makeNotifier(world_.settings);
    notifications_.holdAnswers = true;

    check();
    ASSERT_EQ(notifications_.heldAnswers(), 1u);
    // The first check still waits for its answer, so these five refreshes queue nothing. Releasing
    // the answer ends it, and the five come down to one further check, which finds the key stored
    // and does not ask for the server.
    for (int i = 0; i < 5; ++i)
        refreshed();
    EXPECT_EQ(world_.pool.queued(), 0u);
    notifications_.release();
    EXPECT_EQ(world_.pool.queued(), 1u);
    settle();

    EXPECT_EQ(notifications_.shown.size(), 1u);
    EXPECT_EQ(notifications_.availabilityChecks, 1);
    EXPECT_EQ(storedKeys(), QStringList{quillDrop});
    EXPECT_FALSE(notifier->isChecking());
}

TEST_F(RankAlertNotifierTest, OneAlertInTwoAppsIsShownForEachAndStoredOnce) {
    quillDropped();
    // Both alerts have the same key. They are compared with the set as it stood before the check,
    // so the first does not hide the second, and the set takes the key once.
    addMove(world_.addApp(2, "Quill Pro"), "quill journal", 3, 12);
    auto notifier = makeNotifier(world_.settings);

    check();

    ASSERT_EQ(notifications_.shown.size(), 2u);
    EXPECT_TRUE(notifications_.shown[0].title.contains("Quill Journal"));
    EXPECT_TRUE(notifications_.shown[1].title.contains("Quill Pro"));
    EXPECT_EQ(storedKeys(), QStringList{quillDrop});
}

TEST_F(RankAlertNotifierTest, OnlyAStartedNotifierChecks) {
    quillDropped();
    auto notifier = makeNotifier(world_.settings);
    // The notifier is started already; repeated starts and stops must not add up, so a single stop
    // would be enough to end the checks.
    notifier->start();
    notifier->stop();
    notifier->stop();

    check();
    EXPECT_TRUE(notifications_.shown.empty());

    notifier->start();
    notifier->start();
    refreshed();
    // Two starts still give one check for one refresh. The drop went unseen while the notifier was
    // stopped, so it is new now.
    EXPECT_EQ(world_.pool.queued(), 1u);
    settle();
    EXPECT_EQ(notifications_.shown.size(), 1u);
}

}  // namespace
}  // namespace vantrel::app
