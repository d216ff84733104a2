#include "Vantrel/Platform/FreedesktopNotifications.hpp"

#include <gtest/gtest.h>

#include <QDBusArgument>
#include <QDBusMetaType>
#include <QSignalSpy>
#include <QTest>

#include "tests/support/PrivateSessionBus.hpp"
#include "tests/support/StandInNotificationServer.hpp"

namespace vantrel::app {
namespace {

using vantrel::testing::PrivateSessionBus;
using vantrel::testing::StandInNotificationServer;
using Notification = DesktopNotifications::Notification;

// A server that answers is given D-Bus's own time to, so a loaded machine still hears it; one that
// stays silent, or is not there, is given up on soon.
constexpr int answerTimeout = 25000;
constexpr int shortTimeout = 300;
// Longer than either: the answer, or the time-out, comes first.
constexpr int waitBound = 60000;

// The bus is declared before the server, so the server is destroyed while the bus still exists.
class FreedesktopNotificationsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(bus_.address().isEmpty()) << "dbus-daemon did not start"; }
    void serve() { ASSERT_TRUE(server_.serveOn(bus_.connect(QStringLiteral("server")))); }
    std::unique_ptr<FreedesktopNotifications> client(int timeout = answerTimeout) {
        return std::make_unique<FreedesktopNotifications>(bus_.connect(QStringLiteral("client")), timeout);
    }
    // The callback writes to a local by reference, so the wait must outlast the client's time-out:
    // a later answer would write to a variable that is gone. An empty result means that the
    // callback did not run.
    static std::optional<bool> available(FreedesktopNotifications& notifications) {
        std::optional<bool> answer;
        notifications.checkAvailable([&](bool value) { answer = value; });
        (void)QTest::qWaitFor([&] { return answer.has_value(); }, waitBound);
        return answer;
    }
    // The outer optional says whether the callback ran, the inner one whether the server gave an
    // id. Testing the result for truth therefore only shows that an answer came.
    static std::optional<std::optional<DesktopNotifications::Id>> show(
        FreedesktopNotifications& notifications, const Notification& notification) {
        std::optional<std::optional<DesktopNotifications::Id>> answer;
        notifications.show(notification, [&](std::optional<DesktopNotifications::Id> id) { answer = id; });
        (void)QTest::qWaitFor([&] { return answer.has_value(); }, waitBound);
        return answer;
    }

    PrivateSessionBus bus_;
    StandInNotificationServer server_;
};

const Notification rejected{"Acme 2.1 · rejected", "Fix <b> & \"quotes\" > now",
                            DesktopNotifications::Urgency::critical, "dialog-warning",
                            "0a1b2c3d-0000-4000-8000-00000000abcd"};

TEST_F(FreedesktopNotificationsTest, NotifiesAsVantrelWithTheDefaultActionAndEscapesForMarkup) {
    serve();
    auto notifications = client();
    EXPECT_EQ(available(*notifications), true);

    EXPECT_EQ(show(*notifications, rejected), std::optional<std::optional<DesktopNotifications::Id>>(41u));
    ASSERT_EQ(server_.notifyCalls.size(), 1u);
    const auto& arguments = server_.notifyCalls[0];
    ASSERT_EQ(arguments.size(), 8);
    EXPECT_EQ(arguments[0], "Vantrel");
    // In the notification protocol, 0 replaces no earlier notification.
    EXPECT_EQ(arguments[1].toUInt(), 0u);
    EXPECT_EQ(arguments[3], "Acme 2.1 · rejected");
    // Angle brackets and the ampersand are escaped, while the quotes stay as written.
    EXPECT_EQ(arguments[4], "Fix &lt;b&gt; &amp; \"quotes\" &gt; now");
    EXPECT_EQ(arguments[5].toStringList(), (QStringList{"default", "Open in Vantrel"}));
    const auto hints = qdbus_cast<QVariantMap>(arguments[6]);
    // The protocol wants urgency as a single byte, so the type is checked as well as the value; 2
    // is critical.
    EXPECT_EQ(hints.value("urgency").userType(), QMetaType::UChar);
    EXPECT_EQ(hints.value("urgency").toInt(), 2);
    EXPECT_EQ(hints.value("sound-name"), "dialog-warning");
    // The protocol's -1 leaves the expiry to the server.
    EXPECT_EQ(arguments[7].toInt(), -1);
}

TEST_F(FreedesktopNotificationsTest, APlainTextServerGetsThePlainBody) {
    // Without "body-markup" in this list the server shows the body literally, so escaping would
    // put "&lt;b&gt;" on screen.
    server_.capabilities = {"actions", "body"};
    serve();
    auto notifications = client();

    ASSERT_TRUE(show(*notifications, rejected));  // asks for the capabilities first
    EXPECT_EQ(server_.capabilityCalls, 1);
    ASSERT_EQ(server_.notifyCalls.size(), 1u);
    EXPECT_EQ(server_.notifyCalls[0][4], rejected.body);
}

TEST_F(FreedesktopNotificationsTest, AClickOnOurNotificationHandsBackItsAppAndOthersAreIgnored) {
    serve();
    auto notifications = client();
    QSignalSpy activated(notifications.get(), &DesktopNotifications::activated);
    ASSERT_TRUE(show(*notifications, rejected));

    // Only the third click matches both the id and the default action. The two before it differ in
    // one of these each and must raise no signal.
    server_.click(999);  // another program's notification
    server_.click(41, "dismiss-all");
    server_.click(41);
    ASSERT_TRUE(activated.wait(waitBound));
    // Gives a wrongly forwarded click time to arrive before the count is taken.
    QTest::qWait(100);
    ASSERT_EQ(activated.count(), 1);
    EXPECT_EQ(activated[0][0], rejected.appID);
}

TEST_F(FreedesktopNotificationsTest, ASilentServerTimesOutAndNoServerIsUnavailable) {
    server_.silent = true;
    serve();
    auto notifications = client(shortTimeout);
    EXPECT_EQ(available(*notifications), false);
    // The expected value is an answer that holds no id, which differs from no answer at all.
    EXPECT_EQ(show(*notifications, rejected), std::make_optional(std::optional<DesktopNotifications::Id>()));

    PrivateSessionBus empty;
    FreedesktopNotifications nobody(empty.connect(QStringLiteral("alone")), shortTimeout);
    EXPECT_EQ(available(nobody), false);

    // No connection was opened under this name, so the client starts with a disconnected bus and
    // must still answer.
    FreedesktopNotifications noBus(QDBusConnection(QStringLiteral("never-connected")), shortTimeout);
    EXPECT_EQ(available(noBus), false);
}

}  // namespace
}  // namespace vantrel::app
