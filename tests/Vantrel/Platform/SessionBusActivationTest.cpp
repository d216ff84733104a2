/*
 * Checks on a private bus that a later launch can reach the listening one, that a second listener
 * is refused, and that without a bus both calls return false.
 */
#include <gtest/gtest.h>

#include "Vantrel/Platform/SessionBusActivation.hpp"
#include "tests/support/PrivateSessionBus.hpp"

namespace vantrel::app {
namespace {

TEST(SessionBusActivationTest, ALaterLaunchReachesTheListeningOneAndOnlyOneListens) {
    vantrel::testing::PrivateSessionBus bus;
    ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon did not start";
    // Each object gets its own connection because a bus name is owned by a connection, not by a
    // process.
    SessionBusActivation running(bus.connect(QStringLiteral("running")));
    SessionBusActivation later(bus.connect(QStringLiteral("later")));
    EXPECT_FALSE(later.askRunningToShow()) << "answered with nobody listening";

    int shown = 0;
    ASSERT_TRUE(running.listen([&] { ++shown; }));
    EXPECT_TRUE(later.askRunningToShow());
    EXPECT_EQ(shown, 1);

    SessionBusActivation another(bus.connect(QStringLiteral("another")));
    EXPECT_FALSE(another.listen([] {})) << "took the name the running one holds";
    EXPECT_TRUE(later.askRunningToShow());
    EXPECT_EQ(shown, 2);
}

TEST(SessionBusActivationTest, WithoutABusNothingIsOfferedOrAnswered) {
    // No connection was opened under this name, so Qt hands back a disconnected one.
    SessionBusActivation none(QDBusConnection(QStringLiteral("not connected")));
    EXPECT_FALSE(none.listen([] {}));
    EXPECT_FALSE(none.askRunningToShow());
}

}  // namespace
}  // namespace vantrel::app
