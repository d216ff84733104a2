#include "Vantrel/Release/ReviewStateMonitor.hpp"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimeZone>

#include "Core/Client/ASCError.hpp"
#include "Core/Client/CurlHTTPClient.hpp"
#include "Core/Stores/ContextsStore.hpp"
#include "tests/Vantrel/LogicSupport.hpp"
#include "tests/support/CapturedLog.hpp"
#include "tests/support/FakeDesktopNotifications.hpp"
#include "tests/support/InMemorySecretBackend.hpp"
#include "tests/support/ManualClock.hpp"
#include "tests/support/ManualScheduler.hpp"
#include "tests/support/ManualTaskPool.hpp"
#include "tests/support/ScopedEnvironment.hpp"
#include "tests/support/ShellWorld.hpp"
#include "tests/support/StandInASC.hpp"
#include "tests/support/TemporaryHome.hpp"

namespace vantrel::app {
namespace {

namespace fs = std::filesystem;
using namespace vantrel::testing;
using vantrel::app::testing::processUntil;
using Key = KeychainStore::AccountKey;

class ReviewStateMonitorTest : public ::testing::Test {
protected:
    // Connected before any monitor exists, so no signal is missed. Without a context object the
    // lambdas run directly in the emitting call, and the lists are filled as soon as it returns.
    ReviewStateMonitorTest() {
        QObject::connect(&changes_, &StoreChanges::contextsPersisted,
                         [this](const std::set<std::string>& changed) { persisted_.push_back(changed); });
        QObject::connect(&requests_, &ScreenRequests::selectAppRequested,
                         [this](const std::string& appID) { selected_.push_back(appID); });
    }

    // Monitors made one after another share the store, settings, secrets and scheduler, so a
    // second one stands for a restart of the app. The setup holds plain pointers to fixture
    // members: a monitor must be gone before settings_ is replaced.
    std::unique_ptr<ReviewStateMonitor> makeMonitor() {
        ReviewStateMonitor::Setup setup{.pool = pool_};
        setup.store = store_;
        setup.settings = settings_.get();
        setup.scheduler = &scheduler_;
        setup.notifications = &notifications_;
        setup.clients =
            storedKeyClients(defaultASCClientFactory(std::make_shared<CurlHTTPClient>(), asc_.baseURL()),
                             KeychainStore(KeychainStore::defaultService, secrets_));
        setup.clock = &clock_;
        setup.openMainWindow = [this] { ++windowOpened_; };
        setup.changes = &changes_;
        setup.requests = &requests_;
        return std::make_unique<ReviewStateMonitor>(std::move(setup));
    }
    // The App Store ID is stored just as given, blanks included, so tests can show what the
    // monitor makes of them. The slug also names the app's folder.
    ManagedApp addApp(int n, std::string name, std::string appStoreId) {
        ManagedApp app;
        app.id = testUUID(n);
        app.slug = "app-" + std::to_string(n);
        app.displayName = std::move(name);
        app.bundleId = "com.example." + std::to_string(n);
        app.appStoreId = std::move(appStoreId);
        store_->insert(app);
        return app;
    }
    // The key is filed under the app's own namespace, "app-" and its ID, so it serves this app and
    // no other.
    void storeAppKey(const ManagedApp& app) {
        const KeychainStore keychain(KeychainStore::defaultService, secrets_);
        const std::string nameSpace = "app-" + app.id;
        keychain.setString(StandInASC::keyID, KeychainStore::accountName(Key::ascKeyID, nameSpace));
        keychain.setString(StandInASC::issuerID, KeychainStore::accountName(Key::ascIssuerID, nameSpace));
        keychain.setString(asc_.privateKeyPEM(),
                           KeychainStore::accountName(Key::ascPrivateKeyPEM, nameSpace));
    }
    // Resolved at call time from the documents location, which is why the temporary home has to be
    // in place first.
    fs::path folderOf(const ManagedApp& app) const {
        return fs::path(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation).toStdString()) /
               "Pondrel" / app.slug;
    }
    // Lists a single iOS version for the app. Calling it again for the same app replaces the
    // answer, which is how a test moves a version from one state to the next.
    void serveVersions(const std::string& appStoreId, const std::string& version, const std::string& state) {
        asc_.serveDocument(
            "GET", "/v1/apps/" + appStoreId + "/appStoreVersions",
            {{"data",
              JSON::array({{{"id", "v-" + version},
                            {"type", "appStoreVersions"},
                            {"attributes",
                             {{"platform", "IOS"}, {"versionString", version}, {"appStoreState", state}}}}})},
             {"links", {{"self", asc_.baseURL() + "/v1/apps/" + appStoreId + "/appStoreVersions"}}}});
    }
    // Runs the queued requests and their deliveries until the check is over.
    void finishCheck(ReviewStateMonitor& monitor) {
        // The pool is emptied on every turn, not once, so requests queued by a delivered result
        // run too. A failure here leaves only this helper, and the calling test goes on.
        ASSERT_TRUE(processUntil([&] {
            pool_.runAll();
            return !monitor.isChecking();
        }));
    }

    // The order of these members matters: the store lies in the temporary home and the settings
    // file in the folder, so both places are created first and removed last.
    TemporaryHome home_;
    QTemporaryDir folder_;
    // Set for the whole life of the fixture, so it holds before the first client is made.
    ScopedEnvironment loopback_{"VANTREL_ALLOW_LOOPBACK_HTTP", "1"};
    std::unique_ptr<AppSettings> settings_ = std::make_unique<AppSettings>(folder_.filePath("settings.ini"));
    std::shared_ptr<CoreStore> store_ = std::make_shared<CoreStore>(home_.home() / "vantrel.store");
    std::shared_ptr<InMemorySecretBackend> secrets_ = std::make_shared<InMemorySecretBackend>();
    StandInASC asc_;
    ManualScheduler scheduler_;
    ManualTaskPool pool_;
    ManualClock clock_;
    FakeDesktopNotifications notifications_;
    int windowOpened_ = 0;
    StoreChanges changes_;
    ScreenRequests requests_;
    std::vector<std::set<std::string>> persisted_;  // each check's changed apps
    std::vector<std::string> selected_;
};

TEST_F(ReviewStateMonitorTest, ChecksEveryAppWithAnIDReportsTheFirstFailureAndNotifiesTheChange) {
    // The blanks are deliberate: the request path below has plain 111, so the ID is trimmed before
    // use. Gamma's ID is nothing but blanks and counts as none, which leaves two apps to check.
    const auto alpha = addApp(1, "Alpha", " 111 ");
    const auto beta = addApp(2, "Beta", "222");  // no key of its own, and no global one
    addApp(3, "Gamma", " \t ");
    storeAppKey(alpha);
    // The saved state is the one compared with. Without it the answer would be a first sight, and
    // nothing would be announced.
    ContextsStore(folderOf(alpha))
        .save({{ASCPlatform::iOS, AppStoreVersionStateClass::editable, "1.1", "WAITING_FOR_REVIEW", "v-1.1"}},
              "IOS-editable");
    serveVersions("111", "1.1", "IN_REVIEW");
    CapturedLog log("ReviewMonitor");
    auto monitor = makeMonitor();
    QSignalSpy finished(monitor.get(), &ReviewStateMonitoring::checkFinished);

    monitor->check("menu");
    EXPECT_TRUE(monitor->isChecking());
    monitor->check("settings");  // dropped while the first runs
    finishCheck(*monitor);

    EXPECT_EQ(finished.count(), 1);
    const auto requests = asc_.requests();
    // Only Alpha's request went out. Beta failed for want of a key, and that failure didn't keep
    // Alpha from being checked.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].path, "/v1/apps/111/appStoreVersions");
    EXPECT_EQ(monitor->lastError(), QStringLiteral("Beta: ") +
                                        QString::fromStdString(ASCError::missingCredentials().description()));
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1'800'000'000, QTimeZone::utc());
    // The time is recorded although one app failed, both in the monitor and in the file, which is
    // read here through a second settings object.
    EXPECT_EQ(monitor->lastCheckAt(), now);
    EXPECT_EQ(AppSettings(folder_.filePath("settings.ini")).dateValue(ReviewMonitorKeys::lastCheckAt), now);

    // Beta isn't among the changed apps, and below it has no folder either: a failed check writes
    // nothing for its app.
    EXPECT_EQ(persisted_, std::vector<std::set<std::string>>{{alpha.id}});
    ASSERT_EQ(notifications_.shown.size(), 1u);
    EXPECT_EQ(notifications_.shown[0].title, "Alpha 1.1 · in review");
    EXPECT_EQ(ContextsStore(folderOf(alpha)).load()->contexts.at(0).appStoreState, "IN_REVIEW");
    EXPECT_FALSE(fs::exists(folderOf(beta)));
    // Posting comes after the line that closes the check, so the notifications belong to a check
    // already summed up.
    EXPECT_EQ(log.lines(),
              (std::vector<std::string>{
                  "Review check (menu) for 2 app(s)",
                  "Review check failed for Beta: " + ASCError::missingCredentials().description(),
                  "Review check done — 1 transition(s), with errors", "Posting 1 review notification(s)"}));

    // A click on the notification opens the window and asks for the app.
    notifications_.click(0);
    EXPECT_EQ(windowOpened_, 1);
    EXPECT_EQ(selected_, std::vector<std::string>{alpha.id});
}

TEST_F(ReviewStateMonitorTest, ACheckWithoutAnyAppStoreIDChangesNothing) {
    addApp(1, "Alpha", "  ");
    settings_->setValue(ReviewMonitorKeys::lastCheckAt,
                        QDateTime::fromSecsSinceEpoch(1'700'000'000, QTimeZone::utc()));
    CapturedLog log("ReviewMonitor");
    auto monitor = makeMonitor();

    monitor->check("apps-added");

    // No finishCheck() is needed, because without an app to ask the check is over when check()
    // returns. The stored time stays, and neither a signal nor a log line is given.
    EXPECT_FALSE(monitor->isChecking());
    EXPECT_EQ(monitor->lastCheckAt(), QDateTime::fromSecsSinceEpoch(1'700'000'000, QTimeZone::utc()));
    EXPECT_TRUE(persisted_.empty());
    EXPECT_TRUE(log.lines().empty());
    EXPECT_TRUE(asc_.requests().empty());
}

TEST_F(ReviewStateMonitorTest, TheFirstSightOfAnAppIsStoredButNotAnnounced) {
    const auto alpha = addApp(1, "Alpha", "111");
    storeAppKey(alpha);
    serveVersions("111", "1.1", "IN_REVIEW");
    auto monitor = makeMonitor();

    monitor->check("menu");
    finishCheck(*monitor);

    EXPECT_EQ(monitor->lastError(), std::nullopt);
    // One signal with an empty set, not no signal: the check ran to its end, but a first sight
    // isn't a change.
    EXPECT_EQ(persisted_, std::vector<std::set<std::string>>{std::set<std::string>{}});
    EXPECT_TRUE(notifications_.shown.empty());
    EXPECT_EQ(ContextsStore(folderOf(alpha)).load()->selectedContextId, "IOS-editable");
}

// The old state of each round is what the check before it saved, and the told keys stay in the
// shared settings. The second WAITING_FOR_REVIEW comes after REJECTED and so opens a new cycle.
// All eight states are announced, three of them as waiting for review.
TEST_F(ReviewStateMonitorTest, EveryReviewCycleOfOneVersionStringIsAnnounced) {
    const auto alpha = addApp(1, "Alpha", "111");
    storeAppKey(alpha);
    ContextsStore(folderOf(alpha))
        .save({{ASCPlatform::iOS, AppStoreVersionStateClass::editable, "1.1", "PREPARE_FOR_SUBMISSION",
                "v-1.1"}},
              "IOS-editable");
    // Rejected, resubmitted under the same version string, rejected again, resubmitted and then taken
    // out of review by the developer; each check in a run of its own.
    for (const char* state : {"WAITING_FOR_REVIEW", "IN_REVIEW", "REJECTED", "WAITING_FOR_REVIEW",
                              "IN_REVIEW", "REJECTED", "WAITING_FOR_REVIEW", "DEVELOPER_REJECTED"}) {
        serveVersions("111", "1.1", state);
        auto monitor = makeMonitor();
        monitor->check("menu");
        finishCheck(*monitor);
    }

    std::vector<QString> titles;
    for (const auto& shown : notifications_.shown)
        titles.push_back(shown.title);
    EXPECT_EQ(titles, (std::vector<QString>{
                          "Alpha 1.1 · waiting for review", "Alpha 1.1 · in review", "Alpha 1.1 · rejected",
                          "Alpha 1.1 · waiting for review", "Alpha 1.1 · in review", "Alpha 1.1 · rejected",
                          "Alpha 1.1 · waiting for review", "Alpha 1.1 · removed from review"}));
    ASSERT_FALSE(notifications_.shown.empty());
    const auto& removed = notifications_.shown.back();
    EXPECT_EQ(removed.body, "The iOS version was removed from review. Submit it again when it's ready.");
    EXPECT_EQ(removed.urgency, DesktopNotifications::Urgency::normal);
}

struct IntervalCase {
    std::optional<qint64> stored;
    int loop;
    int foreground;
};

class ReviewIntervalTest : public ::testing::TestWithParam<IntervalCase> {};

// An absent, zero or negative value falls back to 30. A stored 3 gives the loop 5 but stays 3 in
// the foreground. The cap of 35'000 minutes is 2'100'000'000 ms, just below the int limit of
// 2'147'483'647.
TEST_P(ReviewIntervalTest, LoopHasAFloorOfFiveAndBothAreCapped) {
    EXPECT_EQ(ReviewStateMonitor::loopIntervalMinutes(GetParam().stored), GetParam().loop);
    EXPECT_EQ(ReviewStateMonitor::foregroundIntervalMinutes(GetParam().stored), GetParam().foreground);
}

INSTANTIATE_TEST_SUITE_P(
    Minutes, ReviewIntervalTest,
    ::testing::Values(IntervalCase{std::nullopt, 30, 30}, IntervalCase{0, 30, 30}, IntervalCase{-7, 30, 30},
                      IntervalCase{3, 5, 3}, IntervalCase{45, 45, 45},
                      // A timer counts int milliseconds; a wrapped value would fire early.
                      IntervalCase{1'000'000'000, 35'000, 35'000}));

// No app is added, so each check ends at once and still signals its end. The signal count is thus
// the number of checks, with no pool to run.
TEST_F(ReviewStateMonitorTest, TheLoopWaitsTwentySecondsThenTheIntervalAndSkipsChecksWhileOff) {
    settings_->setValue(ReviewMonitorKeys::intervalMinutes, 45);
    auto monitor = makeMonitor();
    QSignalSpy finished(monitor.get(), &ReviewStateMonitoring::checkFinished);

    monitor->start();
    monitor->start();
    // A second start() must not set up a second loop, which would double every check.
    EXPECT_EQ(scheduler_.pendingCount(), 1u);
    scheduler_.advance(19'999);
    EXPECT_EQ(finished.count(), 0);
    scheduler_.advance(1);
    EXPECT_EQ(finished.count(), 1);
    // Stops one millisecond short, so the next step shows that the interval counts from the check
    // and not from start().
    scheduler_.advance(45 * 60'000 - 1);
    EXPECT_EQ(finished.count(), 1);
    scheduler_.advance(1);
    EXPECT_EQ(finished.count(), 2);

    // Turned off, as read back from the file after a restart: the loop wakes but checks nothing.
    settings_->setValue(ReviewMonitorKeys::enabled, false);
    // The monitor holds a plain pointer to the settings, so it goes before they are replaced.
    monitor.reset();
    settings_ = std::make_unique<AppSettings>(folder_.filePath("settings.ini"));
    // The file gives the stored bool back as the text "false". A test for a bool type alone would
    // miss it and leave the monitor running.
    ASSERT_EQ(settings_->value(ReviewMonitorKeys::enabled), QVariant(QStringLiteral("false")));
    EXPECT_FALSE(ReviewStateMonitor::isEnabled(*settings_));
    auto off = makeMonitor();
    QSignalSpy offFinished(off.get(), &ReviewStateMonitoring::checkFinished);
    off->start();
    // Long enough for the first wake and the one an interval later, so both are seen to check
    // nothing.
    scheduler_.advance(20'000 + 45 * 60'000);
    EXPECT_EQ(offFinished.count(), 0);
    off->checkIfDue();
    EXPECT_EQ(offFinished.count(), 0);
    off->check("settings");  // asked for explicitly: runs all the same
    EXPECT_EQ(offFinished.count(), 1);
}

// Three minutes are 180 seconds. At 179 the check isn't due, and one second later, at exactly 180,
// it is, so the limit itself counts. With the loop's floor of five minutes it would have waited
// until 300.
TEST_F(ReviewStateMonitorTest, TheForegroundCheckIsDueAfterTheIntervalWithoutTheLoopsFloor) {
    settings_->setValue(ReviewMonitorKeys::intervalMinutes, 3);
    settings_->setValue(ReviewMonitorKeys::lastCheckAt,
                        QDateTime::fromSecsSinceEpoch(1'800'000'000 - 179, QTimeZone::utc()));
    auto monitor = makeMonitor();
    QSignalSpy finished(monitor.get(), &ReviewStateMonitoring::checkFinished);

    monitor->checkIfDue();
    EXPECT_EQ(finished.count(), 0);
    clock_.advance(std::chrono::seconds(1));
    monitor->checkIfDue();
    EXPECT_EQ(finished.count(), 1);
}

// Neither a missing value nor an unknown word turns the monitor off, so a damaged entry can't
// silence it unnoticed.
TEST(ReviewStateMonitorEnabled, OnlyAStoredFalseTurnsItOff) {
    QTemporaryDir folder;
    AppSettings settings(folder.filePath("settings.ini"));
    EXPECT_TRUE(ReviewStateMonitor::isEnabled(settings));
    settings.setValue(ReviewMonitorKeys::enabled, QStringLiteral("no"));
    EXPECT_TRUE(ReviewStateMonitor::isEnabled(settings));
    settings.setValue(ReviewMonitorKeys::enabled, QStringLiteral("false"));
    EXPECT_FALSE(ReviewStateMonitor::isEnabled(settings));
}

}  // namespace
}  // namespace vantrel::app
