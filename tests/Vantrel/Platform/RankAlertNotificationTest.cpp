// A rank alert as the desktop's notification server receives it over D-Bus.
#include <gtest/gtest.h>

#include <QDBusArgument>
#include <QDBusMetaType>
#include <QTest>

#include "Core/Tracking/KeywordSnapshot.hpp"
#include "Core/Tracking/TrackedKeyword.hpp"
#include "Vantrel/ASO/RankAlertNotifier.hpp"
#include "Vantrel/Platform/FreedesktopNotifications.hpp"
#include "tests/support/PrivateSessionBus.hpp"
#include "tests/support/ShellWorld.hpp"
#include "tests/support/StandInNotificationServer.hpp"

namespace vantrel::app {
namespace {

using namespace vantrel::testing;

// Follows one rank drop from stored snapshots through the notifier and a real D-Bus call, then
// checks the raw arguments the server received.
TEST(RankAlertNotificationTest, TheServerGetsTheMarkedTitleTheTwoLineBodyAndTheSound) {
    PrivateSessionBus bus;
    ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon did not start";
    StandInNotificationServer server;
    ASSERT_TRUE(server.serveOn(bus.connect(QStringLiteral("server"))));
    FreedesktopNotifications notifications(bus.connect(QStringLiteral("client")), 2000);
    ShellWorld world;
    // The angle brackets and ampersand must reach the title unescaped, as the expectation below
    // shows.
    const ManagedApp app = world.addApp(1, "Quill <Journal> & Co");
    const TimePoint now = std::chrono::system_clock::now();
    TrackedKeyword::insert(*world.store, TrackedKeyword(testUUID(10), "quill", "us", "", now, now, app.id));
    // Rank 3 six days ago (144 hours) and 12 now give 12 - 3 = 9 spots lost, beyond the 5 named in
    // the body.
    for (const auto& [n, rank, at] :
         {std::tuple{11, 3, now - std::chrono::hours(144)}, std::tuple{12, 12, now}}) {
        KeywordSnapshot snapshot;
        snapshot.id = testUUID(n);
        snapshot.capturedAt = at;
        snapshot.ourRank = rank;
        snapshot.totalSearchResults = 200;
        snapshot.keyword = testUUID(10);
        KeywordSnapshot::insert(*world.store, snapshot);
    }
    RankAlertNotifier notifier({.store = world.store,
                                .notifications = &notifications,
                                .settings = &world.settings,
                                .pool = world.pool,
                                .changes = &world.changes});
    notifier.start();

    world.changes.announceKeywordRefreshCompleted();
    // Each poll runs the pool's queued jobs first and then asks whether the check is over;
    // qWaitFor processes Qt events between polls.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            world.pool.runAll();
            return !notifier.isChecking();
        },
        5000));

    ASSERT_EQ(server.notifyCalls.size(), 1u);
    // Positions follow the desktop notification standard's Notify call: 0 application name, 3
    // summary, 4 body, 5 actions, 6 hints.
    const auto& arguments = server.notifyCalls[0];
    EXPECT_EQ(arguments[0], "Vantrel");
    EXPECT_EQ(arguments[3], QString::fromUtf8("\u26A0\uFE0F Quill <Journal> & Co \u00B7 quill"));
    EXPECT_EQ(arguments[4],
              QString::fromUtf8("Rank dropped 9 spots\nWas at #3, now at #12. A 5+ position drop is "
                                "rare without a metadata or competitor shift \u2014 investigate."));
    // Actions are a flat list of key and label pairs.
    EXPECT_EQ(arguments[5].toStringList(), (QStringList{"default", "Open in Vantrel"}));
    // A nested D-Bus map arrives still packed in a QDBusArgument, so it needs qdbus_cast.
    const auto hints = qdbus_cast<QVariantMap>(arguments[6]);
    EXPECT_EQ(hints.value("urgency").toInt(), 1);
    EXPECT_EQ(hints.value("sound-name"), "message-new-instant");
}

}  // namespace
}  // namespace vantrel::app
