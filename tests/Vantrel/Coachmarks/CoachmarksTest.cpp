/*
 * Checks the parts of the tour that need no window: the numbering and texts of its steps, the
 * controller that moves through them, the arithmetic that places the card and its arrow, and the
 * tab each step leads to. The controller holds the active step, or none when no tour runs, and
 * signals its changes. The geometry and the tab lookup are plain functions of their arguments, so
 * tables of cases cover them.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "Vantrel/AppDetail/CoachmarkTab.hpp"
#include "Vantrel/Coachmarks/CoachmarkController.hpp"
#include "Vantrel/Coachmarks/CoachmarkGeometry.hpp"

namespace vantrel::app {
namespace {

TEST(CoachmarkStepTest, RawValuesAreTourPositionsAndNothingOutsideThem) {
    for (int raw = 0; raw < coachmarkStepCount; ++raw) {
        const auto step = coachmarkStepFromRaw(raw);
        ASSERT_TRUE(step);
        EXPECT_EQ(*step, allCoachmarkSteps[static_cast<std::size_t>(raw)]);
        EXPECT_EQ(coachmarkRawValue(*step), raw);
        EXPECT_FALSE(coachmarkTitle(*step).isEmpty());
        EXPECT_FALSE(coachmarkBody(*step).isEmpty());
    }
    EXPECT_FALSE(coachmarkStepFromRaw(-1));
    // Nine steps are numbered 0 to 8, so 9 is the first number past the end.
    EXPECT_FALSE(coachmarkStepFromRaw(9));
    EXPECT_EQ(coachmarkTitle(CoachmarkStep::ship), "Build, archive, upload");
    EXPECT_TRUE(coachmarkBody(CoachmarkStep::settings).contains("kept in your desktop keyring"));
}

TEST(CoachmarkControllerTest, AdvancesThroughEveryStepToNoneAndNotifiesOnlyRealChanges) {
    CoachmarkController controller;
    QSignalSpy changed(&controller, &CoachmarkController::activeStepChanged);
    // With no tour running both calls must do nothing; in particular, advance must not start a
    // tour.
    controller.advance();
    controller.dismiss();
    EXPECT_FALSE(controller.activeStep());
    EXPECT_EQ(changed.count(), 0) << "nothing to advance or dismiss";

    controller.setActiveStep(CoachmarkStep::tabs);
    controller.setActiveStep(CoachmarkStep::tabs);
    EXPECT_EQ(changed.count(), 1) << "the same step again notifies nobody";
    // Starts at 1 because the first step, raw value 0, is already active.
    for (int raw = 1; raw < coachmarkStepCount; ++raw) {
        controller.advance();
        EXPECT_EQ(controller.activeStep(), coachmarkStepFromRaw(raw));
    }
    controller.advance();
    EXPECT_FALSE(controller.activeStep()) << "advance from ship ends the tour";
    // One signal for the start, eight for the moves between nine steps and one for the end make
    // ten. The repeated setActiveStep adds none.
    EXPECT_EQ(changed.count(), coachmarkStepCount + 1);

    // A tour can begin at a later step and be dismissed from there, without passing through the
    // rest.
    controller.setActiveStep(CoachmarkStep::history);
    controller.dismiss();
    EXPECT_FALSE(controller.activeStep());
}

TEST(CoachmarkGeometryTest, VisibleTargetsHaveAnAreaInsideTheHost) {
    // Partly showing is enough, but merely touching an edge is not: a target from x = -50 with
    // width 60 shows 10 points, while one from x = -60 ends at 0 and shows nothing.
    const QSizeF host(800, 600);
    struct Case {
        QRectF target;
        bool visible;
    };
    const Case cases[] = {
        {{10, 10, 100, 40}, true},  {{0, 0, 100, 1}, true},  // 1 point tall at the very top
        {{0, 0, 100, 0}, false},                             // no height
        {{0, 0, 0, 40}, false},                              // no width
        {{-50, 10, 60, 40}, true},                           // partly out on the left
        {{-60, 10, 60, 40}, false},                          // right edge at 0
        {{10, -40, 60, 40}, false},                          // bottom edge at 0
        {{800, 10, 60, 40}, false},                          // left edge at the host's width
        {{10, 600, 60, 40}, false},                          // top edge at the host's height
        {{790, 590, 60, 40}, true},                          // partly out at the bottom right
    };
    for (const auto& c : cases)
        EXPECT_EQ(coachmarkTargetVisible(c.target, host), c.visible) << c.target.x() << "," << c.target.y();
}

TEST(CoachmarkGeometryTest, PlacesTheCardBelowWhenItFitsAndKeepsItInsideTheSides) {
    // `side` names the card's edge that carries the arrow, so a card below its target has `top`.
    // `arrowPosition` is a fraction of the card's width.
    struct Case {
        const char* name;
        QRectF target;
        QSizeF host;
        QPointF origin;
        CoachmarkBubbleSide side;
        double arrowPosition;
    };
    // The card is 340 x 200 and keeps 16 points from the target and from the window's sides. In
    // the first case the target's centre, 400, less 170 gives x = 230, and its bottom, 140, plus
    // 16 gives y = 156. Near the right edge x would be 620 but is held to 800 - 340 - 16 = 444.
    // Above a target, y is its top less 216, so 328 gives 112.
    const Case cases[] = {
        {"centred below", {300, 100, 200, 40}, {800, 600}, {230, 156}, CoachmarkBubbleSide::top, 0.5},
        // bottom 368 + 232 is exactly the height: not strictly greater, so above
        {"exactly at the mark",
         {300, 328, 200, 40},
         {800, 600},
         {230, 112},
         CoachmarkBubbleSide::bottom,
         0.5},
        {"one point more room", {300, 327, 200, 40}, {800, 600}, {230, 383}, CoachmarkBubbleSide::top, 0.5},
        // centred 10 points from the left edge: the card at 16, the arrow at its 5 % floor
        {"near the left edge", {0, 100, 20, 20}, {800, 600}, {16, 136}, CoachmarkBubbleSide::top, 0.05},
        {"near the right edge", {780, 100, 20, 20}, {800, 600}, {444, 136}, CoachmarkBubbleSide::top, 0.95},
        // narrower than the card + 32: the left margin wins
        {"narrow window", {0, 100, 300, 20}, {300, 600}, {16, 136}, CoachmarkBubbleSide::top, 134.0 / 340},
        // above a target near the top of a short window: y is not clamped
        {"short window", {300, 40, 200, 40}, {800, 250}, {230, -176}, CoachmarkBubbleSide::bottom, 0.5},
    };
    for (const auto& c : cases) {
        const auto placement = coachmarkPlacement(c.target, c.host);
        EXPECT_EQ(placement.cardOrigin, c.origin) << c.name;
        EXPECT_EQ(placement.side, c.side) << c.name;
        EXPECT_DOUBLE_EQ(placement.arrowPosition, c.arrowPosition) << c.name;
    }
}

TEST(CoachmarkGeometryTest, TheArrowKeepsClearOfTheCorners) {
    using namespace CoachmarkMetrics;
    struct Case {
        double width;
        double position;
        double centre;
    };
    // The centre is the position times the width, held between 27 and the width less 27. At width
    // 40 those limits are 27 and 13, and the wanted centre of 20 gives way to 27.
    const Case cases[] = {
        {340, 0.5, 170},  {340, 0.05, 27},  // 17 points from the left: moved to 14 + 9 + 4
        {340, 0.95, 313},                   // 323 from the left: moved to 340 - 27
        {340, 0.1, 34},   {40, 0.5, 27},    // too narrow for both limits: the left one wins
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(coachmarkArrowCentre(c.width, c.position, bubbleCornerRadius, bubbleArrowWidth),
                         c.centre)
            << c.width << " " << c.position;
    }
}

TEST(CoachmarkTabTest, StepsLeadToTheTabThatHoldsTheirTarget) {
    using Tab = TabKind;
    // An empty tab means that the step asks for no particular one, which holds for the first and
    // last steps as well as for no step at all.
    const std::pair<std::optional<CoachmarkStep>, std::optional<Tab>> cases[] = {
        {std::nullopt, std::nullopt},
        {CoachmarkStep::tabs, std::nullopt},
        {CoachmarkStep::metadataPull, Tab::metadata},
        {CoachmarkStep::metadataTranslate, Tab::metadata},
        {CoachmarkStep::metadataPush, Tab::metadata},
        {CoachmarkStep::screenshotsGenerate, Tab::screenshots},
        {CoachmarkStep::asoKeywords, Tab::aso},
        {CoachmarkStep::history, Tab::history},
        {CoachmarkStep::settings, Tab::settings},
        {CoachmarkStep::ship, std::nullopt},
    };
    // In a failure message, -1 stands for no step.
    for (const auto& [step, tab] : cases)
        EXPECT_EQ(coachmarkTab(step), tab) << (step ? coachmarkRawValue(*step) : -1);
}

}  // namespace
}  // namespace vantrel::app
