// The preview's copies of a picture: only the pixels that show are scaled, whatever the zoom, and the
// copy shows what a scaling of the whole picture shows there.
#include "Vantrel/Canvas/ScaledImages.hpp"

#include <gtest/gtest.h>

#include <QPainter>
#include <QTransform>

#include "tests/Vantrel/Canvas/CanvasTesting.hpp"

namespace vantrel::app {
namespace {

struct SourceCase {
    const char* name;
    QSize picture;
    QSize whole;
    QRect part;
    QRect expected;
    friend void PrintTo(const SourceCase& c, std::ostream* out) { *out << c.name; }
};

class ScaledImagesSourceTest : public ::testing::TestWithParam<SourceCase> {};

TEST_P(ScaledImagesSourceTest, ACopyScalesOnlyThePicturesPixelsThatShow) {
    const auto& c = GetParam();
    const QRect source = ScaledImages::sourcePixels(c.picture, c.whole, c.part);
    EXPECT_EQ(source, c.expected);
    EXPECT_TRUE(QRect(QPoint(0, 0), c.picture).contains(source));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ScaledImagesSourceTest,
    ::testing::Values(
        // a 100 × 100 part of a 16384² scale (1 GiB whole) costs 6 × 6 source pixels
        SourceCase{
            "SmallPartOfAHugeScale", {1024, 1024}, {16384, 16384}, {8000, 8000, 100, 100}, {500, 500, 6, 6}},
        SourceCase{"WholeDownscale", {800, 400}, {200, 100}, {0, 0, 200, 100}, {0, 0, 800, 400}},
        SourceCase{"PartOfADownscale", {800, 400}, {200, 100}, {50, 25, 100, 50}, {200, 100, 400, 200}},
        // a part thinner than a source pixel still takes one
        SourceCase{"ThinnerThanAPixel", {10, 10}, {16000, 16000}, {3, 0, 1, 1}, {0, 0, 1, 1}},
        // an edge rounded past the picture stays inside it
        SourceCase{"LastColumn", {100, 100}, {301, 301}, {300, 0, 1, 301}, {99, 0, 1, 100}}),
    [](const auto& info) { return std::string(info.param.name); });

// A picture of 8 × 8 cells of distinct colours, 80 pixels each.
QImage cells() {
    QImage picture(640, 640, QImage::Format_RGB32);
    for (int y = 0; y < 640; ++y)
        for (int x = 0; x < 640; ++x)
            picture.setPixel(x, y, qRgb(30 * (x / 80), 30 * (y / 80), 128));
    return picture;
}

struct DrawCase {
    const char* name;
    QTransform transform;  // the painter's
    QRectF target;         // where the whole picture lies, in painter units
    QRectF shown;          // the part that shows
    friend void PrintTo(const DrawCase& c, std::ostream* out) { *out << c.name; }
};

class ScaledImagesDrawTest : public ::testing::TestWithParam<DrawCase> {};

TEST_P(ScaledImagesDrawTest, ACopyShowsEachCellWhereTheWholeScalingPutsIt) {
    const auto& c = GetParam();
    const QImage picture = cells();
    QImage device(500, 400, QImage::Format_ARGB32_Premultiplied);
    device.fill(Qt::white);
    ScaledImages copies;
    {
        QPainter painter(&device);
        painter.setTransform(c.transform);
        copies.drawInto(painter, picture, c.target, c.shown, 0);
    }
    ASSERT_EQ(copies.copiesMade(), 1) << "drawn from a copy";
    const QRectF part = c.transform.mapRect(c.shown);
    const QRectF inside = part.adjusted(4, 4, -4, -4);
    int checked = 0;
    for (int i = 0; i < 8; ++i) {
        for (int j = 0; j < 8; ++j) {
            const QPointF centre = c.transform.map(c.target.topLeft() + QPointF(80 * i + 40, 80 * j + 40));
            if (!inside.contains(centre))
                continue;
            ++checked;
            EXPECT_LE(testing::channelDistance(device.pixel(centre.toPoint()), qRgb(30 * i, 30 * j, 128)), 8)
                << "cell " << i << "," << j;
        }
    }
    EXPECT_GE(checked, 2);
    const QPoint outside = (part.topLeft() - QPointF(3, 3)).toPoint();
    EXPECT_EQ(device.pixel(outside), qRgb(255, 255, 255)) << "nothing beyond the part";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ScaledImagesDrawTest,
    ::testing::Values(
        DrawCase{"Downscale", QTransform::fromScale(0.5, 0.5), {0, 0, 640, 640}, {200, 120, 300, 260}},
        // the part lies 750 device pixels into a 1920² scale
        DrawCase{"Upscale", QTransform(3, 0, 0, 3, -700, -500), {0, 0, 640, 640}, {250, 170, 120, 90}},
        DrawCase{"MovedAndStretched",
                 QTransform(0.75, 0, 0, 1.5, 10, -300),
                 {37, 53, 640, 640},
                 {100, 260, 400, 200}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vantrel::app
