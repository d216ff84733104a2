// The renderer over a design whose sizes follow what a user typed: a device a million units wide is
// drawn and exported at the cost of the canvas, its shadow's mask no larger than the canvas allows.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImageReader>

#include "Vantrel/Canvas/CanvasRenderer.hpp"
#include "Vantrel/Canvas/DropShadow.hpp"
#include "Vantrel/Canvas/QtCanvasRasterizer.hpp"
#include "Vantrel/Generator/Document/DeviceFrameGeometry.hpp"
#include "tests/Vantrel/Canvas/CanvasTesting.hpp"

namespace vantrel::app {
namespace {

using testing::canvasOf;
using testing::layerOf;

constexpr double kHuge = 1'000'000;

// A phone of the canvas's proportions a million wide, centred on the canvas, with its full shadow.
CanvasState hugePhone() {
    const QSize canvas = pixelSize(CanvasKind::iPhone69);
    const double height = kHuge * canvas.height() / canvas.width();
    return canvasOf(
        CanvasKind::iPhone69, SolidBackground{"#FFFFFF"},
        {layerOf(PhoneFrameSpec{std::nullopt, DeviceFrameColor::black, true, 1},
                 {canvas.width() / 2.0 - kHuge / 2, canvas.height() / 2.0 - height / 2, kHuge, height})});
}

TEST(CanvasLimitsTest, AMillionWideDeviceIsDrawnAtThePreviewsScaleAndExported) {
    const auto design = hugePhone();
    for (const double scale : {0.25, 1.0}) {
        SCOPED_TRACE(scale);
        const QImage drawn = CanvasRenderer::render(design, scale);
        ASSERT_EQ(drawn.size(), pixelSize(design.kind) * scale);
        // The screen covers the whole canvas: its grey, never the white background.
        for (const QPoint at : {QPoint(0, 0), drawn.rect().center(), drawn.rect().bottomRight()})
            EXPECT_LT(qRed(drawn.pixel(at)), 200) << at.x() << "," << at.y();
    }
    const std::string png = QtCanvasRasterizer({}).renderPNG(design);
    QByteArray bytes(png.data(), static_cast<qsizetype>(png.size()));
    QBuffer buffer(&bytes);
    EXPECT_EQ(QImageReader(&buffer, "png").size(), pixelSize(design.kind));
}

TEST(CanvasLimitsTest, TheShadowsMaskCoversTheCanvasAndTheBlursReachNotTheBody) {
    const auto design = hugePhone();
    const auto& layer = design.layers.front();
    const QSize canvas = pixelSize(CanvasKind::iPhone69);
    QImage target(canvas, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&target);
    painter.setClipRect(QRect(QPoint(0, 0), canvas));
    painter.translate(layer.x, layer.y);
    const QSize mask = DropShadow::maskSize(painter, QRectF(0, 0, layer.width, layer.height),
                                            DeviceShadow::blurRadius, DeviceShadow::offsetY);
    // A quarter of the canvas's pixels, and the blur's reach of 120 units on each side.
    EXPECT_GT(mask.width(), canvas.width() / 4);
    EXPECT_LE(mask.width(), (canvas.width() + 2 * 130) / 4);
    EXPECT_LE(mask.height(), (canvas.height() + 2 * 130) / 4);

    // A device wholly inside the canvas gets its whole mask, as before.
    painter.resetTransform();
    painter.translate(200, 300);
    EXPECT_EQ(DropShadow::maskSize(painter, QRectF(0, 0, 800, 1600), 80, 60),
              QSize((800 + 240) / 4, (1600 + 240) / 4));
    // One wholly outside it, its shadow included, makes none.
    painter.resetTransform();
    painter.translate(-5000, 300);
    EXPECT_TRUE(DropShadow::maskSize(painter, QRectF(0, 0, 800, 1600), 80, 60).isEmpty());
}

}  // namespace
}  // namespace vantrel::app
