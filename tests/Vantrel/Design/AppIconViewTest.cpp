#include "Vantrel/Design/AppIconView.hpp"

#include <QCoreApplication>
#include <QImage>

#include <gtest/gtest.h>

#include "tests/support/FakeAppIconSource.hpp"

namespace vantrel::app {
namespace {

using vantrel::testing::FakeAppIconSource;

QImage filled(Qt::GlobalColor color) {
    QImage image(8, 8, QImage::Format_ARGB32);
    image.fill(color);
    return image;
}

QSize pixelsOf(const AppIconView& view, QSize points) {
    return (QSizeF(points) * view.devicePixelRatioF()).toSize();
}

// The view asks once the event loop runs, after its caller has sized it, and at that size in pixels;
// until an image comes, and when none does, it shows the placeholder.
TEST(AppIconViewTest, AsksItsSourceAtItsSizeInPixelsOnceSized) {
    FakeAppIconSource source;
    AppIconView shown("https://icons.example/a.png", 6, source);
    AppIconView none("", 6, source);
    shown.resize(40, 40);
    none.resize(40, 40);
    EXPECT_TRUE(source.requests.empty()) << "asked before the caller sized the view";
    QCoreApplication::processEvents();

    ASSERT_EQ(source.requests.size(), 2u);
    EXPECT_EQ(source.requests[0].urlString, "https://icons.example/a.png");
    EXPECT_EQ(source.requests[0].pixels, pixelsOf(shown, QSize(40, 40)));
    EXPECT_EQ(source.requests[1].urlString, "");
    EXPECT_FALSE(shown.showsImage());

    const QImage image = filled(Qt::red);
    source.answer(0, image);
    source.answer(1, QImage());
    EXPECT_TRUE(shown.showsImage());
    EXPECT_EQ(shown.image().cacheKey(), image.cacheKey());
    EXPECT_FALSE(none.showsImage());
    shown.grab();
    EXPECT_EQ(source.requests.size(), 2u) << "asked again at an unchanged size";
}

// A late answer for the address the view showed before, or for the size it had, never replaces the
// image of what it shows now.
TEST(AppIconViewTest, AnAnswerForAnOlderAddressOrSizeIsDropped) {
    FakeAppIconSource source;
    AppIconView view("https://icons.example/a.png", 6, source);
    view.resize(40, 40);
    QCoreApplication::processEvents();
    view.setURLString("https://icons.example/b.png");
    QCoreApplication::processEvents();
    ASSERT_EQ(source.requests.size(), 2u);
    EXPECT_EQ(source.requests[1].urlString, "https://icons.example/b.png");

    source.answer(0, filled(Qt::red));
    EXPECT_FALSE(view.showsImage()) << "the older address's image";

    view.resize(60, 60);
    view.grab();  // delivers the pending resize
    ASSERT_EQ(source.requests.size(), 3u);
    EXPECT_EQ(source.requests[2].pixels, pixelsOf(view, QSize(60, 60)));
    source.answer(1, filled(Qt::green));
    EXPECT_FALSE(view.showsImage()) << "the image at the older size";
    const QImage current = filled(Qt::blue);
    source.answer(2, current);
    EXPECT_EQ(view.image().cacheKey(), current.cacheKey());
}

}  // namespace
}  // namespace vantrel::app
