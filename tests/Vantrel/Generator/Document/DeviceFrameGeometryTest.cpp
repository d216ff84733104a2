// Where the pieces of the drawn devices lie, with their minimums and the cases that would go negative.
#include <gtest/gtest.h>

#include "Vantrel/Generator/Document/DeviceFrameGeometry.hpp"

namespace vantrel::app {
namespace {

// Compares computed positions of the drawn devices with fixed numbers, within 1e-9 because they
// come from scaling in floating point. The phone is checked by a table that runs through one
// parameterised test; the tablet and the window have a test each, with a normal size followed by
// sizes small enough to reach the minimums. This helper compares a rectangle side by side and
// names the case in the message.
void expectRect(const QRectF& actual, const QRectF& expected, const char* what) {
    EXPECT_NEAR(actual.x(), expected.x(), 1e-9) << what;
    EXPECT_NEAR(actual.y(), expected.y(), 1e-9) << what;
    EXPECT_NEAR(actual.width(), expected.width(), 1e-9) << what;
    EXPECT_NEAR(actual.height(), expected.height(), 1e-9) << what;
}

struct PhoneCase {
    const char* name;
    QSizeF box;
    double radius, bezel, screenRadius;
    QRectF screen, island;
};

class PhoneGeometryCases : public ::testing::TestWithParam<PhoneCase> {};

TEST_P(PhoneGeometryCases, PlacesScreenAndIsland) {
    const auto& c = GetParam();
    const PhoneGeometry geometry = phoneGeometry(c.box, true);
    EXPECT_NEAR(geometry.bodyRadius, c.radius, 1e-9) << c.name;
    EXPECT_NEAR(geometry.bezel, c.bezel, 1e-9) << c.name;
    EXPECT_NEAR(geometry.screenRadius, c.screenRadius, 1e-9) << c.name;
    expectRect(geometry.screen, c.screen, c.name);
    // The island is optional and was asked for with true above; it must be there before the next
    // line reads it.
    ASSERT_TRUE(geometry.island);
    expectRect(*geometry.island, c.island, c.name);
}

// For 880 wide the numbers fit a bezel of 880 × 0.025 = 22, and the screen is the box less two
// bezels, 880 - 44 = 836. At 600 the same share would be 15, so the minimum of 18 applies. At 100
// the screen radius would be 13 - 18 = -5 and becomes 0, and at 30 the screen width 30 - 36
// becomes 0 too.
INSTANTIATE_TEST_SUITE_P(
    Table, PhoneGeometryCases,
    ::testing::Values(
        PhoneCase{"880 x 1910", {880, 1910}, 114.4, 22, 92.4, {22, 22, 836, 1866}, {308, 30, 264, 66}},
        PhoneCase{
            "narrow keeps the bezel of 18", {600, 1300}, 78, 18, 60, {18, 18, 564, 1264}, {210, 30, 180, 45}},
        PhoneCase{
            "below 138 the screen radius is 0", {100, 200}, 13, 18, 0, {18, 18, 64, 164}, {35, 30, 30, 7.5}},
        PhoneCase{"narrower than both bezels has no screen",
                  {30, 60},
                  3.9,
                  18,
                  0,
                  {18, 18, 0, 24},
                  {10.5, 30, 9, 2.25}}));

TEST(DeviceFrameGeometryTest, IPadCameraAndMinimums) {
    const IPadGeometry wide = iPadGeometry({1200, 1600}, true);
    EXPECT_NEAR(wide.bodyRadius, 66, 1e-9);
    EXPECT_NEAR(wide.bezel, 42, 1e-9);
    // Fits the body radius less 0.6 of the bezel: 66 - 25.2 = 40.8, and for the small tablet below
    // 28 - 16.8 = 11.2.
    EXPECT_NEAR(wide.screenRadius, 40.8, 1e-9);
    ASSERT_TRUE(wide.camera);
    EXPECT_NEAR(wide.camera->width(), 9.24, 1e-9);
    // Half of the bezel of 42, so the camera sits in the middle of the frame's upper edge.
    EXPECT_NEAR(wide.camera->center().y(), 21, 1e-9);
    EXPECT_NEAR(wide.camera->center().x(), 600, 1e-9);

    const IPadGeometry small = iPadGeometry({500, 700}, true);
    EXPECT_NEAR(small.bezel, 28, 1e-9);
    // The share used above, 9.24 / 42 = 0.22, would give 28 × 0.22 = 6.16, so the minimum of 8
    // applies.
    EXPECT_NEAR(small.camera->width(), 8, 1e-9);
    EXPECT_NEAR(small.bodyRadius, 28, 1e-9);
    EXPECT_NEAR(small.screenRadius, 11.2, 1e-9);
    EXPECT_FALSE(iPadGeometry({500, 700}, false).camera);
}

TEST(DeviceFrameGeometryTest, MacWindowBarButtonsAndContent) {
    const MacWindowGeometry window = macWindowGeometry({2000, 1250});
    EXPECT_NEAR(window.cornerRadius, 36, 1e-9);
    EXPECT_NEAR(window.titleBarHeight, 72.5, 1e-9);
    EXPECT_NEAR(window.buttonDiameter, 23.2, 1e-9);
    EXPECT_NEAR(window.buttons[0].left(), 30.45, 1e-9);
    // The gap between two buttons is 0.6 of their diameter: 23.2 × 0.6 = 13.92.
    EXPECT_NEAR(window.buttons[1].left() - window.buttons[0].right(), 13.92, 1e-9);
    EXPECT_NEAR(window.buttons[2].left() - window.buttons[1].right(), 13.92, 1e-9);
    EXPECT_NEAR(window.buttons[0].center().y(), 36.25, 1e-9);
    // The content starts where the bar ends and takes the rest: 1250 - 72.5 = 1177.5.
    expectRect(window.content, {0, 72.5, 2000, 1177.5}, "content");

    const MacWindowGeometry low = macWindowGeometry({1200, 900});
    EXPECT_NEAR(low.titleBarHeight, 56, 1e-9);
    EXPECT_NEAR(low.cornerRadius, 24, 1e-9);

    // The box is 40 high but the bar keeps its minimum of 56, so no height is left for the
    // content, which must count as empty.
    const MacWindowGeometry lowerThanItsBar = macWindowGeometry({800, 40});
    expectRect(lowerThanItsBar.titleBar, {0, 0, 800, 56}, "bar, cut at the box when drawn");
    EXPECT_TRUE(lowerThanItsBar.content.isEmpty());
}

}  // namespace
}  // namespace vantrel::app
