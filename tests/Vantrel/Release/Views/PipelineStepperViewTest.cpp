/*
 * Drives the release pipeline card with simulated clicks and keys and checks its cells, checklist,
 * action button and colours. Facts about a version go through ReleasePipeline::make, and the
 * resulting pipeline is handed to a card built by the fixture. Presses of the action button come
 * back through the card's handler into the fixture's list of pressed actions. Visibility checks
 * need the card to be shown first, since a Qt child of a hidden parent counts as not visible.
 * Colour checks read single pixels at offsets from the geometry the step row itself reports.
 */
#include "Vantrel/Release/Views/PipelineStepperView.hpp"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>

#include "Vantrel/Design/TokenLabel.hpp"
#include "Vantrel/Release/Views/PipelineChecklistRow.hpp"
#include "Vantrel/Release/Views/PipelineStepRow.hpp"
#include "tests/Vantrel/Release/ReleaseFactsSample.hpp"
#include "tests/Vantrel/Support.hpp"

namespace vantrel::app {
namespace {

using testing::factsIn;

using Kind = ReleasePipeline::Step::Kind;
using Status = ReleasePipeline::Status;
using Action = SidebarHint::Action;
using Palette = DesignTokens::Palette;

// PREPARE_FOR_SUBMISSION without a build: done, todo, now, todo, todo, todo.
ReleasePipeline withoutBuild() {
    ReleaseFacts facts = factsIn("PREPARE_FOR_SUBMISSION");
    facts.buildReady = false;
    return ReleasePipeline::make(facts);
}

class PipelineStepperViewTest : public ::testing::Test {
protected:
    // The handler captures the fixture and appends to pressed, so a card must not outlive its
    // test. Passing false hands over an empty handler, which stands for a host that cannot carry
    // out actions.
    std::unique_ptr<PipelineStepperView> stepper(const ReleasePipeline& pipeline, bool withHandler = true) {
        auto made = std::make_unique<PipelineStepperView>(
            withHandler
                ? PipelineStepperView::ActionHandler([this](Action action) { pressed.push_back(action); })
                : PipelineStepperView::ActionHandler(),
            nullptr);
        made->setPipeline(pipeline);
        // The height hint is read after setPipeline, so it is taken with the pipeline's content in
        // place.
        made->resize(720, made->sizeHint().height());
        return made;
    }
    // The enum value doubles as the cell index, so the order of Kind has to match the order of the
    // cells: Kind::build is 2 and lands on the third cell.
    void click(PipelineStepperView& view, Kind kind) {
        const int index = static_cast<int>(kind);
        QTest::mouseClick(view.stepRow(), Qt::LeftButton, {}, view.stepRow()->cellRect(index).center());
    }
    std::vector<QString> checklistTitles(PipelineStepperView& view) {
        std::vector<QString> titles;
        // findChildren also returns hidden rows, and the callers compare the whole list. Rows of a
        // previously open step must therefore be gone from the checklist by the time it is read.
        for (auto* row : view.checklist()->findChildren<PipelineChecklistRow*>())
            titles.push_back(row->title()->text());
        return titles;
    }

    // Being a fixture member, the style outlives the cards, which are locals of the test bodies.
    testing::ScopedDesignStyle style;
    std::vector<Action> pressed;
};

TEST_F(PipelineStepperViewTest, ClickingACellOpensMovesAndClosesItsChecklist) {
    ReleaseFacts facts = factsIn("PREPARE_FOR_SUBMISSION");
    facts.buildReady = true;
    auto view = stepper(ReleasePipeline::make(facts));
    view->show();
    EXPECT_FALSE(view->checklist()->isVisible()) << "a fresh card shows a checklist";
    EXPECT_EQ(view->stepRow()->expanded(), std::nullopt);

    // Three clicks cover three transitions: review opens from nothing, build replaces review
    // without a closing click in between, and a second click on build closes it.
    click(*view, Kind::review);
    EXPECT_EQ(view->stepRow()->expanded(), Kind::review);
    EXPECT_TRUE(view->checklist()->isVisible());
    EXPECT_EQ(checklistTitles(*view), std::vector<QString>{"Apple review"});

    click(*view, Kind::build);
    EXPECT_EQ(checklistTitles(*view),
              (std::vector<QString>{"A processed build is attached", "Export compliance answered"}));
    click(*view, Kind::build);
    EXPECT_EQ(view->stepRow()->expanded(), std::nullopt);
    EXPECT_FALSE(view->checklist()->isVisible());
}

TEST_F(PipelineStepperViewTest, WithoutAContextAClickHighlightsButShowsNoChecklist) {
    // These facts are not made by factsIn and set nothing but the name, so no context is present
    // and there is nothing to list for a step.
    ReleaseFacts facts;
    facts.appDisplayName = "Acme";
    auto view = stepper(ReleasePipeline::make(facts));
    view->show();
    click(*view, Kind::submit);
    EXPECT_EQ(view->stepRow()->expanded(), Kind::submit);
    EXPECT_FALSE(view->checklist()->isVisible());
    const QImage image = view->stepRow()->grab().toImage();
    // Cell 3 is the submit cell clicked above. The sample point lies 6 pixels in from its left
    // edge and 40 down from its top, on the cell's background.
    const QPoint corner = view->stepRow()->cellRect(3).topLeft() + QPoint(6, 40);
    EXPECT_TRUE(
        testing::near(image.pixelColor(corner), DesignTokens::palette(ColorScheme::light).chip.qcolor()))
        << "the open cell is not on the chip colour";
}

TEST_F(PipelineStepperViewTest, TheKeyboardWalksTheCellsAndOpensTheFocusedOne) {
    auto view = stepper(withoutBuild());
    view->show();
    // Focus arriving by Tab starts at cell 0. The next Tab stays inside the row and moves to cell
    // 1, Right moves on to cell 2, and Space then opens that cell, which is Kind::build.
    view->stepRow()->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(view->stepRow()->focusedCell(), 0);
    QTest::keyClick(view->stepRow(), Qt::Key_Tab);
    QTest::keyClick(view->stepRow(), Qt::Key_Right);
    EXPECT_EQ(view->stepRow()->focusedCell(), 2);
    QTest::keyClick(view->stepRow(), Qt::Key_Space);
    EXPECT_EQ(view->stepRow()->expanded(), Kind::build);
    EXPECT_EQ(PipelineStepRow::toolTipFor(Kind::build), "Show the checklist for Build");
}

TEST_F(PipelineStepperViewTest, CirclesAndTracksTakeTheirStatusColours) {
    // Steps: metadata done, screenshots todo, build now; a rejection gives blocked ones.
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        const auto& colors = DesignTokens::palette(scheme);
        auto view = stepper(withoutBuild());
        testing::render(*view, scheme, {720, 0});
        // The card behind the row shows through it.
        const QImage card = view->grab().toImage();
        const auto& row = *view->stepRow();
        // Cropping the card's picture to the row lets the row's own coordinates index the image
        // directly. This relies on the row being a direct child of the card, because pos() is
        // relative to the parent, and on one image pixel per logical pixel.
        const QImage image = card.copy(QRect(row.pos(), row.size()));
        // Offsets count from the circle's centre: (0, 0) hits the dot, 6 or 7 down hits the fill,
        // and 10 up hits the outline.
        const auto at = [&](int index, int dx, int dy) {
            return image.pixelColor(row.circleCenter(index) + QPoint(dx, dy));
        };
        EXPECT_TRUE(testing::near(at(0, 0, 6), colors.success.qcolor(), 8)) << "done fill";
        EXPECT_TRUE(testing::near(at(1, 0, 6), colors.panel.qcolor(), 8)) << "todo fill";
        // The outline checks allow a deviation of 40 instead of 8, since a pixel on a thin curved
        // edge can be blended with its neighbours.
        EXPECT_TRUE(testing::near(at(1, 0, -10), colors.borderStrong.qcolor(), 40)) << "todo outline";
        EXPECT_TRUE(testing::near(at(2, 0, 0), colors.warning.qcolor(), 8)) << "now dot";
        EXPECT_TRUE(testing::near(at(2, 0, 7), colors.panel.qcolor(), 8)) << "now fill";
        EXPECT_TRUE(testing::near(at(2, 0, -10), colors.warning.qcolor(), 40)) << "now outline";
        // Between done and todo: the done step's line out, then the todo step's line in.
        const int gapLeft = row.cellRect(0).right() - 4;
        const int gapRight = row.cellRect(1).left() + 4;
        const int y = row.circleCenter(0).y();
        EXPECT_TRUE(testing::near(image.pixelColor(gapLeft, y), colors.success.qcolor(), 8));
        EXPECT_TRUE(testing::near(image.pixelColor(gapRight, y), colors.border.qcolor(), 8));
        // The first cell draws no line into itself.
        EXPECT_TRUE(testing::near(image.pixelColor(row.cellRect(0).left() + 2, y), colors.panel.qcolor(), 8));

        auto rejected = stepper(ReleasePipeline::make(factsIn("REJECTED")));
        testing::render(*rejected, scheme, {720, 0});
        // Here the row is grabbed by itself, so circleCenter applies without a crop.
        const QImage blocked = rejected->stepRow()->grab().toImage();
        const QPoint submit = rejected->stepRow()->circleCenter(3);
        EXPECT_TRUE(testing::near(blocked.pixelColor(submit + QPoint(-7, 0)), colors.danger.qcolor(), 8))
            << "blocked fill";
    }
}

// One expected button: the version state and build answer that go in, and the title and look that
// must come out.
struct ButtonCase {
    std::string state;
    std::optional<bool> buildReady;
    QString title;
    ButtonStyleKind style;
};

class PipelineStepperButton : public PipelineStepperViewTest,
                              public ::testing::WithParamInterface<ButtonCase> {};

TEST_P(PipelineStepperButton, TheActionFixesTitleAndLook) {
    ReleaseFacts facts = factsIn(GetParam().state);
    facts.buildReady = GetParam().buildReady;
    const ReleasePipeline pipeline = ReleasePipeline::make(facts);
    auto view = stepper(pipeline);
    view->show();
    EXPECT_TRUE(view->actionButton()->isVisible());
    EXPECT_EQ(view->actionButton()->text(), GetParam().title);
    EXPECT_EQ(buttonStyleKindFor(*view->actionButton()), GetParam().style);
    // The body is compared with the pipeline's own text, so the table needs no copy of it.
    EXPECT_EQ(view->body()->text(), QString::fromStdString(pipeline.next.body));
    view->actionButton()->click();
    // Asserted before front() is read, as front() on an empty vector is undefined. The size of 1
    // also shows that one click reports one action.
    ASSERT_EQ(pressed.size(), 1u);
    // The action is dereferenced unchecked, so a table row has to use a state whose hint carries
    // one.
    EXPECT_EQ(pressed.front(), *pipeline.next.action);
}

// The first two rows differ in the build answer alone: false gives the release title, true gives
// the submit title, and both keep the ship look.
INSTANTIATE_TEST_SUITE_P(
    Actions, PipelineStepperButton,
    ::testing::Values(ButtonCase{"PREPARE_FOR_SUBMISSION", false, "Release\u2026", ButtonStyleKind::ship},
                      ButtonCase{"PREPARE_FOR_SUBMISSION", true, "Submit for review", ButtonStyleKind::ship},
                      ButtonCase{"READY_FOR_SALE", true, "Bump version\u2026",
                                 ButtonStyleKind::primaryGradient},
                      ButtonCase{"REJECTED", true, "Open History", ButtonStyleKind::primaryGradient}));

TEST_F(PipelineStepperViewTest, TheButtonFollowsTheHintAndNeedsAHandler) {
    ReleaseFacts facts = factsIn("PREPARE_FOR_SUBMISSION");
    facts.pendingCount = 1;
    auto view = stepper(ReleasePipeline::make(facts));
    view->show();
    EXPECT_EQ(view->actionButton()->text(), "Push changes");
    // The pending count is still 1 here, so the change from "Push changes" to "Pull" shows that a
    // missing context takes precedence over unpushed edits.
    facts.context.reset();
    view->setPipeline(ReleasePipeline::make(facts));
    EXPECT_EQ(view->actionButton()->text(), "Pull");
    EXPECT_EQ(buttonStyleKindFor(*view->actionButton()), ButtonStyleKind::primaryGradient);

    // The same card is reused, so a button that was already visible has to disappear when the new
    // hint has no action.
    view->setPipeline(ReleasePipeline::make(factsIn("WAITING_FOR_REVIEW")));
    EXPECT_FALSE(view->actionButton()->isVisible()) << "a hint without action shows a button";
    // The same facts give a "Release…" button when a handler is present, so its absence here comes
    // from the missing handler.
    auto unhandled = stepper(withoutBuild(), false);
    unhandled->show();
    EXPECT_FALSE(unhandled->actionButton()->isVisible()) << "a host without a handler shows a button";
}

TEST_F(PipelineStepperViewTest, TheBodyKeepsToTwoLinesAndOpenStepsSurviveChanges) {
    ReleasePipeline pipeline = withoutBuild();
    // The 400 letters in a row offer no space to wrap at, which tests the height limit against a
    // word far wider than the 720 pixel card.
    pipeline.next.body = std::string(60, 'x') + " " + std::string(400, 'y') + " tail";
    auto view = stepper(pipeline);
    view->show();
    // The limit is two text lines plus 4 pixels of slack.
    EXPECT_LE(view->body()->height(), 2 * view->body()->fontMetrics().lineSpacing() + 4);

    click(*view, Kind::screenshots);
    ASSERT_TRUE(view->checklist()->isVisible());
    ReleaseFacts facts = factsIn("PREPARE_FOR_SUBMISSION");
    facts.catalog = ReleaseFacts::CatalogCounts{1, 1};
    // The new pipeline arrives while the screenshots step is open. The step must stay open, and
    // its checklist must be showing titles for that same step afterwards.
    view->setPipeline(ReleasePipeline::make(facts));
    EXPECT_EQ(view->stepRow()->expanded(), Kind::screenshots);
    EXPECT_EQ(checklistTitles(*view), std::vector<QString>{"Screenshots on App Store Connect"});
}

TEST_F(PipelineStepperViewTest, GalleryRendersEachStatusAndAnOpenChecklist) {
    auto view = stepper(withoutBuild());
    testing::saveSchemeRenders(*view, "stepper-no-build", {720, 0});
    auto rejected = stepper(ReleasePipeline::make(factsIn("METADATA_REJECTED")));
    testing::saveSchemeRenders(*rejected, "stepper-rejected", {720, 0});
    auto live = stepper(ReleasePipeline::make(factsIn("PENDING_DEVELOPER_RELEASE")));
    testing::saveSchemeRenders(*live, "stepper-release", {720, 0});
    ReleaseFacts unfinished = factsIn("PREPARE_FOR_SUBMISSION");
    unfinished.pendingCount = 5;
    unfinished.missingCount = 3;
    auto editsAndMissing = stepper(ReleasePipeline::make(unfinished));
    testing::saveSchemeRenders(*editsAndMissing, "stepper-edits-and-missing", {720, 0});

    ReleaseFacts facts = factsIn("PREPARE_FOR_SUBMISSION");
    facts.buildReady = true;
    facts.complianceAnswered = false;
    // Starts from empty review info and sets the gaps by hand: a missing phone field, and a demo
    // account that is required but absent.
    ReviewInfoReadiness review(std::nullopt);
    review.missingContactFields = {"phone"};
    review.demoAccountRequired = true;
    review.demoAccountMissing = true;
    facts.reviewInfo = review;
    auto open = stepper(ReleasePipeline::make(facts));
    open->show();
    click(*open, Kind::submit);
    testing::saveSchemeRenders(*open, "stepper-checklist", {720, 0});
    const auto rows = open->checklist()->findChildren<PipelineChecklistRow*>();
    // Stops the test before rows 0 and 2 are indexed if the list is shorter than expected.
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[0]->mark(), ReleasePipeline::Item::Mark::blocked);
    EXPECT_EQ(rows[2]->mark(), ReleasePipeline::Item::Mark::unknown);
}

}  // namespace
}  // namespace vantrel::app
