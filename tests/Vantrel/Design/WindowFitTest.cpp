// Where a top-level window opens: all of it, title bar included, on the screen's free area.
#include <gtest/gtest.h>

#include "Vantrel/Design/WindowFit.hpp"

namespace vantrel::app {
namespace {

struct FitCase {
    const char* name;
    QSize size;
    QSize minimum;
    QRect available;
    QRect expected;
};

class WindowFitTest : public ::testing::TestWithParam<FitCase> {};

TEST_P(WindowFitTest, BoundsTheSizeToTheFreeAreaAndCentresIt) {
    EXPECT_EQ(fittedWindowGeometry(GetParam().size, GetParam().minimum, GetParam().available),
              GetParam().expected)
        << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WindowFitTest,
    ::testing::Values(
        FitCase{"room to spare", {680, 720}, {600, 480}, {0, 0, 1600, 1000}, {460, 160, 680, 720}},
        // A 900-pixel screen with a 27-pixel top bar: the title bar still fits above.
        FitCase{"a 900-pixel screen", {680, 720}, {600, 480}, {0, 27, 1440, 873}, {380, 123, 680, 720}},
        FitCase{"a laptop", {680, 720}, {600, 480}, {0, 0, 1366, 728}, {343, 40, 680, 688}},
        // Never below the minimum, though then it cannot fit.
        FitCase{"smaller than the minimum", {680, 720}, {600, 480}, {0, 0, 500, 400}, {0, 40, 600, 480}},
        FitCase{"a second screen", {680, 720}, {600, 480}, {1600, 0, 1920, 1080}, {2220, 200, 680, 720}}));

}  // namespace
}  // namespace vantrel::app
