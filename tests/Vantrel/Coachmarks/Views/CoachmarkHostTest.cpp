/*
 * Drives the tour's overlay in a real window: a dimming layer and a card placed over content whose
 * buttons are tagged as targets for steps. The tests set the controller's step, then check what
 * the host shows, while a manually advanced scheduler decides when a step without a visible target
 * is passed over. However the tour ends, the host must record it under the seen key. The last test
 * needs no window and checks the outline of the card's bubble alone.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include "Vantrel/Coachmarks/Views/CoachmarkAnchors.hpp"
#include "Vantrel/Coachmarks/Views/CoachmarkBubble.hpp"
#include "Vantrel/Coachmarks/Views/CoachmarkCard.hpp"
#include "Vantrel/Coachmarks/Views/CoachmarkDimming.hpp"
#include "Vantrel/Coachmarks/Views/CoachmarkHost.hpp"
#include "Vantrel/Design/DesignTokens.hpp"
#include "tests/support/ManualScheduler.hpp"

namespace vantrel::app {
namespace {

const QString seenKey = QStringLiteral("onboarding.hasSeenCoachmarks.v1");

// A window of 800 × 600 whose content has two buttons at fixed places; the test tags what it needs.
class CoachmarkHostTest : public ::testing::Test {
protected:
    // Declared before the settings, whose file path is taken from it during construction.
    QTemporaryDir folder;
    AppSettings settings{folder.filePath("settings.ini")};
    vantrel::testing::ManualScheduler scheduler;
    CoachmarkController controller;
    QWidget* content = new QWidget;
    // Both buttons are children of `content`, so it has to be declared before them.
    QPushButton* top = new QPushButton(QStringLiteral("Translate"), content);
    QPushButton* elsewhere = new QPushButton(QStringLiteral("Elsewhere"), content);
    std::unique_ptr<CoachmarkHost> host;

    void SetUp() override {
        top->setGeometry(300, 100, 200, 40);
        elsewhere->setGeometry(40, 500, 120, 30);
        host = std::make_unique<CoachmarkHost>(content, controller, settings, seenKey, scheduler);
        // A fixed light palette, so that the colours compared in the drawing test do not depend on
        // the desktop's scheme.
        host->setPalette(schemePalette(ColorScheme::light));
        host->resize(800, 600);
    }
    // The host goes first, while the controller, settings and scheduler it was given still exist.
    void TearDown() override { host.reset(); }

    // A window becomes active only some time after it is asked to, so the helper waits for that
    // before a test goes on.
    void showActive() {
        host->show();
        host->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(host.get()));
    }
    // isVisible() is also false while a parent is hidden, so this can be true only once the host
    // has been shown.
    bool overlayShown() const { return host->dimming()->isVisible() && host->card()->isVisible(); }
};

TEST_F(CoachmarkHostTest, PassesOverEveryStepWithoutATargetAndRemembersTheTourAsSeen) {
    showActive();
    controller.setActiveStep(CoachmarkStep::tabs);
    // Nothing is tagged, so each step lasts exactly 500 on the manual clock: 499 leaves it active
    // and 1 more moves on. The seen key must stay unset until the ninth step has passed.
    for (int raw = 0; raw < coachmarkStepCount; ++raw) {
        EXPECT_EQ(controller.activeStep(), coachmarkStepFromRaw(raw));
        EXPECT_FALSE(overlayShown());
        EXPECT_FALSE(settings.boolValue(seenKey).value_or(false));
        scheduler.advance(499);
        EXPECT_EQ(controller.activeStep(), coachmarkStepFromRaw(raw)) << "still waiting at " << raw;
        scheduler.advance(1);
    }
    EXPECT_FALSE(controller.activeStep());
    EXPECT_EQ(settings.boolValue(seenKey), true);
    EXPECT_EQ(scheduler.pendingCount(), 0u);
}

TEST_F(CoachmarkHostTest, PausesWhileASheetBlocksTheWindow) {
    coachmarkAnchor(top, CoachmarkStep::metadataTranslate);
    showActive();
    controller.setActiveStep(CoachmarkStep::metadataTranslate);
    ASSERT_TRUE(overlayShown());
    {
        // The dialog lives only in this block. Its destruction lifts the modality, and the events
        // processed afterwards let the overlay return.
        QDialog sheet(host.get());  // as a click through the dimming may open one
        sheet.setWindowModality(Qt::WindowModal);
        sheet.show();
        QApplication::processEvents();
        EXPECT_FALSE(overlayShown());
        EXPECT_EQ(scheduler.pendingCount(), 0u) << "a paused step is not passed over";
        top->move(300, 120);  // the content may change under the sheet
        // Twice the usual wait, to show that the pause stops the passing over instead of delaying
        // it.
        scheduler.advance(1000);
        EXPECT_EQ(controller.activeStep(), CoachmarkStep::metadataTranslate);
    }
    QApplication::processEvents();
    EXPECT_TRUE(overlayShown());
    // The target's place is read afresh on return: y is 120, not the 100 from before the sheet.
    EXPECT_EQ(host->shownTarget(), QRectF(300, 120, 200, 40));
}

TEST_F(CoachmarkHostTest, ShowsTheCardOverAVisibleTargetAndFollowsIt) {
    coachmarkAnchor(top, CoachmarkStep::metadataTranslate);
    showActive();
    controller.setActiveStep(CoachmarkStep::metadataTranslate);
    ASSERT_TRUE(overlayShown());
    EXPECT_EQ(scheduler.pendingCount(), 0u) << "no pass-over while the target shows";
    EXPECT_EQ(host->shownTarget(), QRectF(300, 100, 200, 40));
    EXPECT_EQ(host->card()->geometry(), QRect(230, 156, 340, 200));
    // The counter starts at one while raw values start at zero, so raw value 2 reads as step 3.
    EXPECT_EQ(host->card()->counter()->text(), "STEP 3 OF 9");
    EXPECT_EQ(host->card()->title()->text(), "Translate missing locales");
    EXPECT_EQ(host->card()->nextButton()->text(), "Next");
    EXPECT_EQ(host->dimming()->geometry(), host->rect());

    // The target now ends at 420, which leaves 180 below it, less than the card needs, so the
    // card's top is 380 - 16 - 200 = 164. No events are processed before the checks: the host has
    // to follow the move at once.
    top->move(300, 380);  // near the bottom: the card goes above
    EXPECT_EQ(host->shownTarget(), QRectF(300, 380, 200, 40));
    EXPECT_EQ(host->card()->geometry(), QRect(230, 164, 340, 200));

    top->hide();  // a hidden target is no target: passed over
    EXPECT_FALSE(overlayShown());
    // The wait begins when the target disappears, and metadataPush then becomes active although it
    // has no target either.
    scheduler.advance(500);
    EXPECT_EQ(controller.activeStep(), CoachmarkStep::metadataPush);
}

TEST_F(CoachmarkHostTest, ATargetThatTurnsUpInTimeCancelsThePassOverAndTheLaterTagWins) {
    showActive();
    // Hidden before the step starts, so the tag exists but does not count as a target yet.
    top->hide();
    coachmarkAnchor(top, CoachmarkStep::ship);
    controller.setActiveStep(CoachmarkStep::ship);
    EXPECT_FALSE(overlayShown());
    // 300 of the 500 have passed when the button appears. Without the cancelling, the following
    // 1000 would end the tour.
    scheduler.advance(300);
    top->show();  // the detail switched to the tab holding it
    ASSERT_TRUE(overlayShown());
    scheduler.advance(1000);
    EXPECT_EQ(controller.activeStep(), CoachmarkStep::ship) << "the wait was cancelled";
    EXPECT_EQ(host->card()->nextButton()->text(), "Done");

    coachmarkAnchor(elsewhere, CoachmarkStep::ship);
    EXPECT_EQ(host->shownTarget(), QRectF(40, 500, 120, 30));
    // Deleting the button also takes it out of its parent, so `content` will not delete it again;
    // the pointer is cleared because it no longer refers to anything. The older tag for the same
    // step must then take over.
    delete elsewhere;
    elsewhere = nullptr;
    QCoreApplication::processEvents();
    EXPECT_EQ(host->shownTarget(), QRectF(300, 100, 200, 40)) << "the earlier tag again";
}

TEST_F(CoachmarkHostTest, ClicksOutsideTheCardReachTheWindowAndTheCardsControlsWork) {
    coachmarkAnchor(top, CoachmarkStep::tabs);
    showActive();
    controller.setActiveStep(CoachmarkStep::tabs);
    ASSERT_TRUE(overlayShown());
    QSignalSpy clicked(elsewhere, &QPushButton::clicked);
    // Sent to the window, not to the button, so that Qt itself finds the widget under the point. A
    // click sent straight to the button would arrive even if the dimming blocked the mouse.
    QTest::mouseClick(host->windowHandle(), Qt::LeftButton, {}, elsewhere->geometry().center());
    EXPECT_EQ(clicked.count(), 1) << "the dimmed area lets the click through";
    EXPECT_EQ(controller.activeStep(), CoachmarkStep::tabs);

    // The window expects its own coordinates, so the button's centre is mapped from the button to
    // the host.
    const QPoint next =
        host->card()->nextButton()->mapTo(host.get(), host->card()->nextButton()->rect().center());
    QTest::mouseClick(host->windowHandle(), Qt::LeftButton, {}, next);
    EXPECT_EQ(controller.activeStep(), CoachmarkStep::metadataPull);
    scheduler.advance(500);  // nothing tagged for it
    EXPECT_EQ(controller.activeStep(), CoachmarkStep::metadataTranslate);
    scheduler.advance(500);
    EXPECT_EQ(controller.activeStep(), CoachmarkStep::metadataPush);

    // Going back to a tagged step brings the card up again, so that its skip button can be tried.
    controller.setActiveStep(CoachmarkStep::tabs);
    host->card()->skipButton()->click();
    EXPECT_FALSE(controller.activeStep());
    EXPECT_EQ(settings.boolValue(seenKey), true);
}

TEST_F(CoachmarkHostTest, ReturnAdvancesAndEscapeEndsTheTourOnlyWhileTheCardShows) {
    coachmarkAnchor(top, CoachmarkStep::tabs);
    coachmarkAnchor(elsewhere, CoachmarkStep::metadataPull);
    coachmarkAnchor(top, CoachmarkStep::ship);
    showActive();
    // The keys go to a button in the content, never to the card, so the shortcuts have to work
    // wherever the focus is.
    QTest::keyClick(elsewhere, Qt::Key_Return);
    EXPECT_FALSE(controller.activeStep()) << "no tour, no shortcut";

    controller.setActiveStep(CoachmarkStep::tabs);
    QTest::keyClick(elsewhere, Qt::Key_Return);
    EXPECT_EQ(controller.activeStep(), CoachmarkStep::metadataPull);
    QTest::keyClick(elsewhere, Qt::Key_Escape);
    EXPECT_FALSE(controller.activeStep());
    EXPECT_EQ(settings.boolValue(seenKey), true);

    // Cleared so that the last check proves that this second tour wrote the key, and not the
    // Escape before it.
    settings.setValue(seenKey, false);
    controller.setActiveStep(CoachmarkStep::ship);
    EXPECT_EQ(host->card()->nextButton()->text(), "Done");
    QTest::keyClick(elsewhere, Qt::Key_Return);
    EXPECT_FALSE(controller.activeStep()) << "Return on the last step ends the tour";
    EXPECT_EQ(settings.boolValue(seenKey), true);
}

TEST_F(CoachmarkHostTest, DrawsTheDimmingWithAClearHoleAndTheCardOnTop) {
    coachmarkAnchor(top, CoachmarkStep::metadataTranslate);
    content->setAutoFillBackground(true);
    showActive();
    // Taken before the tour starts, as the reference for what the clear hole must show.
    const QImage before = host->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    controller.setActiveStep(CoachmarkStep::metadataTranslate);
    const QImage image = host->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    const QColor window = host->palette().color(QPalette::Window);
    // This point is away from the target, its ring and the card, which covers x 230 to 570 and y
    // 156 to 356.
    const QColor dimmed = image.pixelColor(700, 40);
    EXPECT_NEAR(dimmed.red(), window.red() * 0.65, 4) << "35 % black over the content";
    // The target covers (300, 100) to (500, 140). The points are its centre and two places 6
    // points in from opposite corners, so a hole that is too small is noticed.
    for (const QPoint point : {QPoint(306, 106), QPoint(400, 120), QPoint(494, 134)})
        EXPECT_EQ(image.pixelColor(point), before.pixelColor(point)) << "the target shows clear";
    // 8 points in from the card's left edge at 230.
    EXPECT_EQ(image.pixelColor(238, 200), window) << "the card's face, in its padding";
    const QColor ring = image.pixelColor(400, 91);  // on the ring, 9 points above the target
    EXPECT_GT(ring.red() - ring.blue(), 60) << "the accent ring";
    // Kept for a person to look at, in the temporary folder unless VANTREL_RENDER_DIR names
    // another.
    image.save(
        QDir(qEnvironmentVariable("VANTREL_RENDER_DIR", QDir::tempPath())).filePath("coachmark-host.png"));
}

TEST(CoachmarkBubbleTest, TheArrowSitsOnTheCardsEdgeClearOfTheCorners) {
    const QRectF rect(0, 0, 340, 200);
    // 0.05 of 340 is 17, which the corner limit moves to 27; hence the arrow is found at 27 and
    // not at 17. The bounding box equals `rect`, so the arrow takes its height from the card's own
    // area.
    const auto top = coachmarkBubblePath(rect, CoachmarkBubbleSide::top, 0.05);
    EXPECT_EQ(top.boundingRect(), rect);
    EXPECT_TRUE(top.contains(QPointF(27, 2))) << "the arrow, near its tip, 27 points in";
    EXPECT_FALSE(top.contains(QPointF(17, 2)));
    EXPECT_TRUE(top.contains(QPointF(170, 100)));
    EXPECT_FALSE(top.contains(QPointF(170, 5))) << "above the body, away from the arrow";

    // With the arrow at the bottom the body moves up: (100, 195) lies beside the arrow and
    // outside, while (100, 3) is already inside.
    const auto bottom = coachmarkBubblePath(rect, CoachmarkBubbleSide::bottom, 0.5);
    EXPECT_EQ(bottom.boundingRect(), rect);
    EXPECT_TRUE(bottom.contains(QPointF(170, 198)));
    EXPECT_FALSE(bottom.contains(QPointF(100, 195)));
    EXPECT_TRUE(bottom.contains(QPointF(100, 3))) << "the body starts at the top";
}

}  // namespace
}  // namespace vantrel::app
