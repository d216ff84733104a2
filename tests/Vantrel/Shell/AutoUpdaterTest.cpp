/*
 * Drives the update check end to end without a real network or thread pool: a loopback server
 * plays the feed, a manually run pool holds the fetch until the test releases it, and recorded
 * alerts and log lines show what the user would have seen. Each fixture test picks a feed through
 * the settings or the environment before it makes an updater, then inspects the flag, the notices
 * or the pool. The last test needs none of that and calls the version comparison directly.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "Core/Client/CurlHTTPClient.hpp"
#include "Vantrel/Shell/AutoUpdater.hpp"
#include "tests/support/AnsweringAlerts.hpp"
#include "tests/support/CapturedLog.hpp"
#include "tests/support/LoopbackServer.hpp"
#include "tests/support/ManualTaskPool.hpp"
#include "tests/support/ScopedEnvironment.hpp"

namespace vantrel::app {
namespace {

using vantrel::testing::AnsweringAlerts;
using vantrel::testing::CapturedLog;
using vantrel::testing::LoopbackServer;
using vantrel::testing::ManualTaskPool;
using vantrel::testing::ScopedEnvironment;

// The updater gets the addresses of settings and alerts, so it must not outlive the fixture; each
// test keeps it as a local variable for that reason.
class AutoUpdaterTest : public ::testing::Test {
protected:
    // Returning the temporary builds the updater directly in the caller's variable, which matters
    // because a QObject can be neither copied nor moved. Feeds in these tests are judged against
    // the default 1.2.0.
    AutoUpdater make(const QString& version = QStringLiteral("1.2.0")) {
        return AutoUpdater({.settings = &settings,
                            .http = CurlHTTPClient::shared(),
                            .pool = pool,
                            .programVersion = version,
                            .alerts = &alerts});
    }
    void serve(const std::string& body) {
        server.on("GET", "/feed.json", vantrel::testing::ScriptedAnswer{200, {}, body});
    }
    // The order matters: the check queues its fetch, runAll carries it out, and processEvents
    // delivers what was posted back to this thread. Expectations placed before the last step could
    // still see the old state.
    void check(AutoUpdater& updater) {
        updater.checkForUpdates();
        pool.runAll();
        QCoreApplication::processEvents();
    }

    ScopedEnvironment loopback{"VANTREL_ALLOW_LOOPBACK_HTTP", "1"};
    // A feed address inherited from the developer's shell would win over the setting and spoil the
    // tests, so it is hidden here. Tests that want one set it in a narrower scope.
    ScopedEnvironment noFeed{"VANTREL_UPDATE_FEED_URL", std::nullopt};
    // Must stay above settings, whose path is built from it during member initialisation.
    QTemporaryDir folder;
    AppSettings settings{folder.filePath("settings.ini")};
    ManualTaskPool pool;
    AnsweringAlerts alerts;
    LoopbackServer server;
};

TEST_F(AutoUpdaterTest, WithoutAFeedTheCheckSaysUpdatesAreNotSetUp) {
    CapturedLog log("AutoUpdater");
    auto updater = make();
    // Construction alone has already logged one line; the quiet check adds none, the explicit one
    // adds the second.
    EXPECT_EQ(log.lines().size(), 1u);
    QSignalSpy changes(&updater, &AutoUpdater::changed);
    updater.checkIfConfigured();
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(alerts.notices.empty());  // the check after launch stays quiet
    updater.checkForUpdates();
    EXPECT_EQ(log.lines().size(), 2u);
    ASSERT_EQ(alerts.notices.size(), 1u);
    EXPECT_EQ(alerts.notices[0].first, QStringLiteral("Updates aren't set up"));
    EXPECT_TRUE(alerts.notices[0].second.contains(QStringLiteral("no update feed")));
    EXPECT_FALSE(pool.runNext());
    EXPECT_FALSE(updater.hasCriticalUpdatePending());
    EXPECT_EQ(changes.count(), 0);
}

TEST_F(AutoUpdaterTest, AFeedDemandingANewerVersionSetsTheFlag) {
    // 1.2.0 is below the minimum 1.3, so the update is critical, yet the version reported is the
    // latest, 2.1, not the minimum.
    serve(R"({"latestVersion": "2.1", "minimumVersion": "1.3",
              "releaseNotesURL": "https://example.com/notes", "downloadURL": "http://example.com/get"})");
    settings.setValue(QString::fromLatin1(SettingsKeys::updateFeedURL),
                      QString::fromStdString(server.baseURL() + "/feed.json"));
    auto updater = make();
    check(updater);
    EXPECT_TRUE(updater.hasCriticalUpdatePending());
    EXPECT_EQ(updater.criticalUpdateVersion(), QStringLiteral("2.1"));
    EXPECT_EQ(updater.criticalUpdateReleaseNotesURL(), QUrl(QStringLiteral("https://example.com/notes")));
    EXPECT_EQ(updater.downloadURL(), std::nullopt);  // not https
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_TRUE(alerts.notices.empty());  // the notice over the main window says it

    // The same answer again changes nothing.
    QSignalSpy changes(&updater, &AutoUpdater::changed);
    check(updater);
    EXPECT_EQ(changes.count(), 0);
}

TEST_F(AutoUpdaterTest, TheEnvironmentWinsOverTheSetting) {
    // The .invalid domain never resolves, so a fetch that followed the setting could not succeed.
    settings.setValue(QString::fromLatin1(SettingsKeys::updateFeedURL),
                      QStringLiteral("https://example.invalid/f"));
    ScopedEnvironment feed{"VANTREL_UPDATE_FEED_URL", server.baseURL() + "/feed.json"};
    // Only the third number differs: 1.2.1 against 1.2.0 is enough to demand the update.
    serve(R"({"latestVersion": "1.4", "minimumVersion": "1.2.1"})");
    auto updater = make();
    EXPECT_EQ(updater.feedURL().toStdString(), server.baseURL() + "/feed.json");
    check(updater);
    EXPECT_TRUE(updater.hasCriticalUpdatePending());
    EXPECT_EQ(updater.criticalUpdateReleaseNotesURL(), std::nullopt);
}

// The menu's check said nothing when no update was required or the feed could not be read.
TEST_F(AutoUpdaterTest, AnswersThatDemandNothingOrCannotBeReadLeaveTheFlagAndSaySo) {
    ScopedEnvironment feed{"VANTREL_UPDATE_FEED_URL", server.baseURL() + "/feed.json"};
    // For 1.5 with minimum 1.1.9, the running 1.2.0 meets the minimum, so the update is merely
    // offered. In the row with minimum 9 the demand would apply, but the unreadable "1.x" discards
    // the whole answer.
    const struct {
        int status;
        const char* body;
        const char* notice;
    } cases[] = {
        {200, R"({"latestVersion": "1.2", "minimumVersion": "1.2"})",
         "Vantrel is up to date"},  // met exactly
        {200, R"({"minimumVersion": "1.1"})", "Vantrel is up to date"},
        {200, R"({"latestVersion": "1.5", "minimumVersion": "1.1.9"})", "Vantrel 1.5 is available"},
        {200, R"({"latestVersion": "1.5", "minimumVersion": "two"})", "Couldn't check for updates"},
        {200, R"({"latestVersion": "1.x", "minimumVersion": "9"})", "Couldn't check for updates"},
        {200, R"({"latestVersion": "1.5"})", "Couldn't check for updates"},  // no minimum
        {200, R"([1, 2])", "Couldn't check for updates"},
        {200, "not json", "Couldn't check for updates"},
        {500, "{}", "Couldn't check for updates"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        server.on("GET", "/feed.json", vantrel::testing::ScriptedAnswer{c.status, {}, c.body});
        alerts.notices.clear();
        auto updater = make();
        updater.checkIfConfigured();  // the check after launch tells only the log
        // Drains the quiet check completely, so the notice counted below can only come from the
        // explicit one.
        pool.runAll();
        QCoreApplication::processEvents();
        EXPECT_TRUE(alerts.notices.empty());
        check(updater);
        EXPECT_FALSE(updater.hasCriticalUpdatePending());
        ASSERT_EQ(alerts.notices.size(), 1u);
        EXPECT_EQ(alerts.notices[0].first, QString::fromUtf8(c.notice));
    }
}

TEST_F(AutoUpdaterTest, APlainHTTPFeedIsNotFetched) {
    ScopedEnvironment feed{"VANTREL_UPDATE_FEED_URL", "http://example.com/feed.json"};
    auto updater = make();
    // Called directly because check() would empty the pool and hide a queued fetch. The refusal is
    // reported at once, with no event processing.
    updater.checkForUpdates();
    EXPECT_FALSE(pool.runNext());
    ASSERT_EQ(alerts.notices.size(), 1u);
    EXPECT_EQ(alerts.notices[0].first, QStringLiteral("Couldn't check for updates"));
}

TEST(AutoUpdaterVersionsTest, ComparesDottedNumbers) {
    struct Case {
        const char* left;
        const char* right;
        // Empty when a text is not a dotted number. Otherwise parts compare as numbers, so 1.2 is
        // below 1.10 because 2 < 10, and a missing part counts as zero.
        std::optional<int> expected;
    } cases[] = {
        {"1.2", "1.2.0", 0},         {"1.2", "1.10", -1},
        {"10.0", "9.9.9", 1},        {"2", "1.99", 1},
        {"", "1", std::nullopt},     {"1..2", "1", std::nullopt},
        {"1.-2", "1", std::nullopt}, {"1.2b", "1", std::nullopt},
        {" 1", "1", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AutoUpdater::compareVersions(QString::fromLatin1(c.left), QString::fromLatin1(c.right)),
                  c.expected)
            << c.left << " vs " << c.right;
}

}  // namespace
}  // namespace vantrel::app
