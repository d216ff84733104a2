/*
 * Drives the light and dark switch button and checks what it shows and stores. Tests draw the
 * widget under a chosen scheme, which decides the symbol and tooltip it offers, then click it and
 * read the stored preference back. The widget, the settings singleton and QSettings share one
 * persistent key, so the fixture clears it around its tests.
 */
#include <gtest/gtest.h>

#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include "Vantrel/Appearance/AppearancePreference.hpp"
#include "Vantrel/Appearance/AppearanceSettings.hpp"
#include "Vantrel/Appearance/Views/AppearanceMenu.hpp"
#include "tests/Vantrel/Support.hpp"

namespace vantrel::app {
namespace {

class AppearanceMenuTest : public ::testing::Test {
protected:
    // Clearing before as well as after keeps a value left by an interrupted run from deciding the
    // first test.
    void SetUp() override { QSettings().remove(appearancePreferenceKey); }
    void TearDown() override { QSettings().remove(appearancePreferenceKey); }
};

TEST_F(AppearanceMenuTest, NeverWrittenReadsAsSystem) {
    EXPECT_EQ(AppearanceSettings::instance().rawValue(), "system");
}

TEST_F(AppearanceMenuTest, SystemWhileDarkShowsTheSunAndStoresLight) {
    AppearanceMenu menu;
    testing::render(menu, ColorScheme::dark);
    EXPECT_EQ(menu.symbol(), "sun.max.fill");
    EXPECT_EQ(menu.toolTip().toStdString(),
              "Switch to Light mode (Settings \u2192 Appearance \u2192 System to follow the desktop)");
    EXPECT_EQ(menu.sizeHint(), QSize(22, 22));
    // Attached just before the click, so the count of one covers the click alone.
    QSignalSpy changes(&AppearanceSettings::instance(), &AppearanceSettings::changed);
    QTest::mouseClick(&menu, Qt::LeftButton);
    EXPECT_EQ(QSettings().value(appearancePreferenceKey).toString(), "light");
    ASSERT_EQ(changes.count(), 1);
    EXPECT_EQ(changes.at(0).at(0).toString(), "light");
}

TEST_F(AppearanceMenuTest, FlipsRelativeToTheSchemeOnScreenAndNeverStoresSystem) {
    AppearanceSettings::instance().store("light");
    AppearanceMenu menu;
    testing::render(menu, ColorScheme::light);
    EXPECT_EQ(menu.symbol(), "moon.fill");
    EXPECT_TRUE(menu.toolTip().startsWith("Switch to Dark mode"));
    QTest::mouseClick(&menu, Qt::LeftButton);
    EXPECT_EQ(AppearanceSettings::instance().rawValue(), "dark");
    // The shell repaints the window dark; the next click goes back to light.
    testing::render(menu, ColorScheme::dark);
    EXPECT_EQ(menu.symbol(), "sun.max.fill");
    QTest::mouseClick(&menu, Qt::LeftButton);
    EXPECT_EQ(AppearanceSettings::instance().rawValue(), "light");
}

TEST_F(AppearanceMenuTest, UnknownStoredValueStillFlipsByTheScreen) {
    // No preference is called "sepia", so the flip can only come from the scheme on screen: dark
    // gives light.
    AppearanceSettings::instance().store("sepia");
    AppearanceMenu menu;
    testing::render(menu, ColorScheme::dark);
    QTest::mouseClick(&menu, Qt::LeftButton);
    EXPECT_EQ(AppearanceSettings::instance().rawValue(), "light");
}

TEST_F(AppearanceMenuTest, IsNamedByItsTooltip) {
    AppearanceMenu menu;
    testing::render(menu, ColorScheme::light);
    EXPECT_EQ(menu.accessibleName(), menu.toolTip());
    EXPECT_FALSE(menu.accessibleName().isEmpty());
}

TEST(AppearanceMenuDrawTest, SymbolIsDrawnInTheDimTextColour) {
    AppearanceMenu menu;
    const QImage image = testing::render(menu, ColorScheme::light);
    int dim = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // The tolerance of 24 lets in pixels slightly off the exact colour, and the test asks
            // for more than 10 of them instead of a fixed count, since smoothed edges vary between
            // platforms.
            dim += testing::near(image.pixelColor(x, y), DesignTokens::light().textDim.qcolor(), 24) ? 1 : 0;
        }
    }
    EXPECT_GT(dim, 10);
}

// Renders the menu in both schemes beside the design gallery, as appearance-menu-<scheme>.png.
TEST(AppearanceMenuGalleryTest, RendersInBothSchemes) {
    QWidget holder;
    auto* layout = new QVBoxLayout(&holder);
    layout->setContentsMargins(16, 16, 16, 16);
    // Adding it to the layout makes holder its parent, which then deletes it.
    layout->addWidget(new AppearanceMenu);
    testing::saveSchemeRenders(holder, QStringLiteral("appearance-menu"));
}

}  // namespace
}  // namespace vantrel::app
