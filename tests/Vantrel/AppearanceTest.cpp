/*
 * Checks how the app settles on light or dark, from the stored preference down to the palette
 * applied to the whole application. A valid light or dark preference wins; otherwise the desktop's
 * answer counts, and without one the palette decides. The portal tests run a D-Bus daemon of their
 * own to show how the desktop's answer arrives and changes, while the controller tests replace it
 * with a fake and watch the palette and the change signal.
 */
#include <optional>

#include <gtest/gtest.h>

#include <QApplication>
#include <QDBusArgument>
#include <QSettings>
#include <QSignalSpy>

#include "Vantrel/Appearance/AppearancePreference.hpp"
#include "Vantrel/Appearance/AppearanceSettings.hpp"
#include "Vantrel/Design/AppearanceController.hpp"
#include "Vantrel/Design/DesignTokens.hpp"
#include "Vantrel/Design/DesktopColorScheme.hpp"
#include "Vantrel/Design/PortalColorScheme.hpp"
#include "tests/Vantrel/FakePortal.hpp"

namespace vantrel::app {
namespace {

using Scheme = std::optional<ColorScheme>;
constexpr auto light = ColorScheme::light;
constexpr auto dark = ColorScheme::dark;

// One row of inputs with the scheme they must give. An empty desktop means that the desktop stated
// nothing, which is when palette comes into play.
struct ResolveCase {
    const char* raw;
    Scheme desktop;
    ColorScheme palette;
    ColorScheme expected;
};

class ResolveTest : public ::testing::TestWithParam<ResolveCase> {};

TEST_P(ResolveTest, PreferenceElseDesktopElseItsPalette) {
    const auto& c = GetParam();
    EXPECT_EQ(resolvedColorScheme(c.raw, c.desktop, c.palette), c.expected) << c.raw;
}

// Palette and desktop differ in several rows so that a wrong order of precedence shows. "Dark"
// with a capital is no valid preference; with no desktop answer either, its row ends at the light
// palette.
INSTANTIATE_TEST_SUITE_P(Cases, ResolveTest,
                         ::testing::Values(ResolveCase{"light", dark, dark, light},
                                           ResolveCase{"dark", light, light, dark},
                                           ResolveCase{"system", dark, light, dark},
                                           ResolveCase{"system", std::nullopt, dark, dark},
                                           ResolveCase{"system", std::nullopt, light, light},
                                           ResolveCase{"sepia", light, dark, light},  // unknown: follow
                                           ResolveCase{"Dark", std::nullopt, light, light}));

TEST(AppearancePreferenceTest, RawValuesAreExact) {
    EXPECT_EQ(appearancePreferenceFrom("dark"), AppearancePreference::dark);
    EXPECT_EQ(appearancePreferenceFrom("Dark"), std::nullopt);
    EXPECT_EQ(rawValue(AppearancePreference::system), "system");
}

TEST(PortalValueTest, OneIsDarkTwoIsLightTheRestStatesNothing) {
    // D-Bus can nest variants, so a value may arrive inside one or more QDBusVariant layers; the
    // doubly wrapped 1 below must still be unpacked to dark.
    const auto wrapped = [](const QVariant& value) { return QVariant::fromValue(QDBusVariant(value)); };
    EXPECT_EQ(portalColorScheme(QVariant::fromValue(1u)), dark);
    EXPECT_EQ(portalColorScheme(QVariant::fromValue(2u)), light);
    EXPECT_EQ(portalColorScheme(QVariant::fromValue(0u)), std::nullopt);
    EXPECT_EQ(portalColorScheme(QVariant::fromValue(7u)), std::nullopt);
    EXPECT_EQ(portalColorScheme(wrapped(wrapped(QVariant::fromValue(1u)))), dark);
    // The type matters as well as the value: the text "1" is not converted to a number.
    EXPECT_EQ(portalColorScheme(QVariant::fromValue(QStringLiteral("1"))), std::nullopt);
    EXPECT_EQ(portalColorScheme(QVariant()), std::nullopt);
}

// The portal on a bus of the test's own, and a reader on another connection to it.
class PortalTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so no test goes on with a dead
    // bus or a null connection.
    void SetUp() override {
        ASSERT_TRUE(bus.isRunning()) << "dbus-daemon did not start";
        portalConnection = std::make_unique<QDBusConnection>(bus.connect("portal"));
        ASSERT_TRUE(portalConnection->isConnected());
    }

    // Separate from SetUp so that a test can also run with a bus on which no portal exists. The
    // object is registered before the service name, so whoever sees the name finds the object
    // already there.
    void publish() {
        ASSERT_TRUE(portalConnection->registerObject("/org/freedesktop/portal/desktop", &portal,
                                                     QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(portalConnection->registerService("org.freedesktop.portal.Desktop"));
    }

    // Members are destroyed in reverse order: the connection handle first, then the portal object
    // it exports, and the bus last.
    testing::PrivateBus bus;
    testing::FakePortal portal;
    std::unique_ptr<QDBusConnection> portalConnection;
};

TEST_F(PortalTest, ReadsTheSchemeAtStartAndFollowsItsChanges) {
    publish();
    PortalColorScheme reader(bus.connect("reader"));
    EXPECT_EQ(reader.current(), std::nullopt);  // the answer comes later; nothing waits for it
    // Attaching the spy after construction misses nothing, because the reply is delivered by the
    // event loop, which first runs inside wait.
    QSignalSpy changes(&reader, &DesktopColorScheme::changed);
    ASSERT_TRUE(changes.wait(5000));
    EXPECT_EQ(reader.current(), dark);
    EXPECT_EQ(portal.reads, 1);

    portal.change(*portalConnection, QVariant::fromValue(2u));
    ASSERT_TRUE(changes.wait(5000));
    EXPECT_EQ(reader.current(), light);

    // Another key changes nothing; "no preference" clears the scheme.
    portal.change(*portalConnection, QVariant::fromValue(1u), "accent-color");
    portal.change(*portalConnection, QVariant::fromValue(0u));
    ASSERT_TRUE(changes.wait(5000));
    EXPECT_EQ(reader.current(), std::nullopt);
    // The three are dark at the start, then light, then none; a signal for the accent-color key
    // would raise the count.
    EXPECT_EQ(changes.count(), 3);
}

TEST_F(PortalTest, WithoutAPortalStatesNothing) {
    PortalColorScheme reader(bus.connect("reader"));
    QSignalSpy changes(&reader, &DesktopColorScheme::changed);
    // Running into the 300 ms limit is the passing outcome here, so this test takes that long.
    EXPECT_FALSE(changes.wait(300));
    EXPECT_EQ(reader.current(), std::nullopt);
}

class FakeDesktopColorScheme final : public DesktopColorScheme {
public:
    std::optional<ColorScheme> current() const override { return scheme; }
    // Emits even when the value stays the same, which lets the test below repeat light and see
    // that the controller does not react.
    void set(std::optional<ColorScheme> value) {
        scheme = value;
        Q_EMIT changed();
    }
    std::optional<ColorScheme> scheme;
};

class AppearanceControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The palette belongs to the whole application, so it is kept here and put back in
        // TearDown; otherwise a dark palette would leak into later tests.
        saved = QApplication::palette();
        QSettings().remove(appearancePreferenceKey);
    }
    void TearDown() override {
        QSettings().remove(appearancePreferenceKey);
        QApplication::setPalette(saved);
    }
    static QColor window() { return QApplication::palette().color(QPalette::Window); }

    QPalette saved;
};

TEST_F(AppearanceControllerTest, AppliesThePreferenceAppWideAndFollowsTheDesktopOnSystem) {
    // The desktop gave a dark palette before any override.
    QApplication::setPalette(schemePalette(dark));
    FakeDesktopColorScheme desktop;
    AppearanceSettings& settings = AppearanceSettings::instance();
    // Must be built after the dark palette is set, since the palette it finds now is its last
    // resort whenever the desktop states nothing.
    AppearanceController controller(desktop, settings);
    QSignalSpy changes(&controller, &AppearanceController::schemeChanged);
    EXPECT_EQ(controller.scheme(), dark);  // "system", no answer from the desktop: its palette
    EXPECT_EQ(window(), DesignTokens::dark().canvas.qcolor());

    desktop.set(light);
    EXPECT_EQ(controller.scheme(), light);
    EXPECT_EQ(window(), DesignTokens::light().canvas.qcolor());

    settings.store("dark");
    EXPECT_EQ(controller.scheme(), dark);
    desktop.set(light);  // the stored choice stands
    EXPECT_EQ(controller.scheme(), dark);

    settings.store("system");
    EXPECT_EQ(controller.scheme(), light);
    desktop.set(std::nullopt);  // back to the palette the desktop gave, not the one applied since
    EXPECT_EQ(controller.scheme(), dark);
    // Counted are light from the desktop, dark from the store, light on returning to "system" and
    // dark from the first palette. The repeated light under a stored dark adds nothing, and the
    // scheme chosen at construction came before the spy.
    EXPECT_EQ(changes.count(), 4);
}

}  // namespace
}  // namespace vantrel::app
