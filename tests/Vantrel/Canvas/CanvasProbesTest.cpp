// The renderer at full size, probed pixel by pixel where a fault would show: gradient ends, the
// screen's inset, title-bar colours, the island, a layer's opacity, the cut at the canvas edge, the
// shadow, the outline, and the PNG it is written as.
#include <gtest/gtest.h>

#include <algorithm>

#include <QBuffer>
#include <QColorSpace>
#include <QImageReader>
#include <QTemporaryDir>

#include "Vantrel/Canvas/CanvasColors.hpp"
#include "Vantrel/Canvas/CanvasRenderer.hpp"
#include "Vantrel/Canvas/PNGWriter.hpp"
#include "Vantrel/Canvas/QtCanvasRasterizer.hpp"
#include "Vantrel/Canvas/ScaledImages.hpp"
#include "tests/Vantrel/Canvas/CanvasTesting.hpp"

namespace vantrel::app {
namespace {

using testing::canvasOf;
using testing::channelDistance;
using testing::layerOf;

// An opaque white gives the darkness probes a known start: whatever a shadow, a half-faded body or
// a line of ink takes away shows as a drop from 255.
const CanvasBackground kWhite = SolidBackground{"#FFFFFF"};

// The point must lie inside the image, since QImage::pixel has no defined result beyond it. A miss
// prints the actual red, green, blue and alpha and lets the test go on to its other probes.
void expectColour(const QImage& image, QPoint at, QRgb expected, int tolerance, const char* what) {
    const QRgb actual = image.pixel(at);
    EXPECT_LE(channelDistance(actual, expected), tolerance)
        << what << " at " << at.x() << "," << at.y() << ": " << qRed(actual) << " " << qGreen(actual) << " "
        << qBlue(actual) << " " << qAlpha(actual);
}

// The canvas is 1290 by 2796, so 2795 and 1289 are its last row and column. At 90 degrees the
// colour changes from top to bottom, at 0 from left to right. Halfway down, red and blue each
// stand at 127.5, hence 128 with a tolerance of 2.
TEST(CanvasProbesTest, GradientsRunFromTheirTopColourToTheirBottomColourAlongTheAngle) {
    const QRgb red = qRgb(255, 0, 0);
    const QRgb blue = qRgb(0, 0, 255);
    const QImage down =
        CanvasRenderer::render(canvasOf(CanvasKind::iPhone69, GradientBackground{"#FF0000", "#0000FF", 90}));
    expectColour(down, {645, 0}, red, 2, "top edge at 90");
    expectColour(down, {645, 2795}, blue, 2, "bottom edge at 90");
    expectColour(down, {0, 1398}, qRgb(128, 0, 128), 2, "middle at 90");
    const QImage across =
        CanvasRenderer::render(canvasOf(CanvasKind::iPhone69, GradientBackground{"#FF0000", "#0000FF", 0}));
    expectColour(across, {0, 1398}, red, 2, "left edge at 0");
    expectColour(across, {1289, 1398}, blue, 2, "right edge at 0");
}

TEST(CanvasProbesTest, APhonesScreenLiesItsBezelInsideTheBodyAndItsIslandOnTop) {
    const auto phone = [](bool island) {
        return canvasOf(CanvasKind::iPhone69, kWhite,
                        {layerOf(PhoneFrameSpec{std::nullopt, DeviceFrameColor::black, island, 0},
                                 {100, 100, 880, 1910})});
    };
    // The body starts at x 100 and its vertical middle is 100 + 1910 / 2 = 1055, away from the
    // corners and the island.
    const QImage withIsland = CanvasRenderer::render(phone(true));
    const QRgb black = qRgb(0, 0, 0);
    // 11 is half the bezel's 22, so the probe stays clear of the antialiased edges on both sides.
    // The next one, at 40, is 18 past the bezel.
    expectColour(withIsland, {100 + 11, 1055}, black, 12, "bezel, inside the 22 of the body");
    EXPECT_GT(qRed(withIsland.pixel(100 + 40, 1055)), 30) << "the screen's grey begins after the bezel";
    expectColour(withIsland, {100 + 440, 100 + 30 + 33}, black, 2, "island");
    // The same pixel is read with the island turned off. Being the screen's grey here proves that
    // the black above came from the island and not from the bezel.
    EXPECT_GT(qRed(CanvasRenderer::render(phone(false)).pixel(100 + 440, 100 + 30 + 33)), 30) << "no island";
}

TEST(CanvasProbesTest, MacTitleBarsTakeTheLightColourForSilverAndGoldAndTheBodyForTheOthers) {
    struct Case {
        DeviceFrameColor color;
        QRgb bar;
    };
    // Both probes lie 36 below the window's top: one at the middle of its 2000 width, clear of the
    // buttons, the other on the close button, whose colour must stay the same whatever the
    // frame's.
    for (const Case& c :
         {Case{DeviceFrameColor::silver, qRgb(235, 235, 237)},
          Case{DeviceFrameColor::gold, qRgb(235, 235, 237)}, Case{DeviceFrameColor::black, qRgb(0, 0, 0)},
          Case{DeviceFrameColor::deepPurple, qRgb(92, 79, 115)}}) {
        const QImage window = CanvasRenderer::render(
            canvasOf(CanvasKind::macOSWindow, kWhite,
                     {layerOf(PhoneFrameSpec{std::nullopt, c.color, true, 0}, {400, 200, 2000, 1250})}));
        // The temporary std::string lives until the end of the full expression, so the pointer
        // from c_str() stays valid throughout the call.
        expectColour(window, {400 + 1000, 200 + 36}, c.bar, 2, std::string(rawValue(c.color)).c_str());
        expectColour(window, {400 + 42, 200 + 36}, qRgb(255, 94, 92), 3, "the close button");
    }
}

TEST(CanvasProbesTest, ALayersOpacityFadesBodyAndShadowAsOne) {
    // The lambda lets the opacity be set on the finished layer before it goes into the list.
    const QImage faded = CanvasRenderer::render(canvasOf(CanvasKind::iPhone69, kWhite, [] {
        auto layer =
            layerOf(PhoneFrameSpec{std::nullopt, DeviceFrameColor::black, false, 1}, {100, 100, 880, 1910});
        layer.opacity = 0.5;
        return std::vector<CanvasLayer>{layer};
    }()));
    // The body over its own full shadow is plain black at half opacity: grey, not darker.
    expectColour(faded, {100 + 11, 1055}, qRgb(128, 128, 128), 6, "half-faded body");
}

TEST(CanvasProbesTest, AShadowOfOpacityZeroIsInvisibleAndOneDarkensBelowTheBody) {
    const auto phone = [](double shadow) {
        return CanvasRenderer::render(
            canvasOf(CanvasKind::iPhone69, kWhite,
                     {layerOf(PhoneFrameSpec{std::nullopt, DeviceFrameColor::silver, false, shadow},
                              {200, 200, 880, 1910})}));
    };
    // The body ends at y 200 + 1910 = 2110, so this point lies 30 below its bottom edge, at the
    // middle of its width.
    const QPoint belowTheBody(200 + 440, 200 + 1910 + 30);
    // The tolerance is 0 because a shadow of opacity zero must leave the white untouched, not
    // merely nearly white.
    expectColour(phone(0), belowTheBody, qRgb(255, 255, 255), 0, "no shadow");
    EXPECT_LT(qRed(phone(1).pixel(belowTheBody)), 160) << "a full shadow 60 below the body";
}

TEST(CanvasProbesTest, EverythingIsCutAtTheCanvasEdge) {
    // Drawn into a larger image, as a preview inside its pane: nothing may reach past the canvas.
    QImage pane(1290 + 400, 2796 + 400, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels. The alpha probes below mean something only if the
    // margin starts out transparent.
    pane.fill(Qt::transparent);
    {
        QPainter painter(&pane);
        // The shift leaves a margin of 200 around the canvas. The device runs to x 1880 and y 4110
        // in canvas units, well past the edges at 1290 and 2796, so without a cut it would paint
        // into that margin.
        painter.translate(200, 200);
        CanvasRenderer::paint(
            painter, canvasOf(CanvasKind::iPhone69, kWhite,
                              {layerOf(PhoneFrameSpec{std::nullopt, DeviceFrameColor::black, true, 1},
                                       {1000, 2200, 880, 1910})}));
    }
    // This first shows that the device is drawn right up to the edge; otherwise the two
    // transparent probes after it could pass on a device that was missing altogether.
    expectColour(pane, {200 + 1011, 200 + 2700}, qRgb(0, 0, 0), 12, "the device's bezel inside the edge");
    EXPECT_EQ(qAlpha(pane.pixel(200 + 1290 + 2, 200 + 2700)), 0) << "right of the canvas";
    EXPECT_EQ(qAlpha(pane.pixel(200 + 1000, 200 + 2796 + 2)), 0) << "its shadow below the canvas";
}

// "Drop a screenshot" asks the editor's user for a picture; an exported PNG has no one to ask.
TEST(CanvasProbesTest, TheEmptyScreensHintAndSymbolAreDrawnInThePreviewAndNotInAnExport) {
    const auto state = canvasOf(
        CanvasKind::iPhone69, kWhite,
        {layerOf(PhoneFrameSpec{std::nullopt, DeviceFrameColor::black, true, 0}, {100, 100, 880, 1910})});
    const QImage exported = CanvasRenderer::render(state);
    QImage preview(exported.size(), QImage::Format_ARGB32_Premultiplied);
    {
        QPainter painter(&preview);
        CanvasRenderer::paint(painter, state, std::nullopt, CanvasImageCache::shared(),
                              CanvasRenderer::Purpose::preview);
    }
    // The maximum is taken because thin strokes cover few pixels and an average would hide them.
    // Red alone serves as brightness on a grey screen. QRect's bottom() and right() are the last
    // row and column inside it, hence the inclusive loops.
    const auto brightest = [](const QImage& image, const QRect& area) {
        int most = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                most = std::max(most, qRed(image.pixel(x, y)));
        return most;
    };
    // The band under the symbol where the hint's line lies: the screen's plain grey in the export.
    const QRect hintLine(340, 1100, 400, 30);
    // The reference is read from the empty screen well below the hint, so the limits follow
    // whatever grey the screen has instead of a fixed number.
    const int grey = qRed(exported.pixel(540, 1500));
    EXPECT_LE(brightest(exported, hintLine), grey + 1) << "no hint in the export";
    EXPECT_GT(brightest(preview, hintLine), grey + 60) << "the hint in the preview";
    // The export draws the empty screen plain: no symbol where the preview has one.
    const QRect symbol(500, 1015, 80, 80);
    EXPECT_LE(brightest(exported, symbol), grey + 1) << "no symbol in the export";
    EXPECT_GT(brightest(preview, symbol), grey + 60) << "the symbol in the preview";
    EXPECT_EQ(qRed(preview.pixel(540, 1500)), grey) << "the same grey around them";
}

// A picture of four quadrants in their own colours, written as a PNG.
std::filesystem::path quadrants(const QTemporaryDir& folder, const char* name, QRgb a, QRgb b, QRgb c,
                                QRgb d) {
    // The file lives inside the temporary folder and goes with it, so the caller must keep the
    // folder alive until the last render that reads the picture.
    const std::filesystem::path file = folder.filePath(QString::fromUtf8(name)).toStdString();
    QImage picture(800, 400, QImage::Format_RGB32);
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 800; ++x)
            picture.setPixel(x, y, y < 200 ? (x < 400 ? a : b) : (x < 400 ? c : d));
    // EXPECT is used because gtest's ASSERT macros return without a value and so cannot stand in a
    // function that returns a path. PNG is lossless, so the four colours come back exactly.
    EXPECT_TRUE(picture.save(QString::fromStdString(file.string())));
    return file;
}

// The parameter is the device pixel ratio of the simulated screen.
class PreviewAtPixelRatio : public ::testing::TestWithParam<double> {};

// The preview lays pictures from copies made at the device pixels it shows, their corners rounded in
// the copy: on a screen of any pixel ratio, each lies where and as large as an export at that many
// pixels draws it (an image layer filled and fitted, a background image, a device's screen, a faded
// layer), and a repaint makes no new copy.
TEST_P(PreviewAtPixelRatio, LaysEveryPictureWhereAndAsLargeAsTheExport) {
    const double ratio = GetParam();
    QTemporaryDir folder;
    // Each picture has four different quadrants, so one that is shifted, mirrored or wrongly sized
    // puts a different colour under many samples.
    const auto photo = quadrants(folder, "photo.png", qRgb(200, 30, 30), qRgb(30, 30, 200), qRgb(30, 200, 30),
                                 qRgb(230, 230, 30));
    const auto backdrop = quadrants(folder, "backdrop.png", qRgb(90, 20, 120), qRgb(20, 120, 120),
                                    qRgb(160, 90, 20), qRgb(250, 250, 250));
    const auto screen = quadrants(folder, "screen.png", qRgb(250, 120, 0), qRgb(0, 0, 0), qRgb(120, 250, 250),
                                  qRgb(60, 60, 60));
    // The photo is used by three layers with different boxes, this one at half opacity. With the
    // backdrop and the device's screen that makes the five pictures counted below.
    auto faded = layerOf(ImageSpec{photo, ImageContentMode::fill, 0}, {700, 2300, 400, 300});
    faded.opacity = 0.5;
    const auto state = canvasOf(
        CanvasKind::iPhone69, ImageBackground{backdrop},
        {layerOf(ImageSpec{photo, ImageContentMode::fill, 120}, {200, 300, 800, 600}),
         layerOf(ImageSpec{photo, ImageContentMode::fit, 0}, {150, 1000, 800, 400}),
         layerOf(PhoneFrameSpec{screen, DeviceFrameColor::black, false, 0}, {300, 1500, 500, 1080}), faded});
    const double scale = 0.25;
    // The export takes in the ratio directly, while the preview reaches the same size through its
    // own scale and the image's pixel ratio. At ratio 2 both work at 0.5 and are 645 by 1398
    // pixels, so they can be compared pixel by pixel.
    const QImage exported = CanvasRenderer::render(state, scale * ratio);
    const auto preview = [&] {
        QImage drawn(exported.size(), QImage::Format_ARGB32_Premultiplied);
        // This must come before the painter is opened: the painter then multiplies its coordinates
        // by the ratio, and the scale of 0.25 lands on 0.25 * ratio device pixels per canvas unit.
        drawn.setDevicePixelRatio(ratio);
        drawn.fill(Qt::transparent);
        QPainter painter(&drawn);
        painter.scale(scale, scale);
        CanvasRenderer::paint(painter, state, std::nullopt, CanvasImageCache::shared(),
                              CanvasRenderer::Purpose::preview);
        return drawn;
    };
    // The counter belongs to a shared object that outlives this test, so only differences from
    // this starting value are meaningful.
    const int before = ScaledImages::preview().copiesMade();
    const QImage first = preview();
    const int made = ScaledImages::preview().copiesMade() - before;
    EXPECT_GE(made, 5) << "each picture from a copy";
    const QImage again = preview();
    EXPECT_EQ(ScaledImages::preview().copiesMade() - before, made) << "a repaint lays the same copies";
    EXPECT_EQ(again, first);
    // A copy lands on whole device pixels, so an edge may lie a pixel over from the export's; a misplaced
    // picture differs over whole areas.
    const auto nearTheExport = [&](int x, int y) {
        // The sample is compared with the nine export pixels around it and passes if one is within
        // 40.
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (channelDistance(first.pixel(x, y), exported.pixel(x + dx, y + dy)) <= 40)
                    return true;
        return false;
    };
    int sampled = 0;
    int differing = 0;
    // Starting at 2 and stopping 2 short keeps the one-pixel neighbourhood inside the image. At
    // ratio 2 the step of 3 gives 214 * 465 = 99510 samples, of which fewer than 995 may differ.
    for (int y = 2; y < exported.height() - 2; y += 3) {
        for (int x = 2; x < exported.width() - 2; x += 3) {
            ++sampled;
            if (!nearTheExport(x, y))
                ++differing;
        }
    }
    EXPECT_LT(differing, sampled / 100) << differing << " of " << sampled << " samples differ";
}

// Test names may not contain a dot, so the ratio is multiplied by ten: 1.5 becomes Ratio15.
INSTANTIATE_TEST_SUITE_P(Ratios, PreviewAtPixelRatio, ::testing::Values(1.0, 1.5, 2.0),
                         [](const auto& info) { return "Ratio" + std::to_string(int(info.param * 10)); });

TEST(CanvasProbesTest, TheOutlineFollowsTheSelectedVisibleLayerOnly) {
    auto layer = layerOf(ImageSpec{std::nullopt, ImageContentMode::fit, 0}, {300, 300, 400, 200});
    auto state = canvasOf(CanvasKind::iPhone69, kWhite, {layer});
    const QRgb accent = CanvasColors::accent().rgb();
    // At scale 1 canvas units are pixels, so x 300 is the box's left edge and y 400 the middle of
    // its height.
    const QImage selected = CanvasRenderer::render(state, 1, layer.id);
    expectColour(selected, {300, 400}, accent, 2, "on the box's left edge");
    expectColour(selected, {301, 400}, accent, 2, "2 inside");
    EXPECT_GT(channelDistance(CanvasRenderer::render(state).pixel(300, 400), accent), 40) << "no selection";
    // The id still names the layer, but a hidden layer gets no outline: the pixel must be the
    // plain white background.
    state.layers.front().visible = false;
    EXPECT_EQ(CanvasRenderer::render(state, 1, layer.id).pixel(300, 400), qRgb(255, 255, 255)) << "hidden";
    EXPECT_EQ(CanvasRenderer::render(state, 1, QUuid::createUuid()).pixel(300, 400), qRgb(255, 255, 255));
}

TEST(CanvasProbesTest, TextTooLongForItsBoxIsCutWithAnEllipsis) {
    TextSpec spec{"Capture every idea before it fades, then find it again in a second",
                  TextFontFamily::inter,
                  80,
                  TextFontWeight::bold,
                  "#000000",
                  TextAlignmentSpec::leading,
                  0,
                  0};
    const QImage elided = CanvasRenderer::render(
        canvasOf(CanvasKind::iPhone69, kWhite, {layerOf(spec, QRectF(0, 0, 600, 120))}));
    ASSERT_FALSE(elided.isNull());
    // The one line that fits is drawn: dark pixels in the box, none below it.
    bool inked = false;
    // Every second pixel along the middle of the 120 high box is tried until one is dark, since no
    // single point is sure to hit a letter. The probe at y 400 lies far below the box and stays
    // white only if the text does not run on down the canvas.
    for (int x = 0; x < 600 && !inked; x += 2)
        inked = channelDistance(elided.pixel(x, 60), qRgb(255, 255, 255)) > 128;
    EXPECT_TRUE(inked);
    EXPECT_EQ(elided.pixel(300, 400), qRgb(255, 255, 255));
}

TEST(CanvasProbesTest, TheRasterizerWritesAnSRGBPNGOfTheKindsPixelSize) {
    QtCanvasRasterizer rasterizer({});
    const std::string png = rasterizer.renderPNG(canvasOf(CanvasKind::iPadPro11, SolidBackground{"#336699"}));
    // The size is taken from the string, so zero bytes inside the PNG survive the copy. The buffer
    // only points at this array, which must therefore outlive it and the reader.
    QByteArray bytes = QByteArray::fromStdString(png);
    QBuffer buffer(&bytes);
    QImageReader reader(&buffer, "png");
    const QImage decoded = reader.read();
    ASSERT_FALSE(decoded.isNull());
    EXPECT_EQ(decoded.size(), QSize(1668, 2388));
    EXPECT_EQ(decoded.colorSpace(), QColorSpace(QColorSpace::SRgb));
    // A plain colour passes through PNG without loss, so the match is exact, with no tolerance.
    EXPECT_EQ(decoded.pixel(10, 10), qRgb(0x33, 0x66, 0x99));
    // A null image has nothing to encode and must be reported by an exception rather than by an
    // empty result.
    EXPECT_THROW(PNGWriter::encode(QImage()), std::runtime_error);
}

}  // namespace
}  // namespace vantrel::app
