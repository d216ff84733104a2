/*
 * Drives the overlay that blocks the window while a critical update is required, by setting
 * properties on a real updater and reading the overlay's state. The fixture supplies a window
 * filled by one button, and a desktop service that records opened addresses instead of opening
 * them. Each test creates its overlay as a local, so it is destroyed before the updater, desktop
 * and window it was given.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include "Vantrel/Shell/Views/CriticalUpdateOverlay.hpp"
#include "tests/support/ManualTaskPool.hpp"
#include "tests/support/RecordingDesktopServices.hpp"
#include "tests/support/ScriptedHTTPClient.hpp"

namespace vantrel::app {
namespace {

class CriticalUpdateOverlayTest : public ::testing::Test {
protected:
    CriticalUpdateOverlayTest() {
        window.resize(900, 640);
        auto* layout = new QVBoxLayout(&window);
        content = new QPushButton(QStringLiteral("Content"), &window);
        // The large minimum size lets the button fill the window up to the layout's margins, so
        // that the click at (20, 20) lies over it.
        content->setMinimumSize(800, 560);
        layout->addWidget(content);
    }

    QTemporaryDir folder;
    AppSettings settings{folder.filePath("settings.ini")};
    vantrel::testing::ManualTaskPool pool;
    AutoUpdater updater{{.settings = &settings,
                         .http = std::make_shared<vantrel::testing::ScriptedHTTPClient>(),
                         .pool = pool,
                         .programVersion = "1.0"}};
    vantrel::testing::RecordingDesktopServices desktop;
    QWidget window;
    QPushButton* content;
};

TEST_F(CriticalUpdateOverlayTest, ShowsOnlyWhileRequiredWithTheVersionAndTheLink) {
    CriticalUpdateOverlay overlay(updater, desktop, window);
    // A child widget counts as visible only while its window is shown, so the window must come
    // first for the checks of isVisible() to mean anything.
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_FALSE(overlay.isVisible());

    updater.setCriticalUpdatePending(true);
    EXPECT_TRUE(overlay.isVisible());
    EXPECT_EQ(overlay.geometry(), window.rect());
    EXPECT_EQ(overlay.message()->text(),
              "A required update is available. Please install it to keep using Vantrel.");
    EXPECT_FALSE(overlay.releaseNotesLink()->isVisible());

    // Both values change while the overlay is already showing, so the text and the link must
    // follow later changes too.
    updater.setCriticalUpdateVersion(QStringLiteral("2.1"));
    updater.setCriticalUpdateReleaseNotesURL(QUrl(QStringLiteral("https://example.com/notes")));
    EXPECT_EQ(overlay.message()->text(), "Vantrel 2.1 is available and required to keep using the app.");
    EXPECT_TRUE(overlay.releaseNotesLink()->isVisible());
    // The signal carries only "notes", yet the full address is opened, so it has to come from the
    // updater and not from the link's own text.
    Q_EMIT overlay.releaseNotesLink()->linkActivated(QStringLiteral("notes"));
    EXPECT_EQ(desktop.opened, QStringList{"https://example.com/notes"});

    window.resize(1000, 700);
    // Lets pending resize events be delivered before the geometry is compared.
    QApplication::processEvents();
    EXPECT_EQ(overlay.geometry(), window.rect());

    updater.setCriticalUpdatePending(false);
    EXPECT_FALSE(overlay.isVisible());
}

TEST_F(CriticalUpdateOverlayTest, TheNoticeTakesClicksAndReturnOpensTheDownload) {
    CriticalUpdateOverlay overlay(updater, desktop, window);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    updater.setDownloadURL(QUrl(QStringLiteral("https://example.com/get")));
    updater.setCriticalUpdatePending(true);

    // A spy records only what is emitted after it is created, so it has to precede the click.
    QSignalSpy clicks(content, &QPushButton::clicked);
    QTest::mouseClick(&overlay, Qt::LeftButton, {}, QPoint(20, 20));  // over the content's corner
    EXPECT_EQ(clicks.count(), 0);

    // Outside a dialog a QPushButton is not auto-default unless told to be, so Return is not
    // certain to press it as Space is.
    QTest::keyClick(overlay.installButton(), Qt::Key_Return);
    EXPECT_EQ(desktop.opened, QStringList{"https://example.com/get"});
}

}  // namespace
}  // namespace vantrel::app
