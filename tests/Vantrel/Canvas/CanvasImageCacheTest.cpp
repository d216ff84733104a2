// The image cache: one decode per path and modification time, a rewrite decoded again, a deleted file
// giving nothing while its entry stays, pictures turned into sRGB, photos too large to decode whole,
// the preview's copies of a dozen photos, one lookup per drawing, and decoding in the background.
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <mutex>
#include <thread>
#include <vector>

#include <sys/stat.h>

#include <QBuffer>
#include <QColorSpace>
#include <QTemporaryDir>
#include <QTest>

#include "Core/Foundation/Gzip.hpp"
#include "Vantrel/Canvas/CanvasImageCache.hpp"
#include "Vantrel/Canvas/CanvasRenderer.hpp"
#include "tests/Vantrel/Canvas/CanvasTesting.hpp"
#include "tests/support/ManualClock.hpp"

namespace vantrel::app {
namespace {

namespace fs = std::filesystem;

class CanvasImageCacheTest : public ::testing::Test {
protected:
    QTemporaryDir folder;
    fs::path file = fs::path(folder.path().toStdString()) / "picture.png";
    CanvasImageCache cache;

    void write(QRgb colour, fs::file_time_type modifiedAt) {
        QImage image(40, 20, QImage::Format_RGB32);
        image.fill(colour);
        ASSERT_TRUE(image.save(QString::fromStdString(file.string()), "png"));
        fs::last_write_time(file, modifiedAt);
    }
};

TEST_F(CanvasImageCacheTest, DecodesOncePerPathAndTimeAndAgainAfterARewrite) {
    const auto first = fs::file_time_type::clock::now() - std::chrono::hours(1);
    write(qRgb(255, 0, 0), first);
    const auto once = cache.image(file);
    ASSERT_TRUE(once);
    const auto twice = cache.image(fs::path(file.string()));
    ASSERT_TRUE(twice);
    EXPECT_EQ(twice->cacheKey(), once->cacheKey()) << "the same image, not decoded again";

    write(qRgb(0, 0, 255), first + std::chrono::seconds(5));
    const auto rewritten = cache.image(file);
    ASSERT_TRUE(rewritten);
    EXPECT_NE(rewritten->cacheKey(), once->cacheKey());
    EXPECT_EQ(rewritten->pixel(0, 0), qRgb(0, 0, 255));
}

TEST_F(CanvasImageCacheTest, ADeletedFileGivesNothingAndKeepsItsOldEntry) {
    const auto modifiedAt = fs::file_time_type::clock::now() - std::chrono::hours(1);
    write(qRgb(255, 0, 0), modifiedAt);
    ASSERT_TRUE(cache.image(file));
    fs::remove(file);
    EXPECT_FALSE(cache.image(file).has_value());
    // Back with another picture but the old time: the kept entry answers.
    write(qRgb(0, 255, 0), modifiedAt);
    EXPECT_EQ(cache.image(file)->pixel(0, 0), qRgb(255, 0, 0));
}

TEST_F(CanvasImageCacheTest, ADisplayP3PictureIsConvertedToSRGB) {
    QImage image(10, 10, QImage::Format_RGB32);
    image.fill(qRgb(200, 100, 50));
    image.setColorSpace(QColorSpace::DisplayP3);
    ASSERT_TRUE(image.save(QString::fromStdString(file.string()), "png"));
    const auto decoded = cache.image(file);
    ASSERT_TRUE(decoded);
    const QRgb pixel = decoded->pixel(5, 5);
    EXPECT_LE(testing::channelDistance(pixel, qRgb(215, 93, 31)), 2)
        << qRed(pixel) << " " << qGreen(pixel) << " " << qBlue(pixel);
}

TEST_F(CanvasImageCacheTest, AFortyEightMegapixelPhotoIsDecodedScaledAndDrawn) {
    const fs::path photo = fs::path(folder.path().toStdString()) / "photo.jpg";
    {
        QImage large(8000, 6000, QImage::Format_RGB888);
        large.fill(qRgb(20, 160, 90));
        ASSERT_TRUE(large.save(QString::fromStdString(photo.string()), "jpg", 60));
    }
    const auto decoded = cache.image(photo);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->size(), QSize(4096, 3072));
    const QImage drawn = CanvasRenderer::render(
        testing::canvasOf(CanvasKind::macOSWindow, ImageBackground{photo}), 0.1, std::nullopt, cache);
    EXPECT_LE(testing::channelDistance(drawn.pixel(100, 80), qRgb(20, 160, 90)), 4);
}

// A bounded decode scaled a thin picture's short side to nothing, and the reader failed on it: the
// preview showed a placeholder, and past the export's bound the export drew grey where it should be.
TEST_F(CanvasImageCacheTest, ThinPicturesDecodeAtEveryBoundAndExportWhole) {
    struct Thin {
        int width;
        int height;
    };
    const QRgb colour = qRgb(20, 160, 90);
    for (const auto& [width, height] : {Thin{1, 2000}, Thin{2, 4000}, Thin{1, 5000}}) {
        SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
        const fs::path strip = fs::path(folder.path().toStdString()) /
                               ("strip-" + std::to_string(width) + "x" + std::to_string(height) + ".png");
        QImage picture(width, height, QImage::Format_RGB32);
        picture.fill(colour);
        ASSERT_TRUE(picture.save(QString::fromStdString(strip.string()), "png"));
        for (const int side : {CanvasImageCache::previewLongSide, ImageDecoder::maxLongSide}) {
            const QImage decoded = ImageDecoder::decode(strip, side);
            ASSERT_FALSE(decoded.isNull()) << "at " << side;
            EXPECT_EQ(decoded.height(), std::min(height, side));
            EXPECT_GE(decoded.width(), 1);
        }
        const QImage exported = CanvasRenderer::render(
            testing::canvasOf(CanvasKind::iPhone69, ImageBackground{strip}), 0.25, std::nullopt, cache);
        EXPECT_EQ(exported.pixel(160, 350), colour) << "the strip covers the canvas, opaque";
    }
}

// A dozen phone photos on one slide: at full size they overflow the cache, so each paint of the preview
// decoded them all again. Three paints at the preview's scale decode each once.
TEST_F(CanvasImageCacheTest, TwelvePhonePhotosPaintedThreeTimesAreDecodedOnceEach) {
    const fs::path first = fs::path(folder.path().toStdString()) / "photo-1.jpg";
    {
        QImage photo(4032, 3024, QImage::Format_RGB888);
        photo.fill(qRgb(200, 120, 40));
        ASSERT_TRUE(photo.save(QString::fromStdString(first.string()), "jpg", 60));
    }
    std::vector<CanvasLayer> layers;
    for (int i = 1; i <= 12; ++i) {
        const fs::path photo = first.parent_path() / ("photo-" + std::to_string(i) + ".jpg");
        if (i > 1)
            fs::copy_file(first, photo);
        layers.push_back(testing::layerOf(ImageSpec{photo, ImageContentMode::fill, 0},
                                          {(i - 1) % 3 * 430.0, (i - 1) / 3 * 699.0, 430, 699}));
    }
    const auto slide = testing::canvasOf(CanvasKind::iPhone69, SolidBackground{"#FFFFFF"}, layers);
    auto& previewCache = CanvasImageCache::preview();
    const int before = previewCache.decodeCount();
    QImage pane(pixelSize(slide.kind) * 0.3, QImage::Format_ARGB32_Premultiplied);
    const auto paint = [&] {
        pane.fill(Qt::transparent);
        QPainter painter(&pane);
        painter.scale(0.3, 0.3);
        CanvasRenderer::paint(painter, slide, std::nullopt, previewCache, CanvasRenderer::Purpose::preview);
    };
    paint();  // asks for the twelve
    ASSERT_TRUE(QTest::qWaitFor([&] { return !previewCache.isDecoding(); }, 60000));
    for (int repaint = 0; repaint < 3; ++repaint)
        paint();
    EXPECT_EQ(previewCache.decodeCount() - before, 12);
    EXPECT_LE(testing::channelDistance(pane.pixel(60, 100), qRgb(200, 120, 40)), 6);
}

// However little the cache keeps, one drawing looks each file up once: a picture shown by three layers
// is decoded once.
TEST_F(CanvasImageCacheTest, OneDrawingDecodesAPictureItShowsThreeTimesOnce) {
    write(qRgb(255, 0, 0), fs::file_time_type::clock::now());
    CanvasImageCache keepsNothing(1);
    const auto slide = testing::canvasOf(
        CanvasKind::iPhone69, ImageBackground{file},
        {testing::layerOf(ImageSpec{file, ImageContentMode::fit, 0}, {0, 0, 400, 200}),
         testing::layerOf(PhoneFrameSpec{file, DeviceFrameColor::black, true, 0}, {100, 400, 880, 1910})});
    CanvasRenderer::render(slide, 0.25, std::nullopt, keepsNothing);
    EXPECT_EQ(keepsNothing.decodeCount(), 1);
    CanvasRenderer::render(slide, 0.25, std::nullopt, keepsNothing);
    EXPECT_EQ(keepsNothing.decodeCount(), 2) << "a cache that keeps nothing decodes for each drawing";
}

// A picture too large to decode within a frame: the preview's kind of cache decodes it on a thread of
// its own, gives nothing meanwhile, and signals once the picture is stored.
TEST_F(CanvasImageCacheTest, AOneThatDecodesInTheBackgroundNeverDecodesOnTheCallersThread) {
    const fs::path large = fs::path(folder.path().toStdString()) / "large.png";
    {
        QImage picture(4000, 4000, QImage::Format_RGB32);
        picture.fill(qRgb(0, 128, 255));
        ASSERT_TRUE(picture.save(QString::fromStdString(large.string()), "png"));
    }
    std::mutex lock;
    std::vector<std::thread::id> decodedOn;
    CanvasImageCache background(CanvasImageCache::previewCapacityBytes, CanvasImageCache::previewLongSide,
                                CanvasImageCache::Decoding::inBackground,
                                [&](const fs::path& file, int longSide) {
                                    {
                                        const std::lock_guard guard(lock);
                                        decodedOn.push_back(std::this_thread::get_id());
                                    }
                                    return ImageDecoder::decode(file, longSide);
                                });
    std::atomic<int> ready{0};
    QObject::connect(
        &background, &CanvasImageCache::imageReady, &background, [&] { ++ready; }, Qt::DirectConnection);

    EXPECT_FALSE(background.image(large)) << "the placeholder meanwhile";
    EXPECT_FALSE(background.image(large));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !background.isDecoding(); }, 60000));
    EXPECT_EQ(ready.load(), 1);
    const auto shown = background.image(large);
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->size(), QSize(1536, 1536));
    EXPECT_EQ(background.decodeCount(), 1) << "asked twice while pending, decoded once";
    ASSERT_EQ(decodedOn.size(), 1u);
    EXPECT_NE(decodedOn.front(), std::this_thread::get_id());

    // A file that does not decode is not tried again until it changes.
    const fs::path broken = fs::path(folder.path().toStdString()) / "broken.png";
    std::ofstream(broken) << "not a picture";
    EXPECT_FALSE(background.image(broken));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !background.isDecoding(); }, 60000));
    EXPECT_FALSE(background.image(broken));
    EXPECT_FALSE(background.isDecoding());
    EXPECT_EQ(background.decodeCount(), 2);
    EXPECT_EQ(ready.load(), 1);
}

// Every file that failed to decode was remembered for as long as the process lived. The cache keeps the
// last few hundred; an older one is tried again.
TEST_F(CanvasImageCacheTest, ItRemembersOnlyTheLatestFilesThatFailedToDecode) {
    CanvasImageCache background(CanvasImageCache::previewCapacityBytes, CanvasImageCache::previewLongSide,
                                CanvasImageCache::Decoding::inBackground,
                                [](const fs::path&, int) { return QImage(); });
    const auto broken = [&](qsizetype index) {
        return fs::path(folder.path().toStdString()) / ("broken-" + std::to_string(index) + ".png");
    };
    const auto settle = [&] {
        while (background.isDecoding())
            std::this_thread::yield();
    };
    const qsizetype files = CanvasImageCache::maxFailedFiles + 1;
    for (qsizetype index = 0; index < files; ++index) {  // one at a time, so they fail in this order
        EXPECT_FALSE(background.image(broken(index)));
        settle();
    }
    EXPECT_EQ(background.decodeCount(), files);
    EXPECT_FALSE(background.image(broken(files - 1)));
    EXPECT_FALSE(background.image(broken(1)));
    settle();
    EXPECT_EQ(background.decodeCount(), files) << "the latest failures are not tried again";
    EXPECT_FALSE(background.image(broken(0)));
    settle();
    EXPECT_EQ(background.decodeCount(), files + 1) << "the oldest was forgotten and tried again";
}

// A picture that could not be read stayed a placeholder for as long as the process lived: making it
// readable (a change of mode) leaves its modification time alone. A change of its status, or a short
// while, has it tried again; nothing else does.
TEST_F(CanvasImageCacheTest, AFailedPictureIsTriedAgainOnceItsStatusChangesOrAfterAWhile) {
    write(qRgb(255, 0, 0), fs::file_time_type::clock::now() - std::chrono::hours(1));
    for (const auto decoding :
         {CanvasImageCache::Decoding::whenAsked, CanvasImageCache::Decoding::inBackground}) {
        SCOPED_TRACE(decoding == CanvasImageCache::Decoding::whenAsked ? "when asked" : "in the background");
        std::atomic<bool> readable{false};
        auto clock = std::make_shared<vantrel::testing::ManualClock>();
        CanvasImageCache images(
            CanvasImageCache::previewCapacityBytes, CanvasImageCache::previewLongSide, decoding,
            [&](const fs::path& picture, int longSide) {
                return readable ? ImageDecoder::decode(picture, longSide) : QImage();
            },
            clock);
        const auto look = [&] {
            auto found = images.image(file);
            if (!QTest::qWaitFor([&] { return !images.isDecoding(); }, 60000))
                ADD_FAILURE() << "still decoding";
            return found ? found : images.image(file);
        };
        EXPECT_FALSE(look());
        readable = true;
        EXPECT_FALSE(look()) << "remembered while nothing changed";
        EXPECT_EQ(images.decodeCount(), 1);

        fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
        EXPECT_TRUE(look()) << "its mode changed";
        EXPECT_EQ(images.decodeCount(), 2);

        fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
        readable = false;
        CanvasImageCache later(
            CanvasImageCache::previewCapacityBytes, CanvasImageCache::previewLongSide, decoding,
            [&](const fs::path& picture, int longSide) {
                return readable ? ImageDecoder::decode(picture, longSide) : QImage();
            },
            clock);
        EXPECT_FALSE(later.image(file));
        EXPECT_TRUE(QTest::qWaitFor([&] { return !later.isDecoding(); }, 60000));
        readable = true;
        clock->advance(CanvasImageCache::retryFailedAfter - std::chrono::seconds(1));
        EXPECT_FALSE(later.image(file));
        clock->advance(std::chrono::seconds(1));
        auto retried = later.image(file);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !later.isDecoding(); }, 60000));
        EXPECT_TRUE(retried || later.image(file)) << "tried again after a while";
        EXPECT_EQ(later.decodeCount(), 2);
    }
}

// A reader opened on a pipe waits for a writer that never comes.
TEST_F(CanvasImageCacheTest, APipeNamedLikeAPictureIsNeverOpened) {
    const fs::path pipe = fs::path(folder.path().toStdString()) / "pipe.png";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    EXPECT_FALSE(ImageDecoder::size(pipe));
    EXPECT_TRUE(ImageDecoder::decode(pipe).isNull());
    EXPECT_FALSE(cache.image(pipe));
}

// Qt's SVG reader opens every file an <image> names: a pipe or the standard input would hold the
// reader for good. A drawing is read from its own bytes; a data: picture is the only one it shows.
TEST_F(CanvasImageCacheTest, ADrawingNeverOpensAFileItsImagesName) {
    const fs::path dir(folder.path().toStdString());
    const fs::path pipe = dir / "pipe.png";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    QImage blue(8, 8, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    ASSERT_TRUE(blue.save(QString::fromStdString((dir / "blue.png").string()), "png"));
    QImage green(8, 8, QImage::Format_RGB32);
    green.fill(Qt::green);
    QByteArray greenPNG;
    QBuffer greenBuffer(&greenPNG);
    greenBuffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(green.save(&greenBuffer, "png"));
    const std::string data = "data:image/png;base64," + greenPNG.toBase64().toStdString();
    // Red on the left; on the right a data: picture (green); three outside names over the whole.
    const std::string svg =
        "<?xml version=\"1.0\"?><!DOCTYPE svg [<!ENTITY outside SYSTEM \"" + pipe.string() +
        "\">]><svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
        "width=\"40\" height=\"20\"><rect width=\"20\" height=\"20\" fill=\"#ff0000\"/>"
        "<image x=\"20\" width=\"20\" height=\"20\" xlink:href=\"" +
        data +
        "\"/>"
        "<image width=\"40\" height=\"20\" xlink:href=\"" +
        pipe.string() +
        "\"/>"
        "<g><image width=\"40\" height=\"20\" href=\"/dev/stdin\"/></g>"
        "<image width=\"40\" height=\"20\" xlink:href=\"blue.png\"/></svg>";
    struct Case {
        std::string name;
        std::string bytes;
    };
    for (const auto& c : {Case{"drawing.svg", svg}, Case{"packed.svgz", gzipCompress(svg)},
                          Case{"named-like-a-photo.png", svg}}) {
        SCOPED_TRACE(c.name);
        const fs::path drawing = dir / c.name;
        std::ofstream(drawing, std::ios::binary) << c.bytes;
        EXPECT_EQ(ImageDecoder::size(drawing), QSize(40, 20));
        const QImage decoded = ImageDecoder::decode(drawing);
        ASSERT_FALSE(decoded.isNull());
        const double across = decoded.width() / 40.0;
        EXPECT_EQ(decoded.pixelColor(static_cast<int>(5 * across), decoded.height() / 2), QColor(Qt::red));
        EXPECT_EQ(decoded.pixelColor(static_cast<int>(35 * across), decoded.height() / 2), QColor(Qt::green));
    }
}

}  // namespace
}  // namespace vantrel::app
