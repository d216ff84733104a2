/*
 * Checks how a ScreenshotLightbox goes from loading to shown or failed for local files and
 * scripted web answers, how it lays out a tall image, and what dismisses it. The fixture supplies
 * a temporary folder for images, a hand-run task pool and an icon cache fed by a scripted HTTP
 * client. Work handed to the pool stays pending until settle() runs the pool and the event loop,
 * so a test can look at the lightbox before and after. Dismissals are counted through a callback
 * that leaves the lightbox open, except in the test that uses present().
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

#include "Vantrel/Design/Spinner.hpp"
#include "Vantrel/Platform/AppIconCache.hpp"
#include "Vantrel/Screenshots/Views/ScreenshotLightbox.hpp"
#include "tests/Vantrel/Support.hpp"
#include "tests/support/ManualTaskPool.hpp"
#include "tests/support/ScriptedHTTPClient.hpp"

namespace vantrel::app {
namespace {

QByteArray pngBytes(QSize size, QColor color) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

vantrel::testing::ScriptedExchange answer(int status, const QByteArray& body) {
    vantrel::testing::ScriptedExchange exchange;
    exchange.status = status;
    exchange.body = body.toStdString();
    return exchange;
}

class ScreenshotLightboxTest : public ::testing::Test {
protected:
    QTemporaryDir folder;
    vantrel::testing::ManualTaskPool pool;
    // icons is built from http and pool, so both have to be declared above it. The shared pointer
    // is kept here so that a test can replace the script later.
    std::shared_ptr<vantrel::testing::ScriptedHTTPClient> http =
        std::make_shared<vantrel::testing::ScriptedHTTPClient>();
    AppIconCache icons{http, pool};
    int dismissals = 0;

    QString writeFile(const QString& name, const QByteArray& bytes) {
        const QString path = folder.filePath(name);
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        return path;
    }
    std::unique_ptr<ScreenshotLightbox> make(LightboxItem item) {
        // The callback captures the fixture and merely counts, so the lightbox stays open after a
        // dismissal and several ways of dismissing can be tried on one instance.
        auto box = std::make_unique<ScreenshotLightbox>(
            std::move(item), icons, [this] { ++dismissals; }, nullptr, pool);
        box->resize(900, 700);
        return box;
    }
    void settle() {
        // A pool task may report back through the event loop, and handling that may queue more
        // work, so the two alternate for three rounds.
        for (int round = 0; round < 3; ++round) {
            pool.runAll();
            QCoreApplication::processEvents();
        }
    }
    static bool spinnerShown(ScreenshotLightbox& box) {
        auto* spinner = box.findChild<Spinner*>();
        // isVisibleTo(&box) tells whether the spinner would show if the box did, so the answer
        // also holds for a lightbox that was not shown.
        return spinner && spinner->isVisibleTo(&box);
    }
};

TEST_F(ScreenshotLightboxTest, ItemsShareAnIdByAddressButDifferByCaption) {
    const auto plain = LightboxItem::forFile(QStringLiteral("/tmp/a.png"));
    const auto captioned = LightboxItem::forFile(QStringLiteral("/tmp/a.png"), QStringLiteral("en-US"));
    EXPECT_EQ(plain.id(), captioned.id());
    EXPECT_NE(plain, captioned);
    EXPECT_FALSE(LightboxItem::forFile(QStringLiteral("/tmp/a.png"), QString()).showsCaption());
}

TEST_F(ScreenshotLightboxTest, LocalFilesFailAtOnceWhenMissingAndAfterDecodingWhenNoImage) {
    auto missing = make(LightboxItem::forFile(folder.filePath(QStringLiteral("gone.png"))));
    EXPECT_EQ(missing->phase(), ScreenshotLightbox::Phase::failed);
    EXPECT_FALSE(spinnerShown(*missing));
    // An empty queue shows that the missing file was refused while the lightbox was being built,
    // without a decoding task.
    EXPECT_EQ(pool.queued(), 0u);

    auto garbage = make(LightboxItem::forFile(writeFile(QStringLiteral("notes.png"), "not a picture")));
    EXPECT_FALSE(spinnerShown(*garbage));
    settle();
    EXPECT_EQ(garbage->phase(), ScreenshotLightbox::Phase::failed);
}

TEST_F(ScreenshotLightboxTest, ATallImageIsLetterboxedWhole) {
    auto box =
        make(LightboxItem::forFile(writeFile(QStringLiteral("tall.png"), pngBytes({100, 400}, Qt::red)),
                                   QStringLiteral("en-US · APP_IPHONE_67")));
    box->show();
    settle();
    ASSERT_EQ(box->phase(), ScreenshotLightbox::Phase::shown);
    const QRect drawn = box->imageRect();
    // 100 by 400 is a ratio of 0.25, and the tolerance allows for rounding to whole pixels. Inside
    // a 900 by 700 box a picture of that ratio is at most 175 wide, well under the 450 checked
    // next.
    EXPECT_NEAR(double(drawn.width()) / drawn.height(), 0.25, 0.01);
    EXPECT_LT(drawn.width(), box->width() / 2);
    EXPECT_TRUE(box->captionLabel()->isVisible());
    EXPECT_EQ(box->captionLabel()->text(), QStringLiteral("en-US · APP_IPHONE_67"));
}

TEST_F(ScreenshotLightboxTest, RemoteImagesSpinUntilTheyArriveOrFail) {
    http->setScript({answer(200, pngBytes({40, 80}, Qt::blue))});
    auto loaded = make({QUrl(QStringLiteral("https://example.com/shot.png")), std::nullopt});
    EXPECT_EQ(loaded->phase(), ScreenshotLightbox::Phase::loading);
    EXPECT_TRUE(spinnerShown(*loaded));
    settle();
    EXPECT_EQ(loaded->phase(), ScreenshotLightbox::Phase::shown);
    EXPECT_FALSE(spinnerShown(*loaded));

    http->setScript({answer(404, {})});
    auto failed = make({QUrl(QStringLiteral("https://example.com/missing.png")), std::nullopt});
    EXPECT_TRUE(spinnerShown(*failed));
    settle();
    EXPECT_EQ(failed->phase(), ScreenshotLightbox::Phase::failed);
    EXPECT_FALSE(spinnerShown(*failed));
}

TEST_F(ScreenshotLightboxTest, TheBackdropEscAndTheCloseButtonDismissButTheImageDoesNot) {
    auto box = make(LightboxItem::forFile(
        writeFile(QStringLiteral("wide.png"), pngBytes({400, 100}, Qt::green)), QStringLiteral("caption")));
    box->show();
    settle();
    ASSERT_EQ(box->phase(), ScreenshotLightbox::Phase::shown);

    QTest::mouseClick(box.get(), Qt::LeftButton, {}, box->imageRect().center());
    QTest::mouseClick(box.get(), Qt::LeftButton, {}, box->captionLabel()->geometry().center());
    EXPECT_EQ(dismissals, 0);
    // A 4:1 image inside a 900 wide box is at most 225 tall, which leaves backdrop above it in the
    // 700 of height. The click lands 10 pixels over its top edge.
    QTest::mouseClick(box.get(), Qt::LeftButton, {}, QPoint(box->width() / 2, box->imageRect().top() - 10));
    EXPECT_EQ(dismissals, 1);
    QTest::keyClick(box.get(), Qt::Key_Escape);
    EXPECT_EQ(dismissals, 2);
    box->closeButton()->click();
    EXPECT_EQ(dismissals, 3);
    EXPECT_EQ(box->closeButton()->toolTip(), QStringLiteral("Close (Esc)"));
    // The host closes it; the lightbox never does.
    EXPECT_TRUE(box->isVisible());
}

TEST_F(ScreenshotLightboxTest, PresentedLightboxesGoWhenDismissed) {
    QWidget host;
    host.show();
    QPointer<ScreenshotLightbox> box = ScreenshotLightbox::present(
        LightboxItem::forFile(folder.filePath(QStringLiteral("gone.png"))), icons, pool, &host);
    ASSERT_TRUE(box);
    EXPECT_TRUE(box->isVisible());
    QTest::keyClick(box.data(), Qt::Key_Escape);
    // Deferred deletions wait for control to return to an event loop, which a test body does not
    // have, so they are sent explicitly. The QPointer then turns null by itself.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(box);
}

TEST_F(ScreenshotLightboxTest, Gallery) {
    QImage shot(1290 / 4, 2796 / 4, QImage::Format_RGB32);
    shot.fill(QColor(0x3B5BDB));
    QPainter painter(&shot);
    painter.fillRect(QRect(20, 60, shot.width() - 40, 120), QColor(0xF8F9FA));
    painter.end();
    const QString path = folder.filePath(QStringLiteral("shot.png"));
    shot.save(path);
    auto box = make(LightboxItem::forFile(path, QStringLiteral("en-US · iPhone 6.7\" · home.png")));
    settle();
    testing::saveSchemeRenders(*box, QStringLiteral("screenshot-lightbox"), QSize(900, 700));
    // A missing file fails during construction, so this lightbox is rendered without settle().
    auto failed = make(LightboxItem::forFile(folder.filePath(QStringLiteral("gone.png"))));
    testing::saveSchemeRenders(*failed, QStringLiteral("screenshot-lightbox-failed"), QSize(900, 700));
}

}  // namespace
}  // namespace vantrel::app
