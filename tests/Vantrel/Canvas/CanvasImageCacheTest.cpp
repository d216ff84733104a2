// The image cache: one decode per path and modification time, a rewrite decoded again, a deleted file
// giving nothing while its entry stays, pictures turned into sRGB, and photos too large to decode whole.
#include <gtest/gtest.h>

#include <QColorSpace>
#include <QTemporaryDir>

#include "Vantrel/Canvas/CanvasImageCache.hpp"
#include "Vantrel/Canvas/CanvasRenderer.hpp"
#include "tests/Vantrel/Canvas/CanvasTesting.hpp"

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

}  // namespace
}  // namespace vantrel::app
