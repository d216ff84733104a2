// The icon cache's images as the app icon views see them: downloaded once, decoded off the GUI thread
// at the views' size, shared.
#include "Vantrel/Platform/AppIconImages.hpp"

#include <QBuffer>
#include <QCoreApplication>
#include <QImage>

#include <gtest/gtest.h>

#include "Vantrel/Design/AppIconView.hpp"
#include "Vantrel/Platform/AppIconCache.hpp"
#include "tests/support/ManualTaskPool.hpp"
#include "tests/support/ScriptedHTTPClient.hpp"

namespace vantrel::app {
namespace {

using vantrel::testing::ManualTaskPool;
using vantrel::testing::ScriptedExchange;
using vantrel::testing::ScriptedHTTPClient;

QByteArray pngOf(const QImage& image) {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

void settle(ManualTaskPool& pool) {
    for (int round = 0; round < 3; ++round) {
        pool.runAll();
        QCoreApplication::processEvents();
    }
}

TEST(AppIconImagesTest, AnIconShowsItsImageOrThePlaceholder) {
    ManualTaskPool pool;
    // Three times as wide as high: blue, red, green thirds.
    QImage wide(24, 8, QImage::Format_ARGB32);
    wide.fill(Qt::red);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            wide.setPixelColor(x, y, Qt::blue);
            wide.setPixelColor(16 + x, y, Qt::green);
        }
    }
    auto http = std::make_shared<ScriptedHTTPClient>(
        std::vector<ScriptedExchange>{{200, pngOf(wide).toStdString(), {}, {}}});
    AppIconCache cache(http, pool);

    AppIconView good("https://icons.example/a.png", 6, cache);
    AppIconView empty("", 6, cache);
    AppIconView notAURL("not a url", 6, cache);
    QCoreApplication::processEvents();
    EXPECT_EQ(pool.queued(), 1u) << "a download for an unusable address";
    settle(pool);
    EXPECT_TRUE(good.showsImage());
    EXPECT_FALSE(empty.showsImage());
    EXPECT_FALSE(notAURL.showsImage());

    // A wide image fills the square, cropped at its sides rather than letter-boxed.
    good.resize(40, 40);
    const QImage drawn = good.grab().toImage();
    for (const QPoint point : {QPoint(20, 3), QPoint(3, 20), QPoint(36, 20), QPoint(20, 36)})
        EXPECT_EQ(drawn.pixelColor(point), QColor(Qt::red)) << point.x() << "," << point.y();
}

// Twenty-five result rows naming one icon address: one download, one decode off the GUI thread at the
// rows' size in pixels, one image the rows share; a picture past the pixel bound is never decoded.
TEST(AppIconImagesTest, RowsSharingOneLargeIconDecodeItOnceAtTheirSize) {
    struct Case {
        const char* name;
        int side;
        bool shown;
    };
    for (const Case& example : {Case{"large", 1024, true}, Case{"past the pixel bound", 5600, false}}) {
        SCOPED_TRACE(example.name);
        QImage picture(example.side, example.side, QImage::Format_Grayscale8);
        picture.fill(90);
        ManualTaskPool lane;
        auto http = std::make_shared<ScriptedHTTPClient>(
            std::vector<ScriptedExchange>{{200, pngOf(picture).toStdString(), {}, {}}});
        AppIconCache cache(http, lane);
        QWidget list;
        std::vector<AppIconView*> rows;
        for (int index = 0; index < 25; ++index) {
            rows.push_back(new AppIconView("https://icons.example/one.png", 9, cache, &list));
            rows.back()->setFixedSize(40, 40);
        }
        QCoreApplication::processEvents();
        ASSERT_EQ(lane.queued(), 1u);
        lane.runNext();  // the download
        QCoreApplication::processEvents();
        EXPECT_EQ(lane.queued(), 1u) << "one decode for every row, on the lane";
        EXPECT_FALSE(rows.front()->showsImage()) << "decoded on the GUI thread";
        settle(lane);

        EXPECT_EQ(http->requests().size(), 1u);
        const QSize pixels = (QSizeF(40, 40) * rows.front()->devicePixelRatioF()).toSize();
        for (const AppIconView* row : rows) {
            ASSERT_EQ(row->showsImage(), example.shown);
            if (!example.shown)
                continue;
            EXPECT_EQ(row->image().size(), pixels);
            EXPECT_EQ(row->image().cacheKey(), rows.front()->image().cacheKey()) << "a copy per row";
            EXPECT_LE(row->image().sizeInBytes(), qsizetype(pixels.width()) * pixels.height() * 4);
        }
    }
}

}  // namespace
}  // namespace vantrel::app
