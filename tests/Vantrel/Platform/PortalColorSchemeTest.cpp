/*
 * Checks how the portal's colour-scheme number becomes light, dark or nothing, and how a reader
 * follows it over D-Bus. The fixture puts a fake portal and the reader on separate connections of
 * a private bus, so real messages pass between them. They are delivered while the Qt event loop
 * runs, which is why the tests wait on the changed signal before looking for a new value.
 */
#include <memory>
#include <optional>

#include <gtest/gtest.h>

#include <QDBusArgument>
#include <QSignalSpy>

#include "Vantrel/Foundation/DesktopColorScheme.hpp"
#include "Vantrel/Platform/PortalColorScheme.hpp"
#include "tests/Vantrel/Platform/FakePortal.hpp"

namespace vantrel::app {
namespace {

constexpr auto light = LightOrDark::light;
constexpr auto dark = LightOrDark::dark;

TEST(PortalValueTest, OneIsDarkTwoIsLightTheRestStatesNothing) {
    const auto wrapped = [](const QVariant& value) { return QVariant::fromValue(QDBusVariant(value)); };
    EXPECT_EQ(portalColorScheme(QVariant::fromValue(1u)), dark);
    EXPECT_EQ(portalColorScheme(QVariant::fromValue(2u)), light);
    EXPECT_EQ(portalColorScheme(QVariant::fromValue(0u)), std::nullopt);
    EXPECT_EQ(portalColorScheme(QVariant::fromValue(7u)), std::nullopt);
    EXPECT_EQ(portalColorScheme(wrapped(wrapped(QVariant::fromValue(1u)))), dark);
    // The type counts too: QVariant could convert this text to 1, but it must not read as dark.
    EXPECT_EQ(portalColorScheme(QVariant::fromValue(QStringLiteral("1"))), std::nullopt);
    EXPECT_EQ(portalColorScheme(QVariant()), std::nullopt);
}

// The portal on a bus of the test's own, and a reader on another connection to it.
class PortalTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(bus.isRunning()) << "dbus-daemon did not start";
        portalConnection = std::make_unique<QDBusConnection>(bus.connect("portal"));
        ASSERT_TRUE(portalConnection->isConnected());
    }

    void publish() {
        ASSERT_TRUE(portalConnection->registerObject("/org/freedesktop/portal/desktop", &portal,
                                                     QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(portalConnection->registerService("org.freedesktop.portal.Desktop"));
    }

    // Members are destroyed in reverse order: the connection goes first, then the portal object it
    // exports, then the bus.
    testing::PrivateBus bus;
    testing::FakePortal portal;
    std::unique_ptr<QDBusConnection> portalConnection;
};

TEST_F(PortalTest, ReadsTheSchemeAtStartAndFollowsItsChanges) {
    publish();
    PortalColorScheme reader(bus.connect("reader"));
    EXPECT_EQ(reader.current(), std::nullopt);  // the answer comes later; nothing waits for it
    QSignalSpy changes(&reader, &DesktopColorScheme::changed);
    ASSERT_TRUE(changes.wait(60000));
    EXPECT_EQ(reader.current(), dark);
    EXPECT_EQ(portal.reads, 1);

    portal.change(*portalConnection, QVariant::fromValue(2u));
    ASSERT_TRUE(changes.wait(60000));
    EXPECT_EQ(reader.current(), light);

    // Another key changes nothing; "no preference" clears the scheme.
    portal.change(*portalConnection, QVariant::fromValue(1u), "accent-color");
    portal.change(*portalConnection, QVariant::fromValue(0u));
    ASSERT_TRUE(changes.wait(60000));
    EXPECT_EQ(reader.current(), std::nullopt);
    // Dark, light and cleared make three. A fourth signal would mean the accent-color message,
    // whose value 1 reads as dark, was taken for the scheme.
    EXPECT_EQ(changes.count(), 3);
}

TEST_F(PortalTest, WithoutAPortalStatesNothing) {
    PortalColorScheme reader(bus.connect("reader"));
    QSignalSpy changes(&reader, &DesktopColorScheme::changed);
    // The passing path sits out the whole timeout, so it is kept short.
    EXPECT_FALSE(changes.wait(300));
    EXPECT_EQ(reader.current(), std::nullopt);
}

}  // namespace
}  // namespace vantrel::app
