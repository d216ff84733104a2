#include <optional>

#include <gtest/gtest.h>

#include <QApplication>
#include <QSettings>
#include <QSignalSpy>

#include "Vantrel/Appearance/AppearancePreference.hpp"
#include "Vantrel/Appearance/AppearanceSettings.hpp"
#include "Vantrel/Appearance/Views/AppearanceController.hpp"
#include "Vantrel/Design/DesignTokens.hpp"
#include "Vantrel/Foundation/DesktopColorScheme.hpp"

namespace vantrel::app {
namespace {

constexpr auto light = ColorScheme::light;
constexpr auto dark = ColorScheme::dark;

// The desktop states its scheme in the logic's word.
class FakeDesktopColorScheme final : public DesktopColorScheme {
public:
    std::optional<LightOrDark> current() const override { return scheme; }
    void set(std::optional<LightOrDark> value) {
        scheme = value;
        Q_EMIT changed();
    }
    std::optional<LightOrDark> scheme;
};

class AppearanceControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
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
    AppearanceController controller(desktop, settings);
    QSignalSpy changes(&controller, &AppearanceController::schemeChanged);
    EXPECT_EQ(controller.scheme(), dark);  // "system", no answer from the desktop: its palette
    EXPECT_EQ(window(), DesignTokens::dark().canvas.qcolor());

    desktop.set(LightOrDark::light);
    EXPECT_EQ(controller.scheme(), light);
    EXPECT_EQ(window(), DesignTokens::light().canvas.qcolor());

    settings.store("dark");
    EXPECT_EQ(controller.scheme(), dark);
    desktop.set(LightOrDark::light);  // the stored choice stands
    EXPECT_EQ(controller.scheme(), dark);

    settings.store("system");
    EXPECT_EQ(controller.scheme(), light);
    desktop.set(std::nullopt);  // back to the palette the desktop gave, not the one applied since
    EXPECT_EQ(controller.scheme(), dark);
    EXPECT_EQ(changes.count(), 4);
}

}  // namespace
}  // namespace vantrel::app
