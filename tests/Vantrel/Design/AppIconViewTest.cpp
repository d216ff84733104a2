#include "Vantrel/Design/AppIconView.hpp"

#include <QBuffer>
#include <QCoreApplication>
#include <QImage>

#include <gtest/gtest.h>

#include "Vantrel/Foundation/AppIconCache.hpp"
#include "tests/support/ManualTaskPool.hpp"
#include "tests/support/ScriptedHTTPClient.hpp"

namespace vantrel::app {
namespace {

using vantrel::testing::ManualTaskPool;
using vantrel::testing::ScriptedExchange;
using vantrel::testing::ScriptedHTTPClient;

TEST(AppIconViewTest, AnIconShowsItsImageOrThePlaceholder) {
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
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    wide.save(&buffer, "PNG");
    auto http =
        std::make_shared<ScriptedHTTPClient>(std::vector<ScriptedExchange>{{200, png.toStdString(), {}, {}}});
    AppIconCache cache(http, pool);

    AppIconView good("https://icons.example/a.png", 6, cache);
    AppIconView empty("", 6, cache);
    AppIconView notAURL("not a url", 6, cache);
    EXPECT_EQ(pool.queued(), 1u) << "a download for an unusable address";
    pool.runAll();
    QCoreApplication::processEvents();
    EXPECT_TRUE(good.showsImage());
    EXPECT_FALSE(empty.showsImage());
    EXPECT_FALSE(notAURL.showsImage());

    // A wide image fills the square, cropped at its sides rather than letter-boxed.
    good.resize(40, 40);
    const QImage drawn = good.grab().toImage();
    for (const QPoint point : {QPoint(20, 3), QPoint(3, 20), QPoint(36, 20), QPoint(20, 36)})
        EXPECT_EQ(drawn.pixelColor(point), QColor(Qt::red)) << point.x() << "," << point.y();
}

}  // namespace
}  // namespace vantrel::app
