// The pending-changes review on a fake controller: the initial ticks, the counts, the titles, stale
// ids after a pull, the push and what the selection keeps, and when the sheet closes itself.
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "Vantrel/Metadata/DiffViewModel.hpp"
#include "tests/support/FakePushReviewController.hpp"

namespace vantrel::app {
namespace {

using vantrel::testing::FakePushReviewController;
using Kind = OperationStatus::Kind;

// Takes the new local text before the old remote one, the reverse of PendingChange's constructor.
// Both are strings, so mixing them up would still compile. The resulting id is locale/field, for
// example de-DE/name.
PendingChange change(const std::string& locale, FieldType field, std::string local,
                     std::string remote = "old") {
    return PendingChange(locale, field, std::move(remote), std::move(local), false);
}

// One character over the 100 that keywords may have, which is what leaves its row unticked at
// first.
const std::string tooLong(101, 'k');

// Two changes within their limits and one over it, so the first showing ticks 2 of 3.
std::vector<PendingChange> threeChanges() {
    return {change("de-DE", FieldType::name, "Notizen"), change("en-US", FieldType::keywords, tooLong),
            change("en-US", FieldType::subtitle, "Write it down")};
}

std::vector<std::string> ids(const std::vector<PendingChange>& changes) {
    std::vector<std::string> out;
    for (const auto& c : changes)
        out.push_back(c.id());
    return out;
}

class DiffViewModelTest : public ::testing::Test {
protected:
    // Outlives the model each test builds on it. Tests play a pull or a push by changing its
    // pending list and status after the model exists, and the model follows.
    FakePushReviewController controller_;
};

TEST_F(DiffViewModelTest, FirstShowingTicksEveryChangeWithinItsLimitOnce) {
    controller_.setPending(threeChanges());
    DiffViewModel model(controller_);
    // Construction ticks nothing; the initial ticks are derived by the first shown().
    EXPECT_TRUE(model.selection().empty());
    model.shown();
    EXPECT_EQ(model.selection(), (std::set<std::string>{"de-DE/name", "en-US/subtitle"}));
    EXPECT_EQ(model.counterText(), QStringLiteral("2 of 3 selected"));
    EXPECT_EQ(model.selectionButtonTitle(), QStringLiteral("Select all"));

    // Deriving the ticks a second time would bring this one back and undo the user's choice.
    model.setSelected("de-DE/name", false);
    model.shown();  // shown again: nothing derived anew
    EXPECT_EQ(model.selection(), (std::set<std::string>{"en-US/subtitle"}));
}

TEST_F(DiffViewModelTest, SelectAllIncludesOverLimitChangesAndSelectNoneEmpties) {
    controller_.setPending(threeChanges());
    DiffViewModel model(controller_);
    model.shown();
    // With 2 of 3 ticked this ticks the rest, the 101-character keywords included: the limit
    // steers only the initial ticks. Once all are ticked, the same call clears them.
    model.toggleAll();
    EXPECT_EQ(model.selectedPendingCount(), 3);
    EXPECT_EQ(model.selectionButtonTitle(), QStringLiteral("Select none"));
    model.toggleAll();
    EXPECT_TRUE(model.selection().empty());
    EXPECT_EQ(model.selectionButtonTitle(), QStringLiteral("Select all"));
}

struct TitleCase {
    int selected;
    const char* push;
    const char* alert;
    bool enabled;
};

class DiffViewTitleTest : public ::testing::TestWithParam<TitleCase> {};

TEST_P(DiffViewTitleTest, PushAndAlertTitlesCountTheSelection) {
    FakePushReviewController controller;
    controller.setPending({change("de-DE", FieldType::name, "a"), change("fr-FR", FieldType::name, "b")});
    DiffViewModel model(controller);
    const std::vector<std::string> order{"de-DE/name", "fr-FR/name"};
    // shown() is not called here, so the selection starts empty and the loop ticks exactly the
    // first `selected` ids.
    for (int i = 0; i < GetParam().selected; ++i)
        model.setSelected(order[std::size_t(i)], true);
    EXPECT_EQ(model.pushTitle(), QString::fromUtf8(GetParam().push));
    EXPECT_EQ(model.confirmationTitle(), QString::fromUtf8(GetParam().alert));
    EXPECT_EQ(model.canPush(), GetParam().enabled);
}

INSTANTIATE_TEST_SUITE_P(
    Counts, DiffViewTitleTest,
    ::testing::Values(TitleCase{0, "Push 0 changes", "Push 0 changes to App Store Connect?", false},
                      TitleCase{1, "Push 1 change", "Push 1 change to App Store Connect?", true},
                      TitleCase{2, "Push 2 changes", "Push 2 changes to App Store Connect?", true}));

// Counts, titles and the push cover only ids that are both ticked and still pending. Of the two
// ticked here only en-US/subtitle remains; fr-FR/name arrived unticked, which gives 1 of 2.
TEST_F(DiffViewModelTest, IdsThatStoppedBeingPendingAreNotCountedOrPushed) {
    controller_.setPending(threeChanges());
    DiffViewModel model(controller_);
    model.shown();  // de-DE/name and en-US/subtitle
    // A pull finished meanwhile: de-DE/name is no longer pending, a new change is.
    controller_.setPending({change("en-US", FieldType::subtitle, "Write it down"),
                            change("fr-FR", FieldType::name, "Notes FR")});
    EXPECT_EQ(model.counterText(), QStringLiteral("1 of 2 selected"));
    EXPECT_EQ(model.pushTitle(), QStringLiteral("Push 1 change"));
    EXPECT_EQ(model.confirmationTitle(), QStringLiteral("Push 1 change to App Store Connect?"));
    model.push();
    // Stops the test when nothing was pushed, since the next line indexes the first push.
    ASSERT_EQ(controller_.pushes.size(), 1u);
    EXPECT_EQ(ids(controller_.pushes[0]), (std::vector<std::string>{"en-US/subtitle"}));
}

TEST_F(DiffViewModelTest, PushSendsTheSelectionInPendingOrderAndBusyDisablesTheFooter) {
    controller_.setPending(threeChanges());
    DiffViewModel model(controller_);
    model.shown();
    // Ticked last but expected in the middle of the push, so the order is not that of ticking.
    model.setSelected("en-US/keywords", true);
    model.push();
    ASSERT_EQ(controller_.pushes.size(), 1u);
    EXPECT_EQ(ids(controller_.pushes[0]),
              (std::vector<std::string>{"de-DE/name", "en-US/keywords", "en-US/subtitle"}));

    // The push's progress is played by hand. The numbers are done and total, which give the text
    // 1/3 and the fraction 1.0 / 3.
    controller_.setStatus({Kind::pushing, 1, 3, "de-DE · name"});
    EXPECT_FALSE(model.canPush());
    EXPECT_FALSE(model.canClose());
    const auto line = model.statusLine();
    EXPECT_EQ(line.kind, DiffViewModel::StatusLine::Kind::progress);
    EXPECT_EQ(line.text, QStringLiteral("1/3 · de-DE · name"));
    EXPECT_DOUBLE_EQ(line.fraction, 1.0 / 3);
    // Rows stay usable while busy.
    model.setSelected("de-DE/name", false);
    EXPECT_FALSE(model.isSelected("de-DE/name"));
}

// Dividing 0 by 0 would give NaN, which no bar can draw; the model has to answer 0 while the total
// is not known yet.
TEST_F(DiffViewModelTest, PushingWithTotalZeroShowsAnEmptyBar) {
    controller_.setStatus({Kind::pushing, 0, 0, "Resolving ASC IDs…"});
    DiffViewModel model(controller_);
    EXPECT_DOUBLE_EQ(model.statusLine().fraction, 0);
}

TEST_F(DiffViewModelTest, PartialFailureKeepsTheFailedChangesTickedAndShowsTheMessage) {
    controller_.setPending(threeChanges());
    DiffViewModel model(controller_);
    model.shown();
    // Attached before the push, so that a close at any later step would be counted.
    QSignalSpy closes(&model, &DiffViewModel::closeRequested);
    model.push();
    controller_.setStatus({Kind::pushing, 0, 2, "Resolving ASC IDs…"});
    // de-DE/name went through; en-US/subtitle failed and stays pending.
    controller_.setPending({change("en-US", FieldType::keywords, tooLong),
                            change("en-US", FieldType::subtitle, "Write it down")});
    controller_.setStatus({Kind::failed, 0, 0, "Pushed 1 · 1 failed.\nFirst error: 409"});
    // The pushed id has left the selection along with the pending list, and the over-limit
    // keywords, never ticked, did not slip in. Pressing push again would therefore send just the
    // failed change.
    EXPECT_EQ(model.selection(), (std::set<std::string>{"en-US/subtitle"}));
    const auto line = model.statusLine();
    EXPECT_EQ(line.kind, DiffViewModel::StatusLine::Kind::dangerNotice);
    EXPECT_EQ(line.text, QStringLiteral("Pushed 1 · 1 failed.\nFirst error: 409"));
    EXPECT_EQ(closes.count(), 0);
}

// A translation's error is the banner's news, not the push review's.
TEST_F(DiffViewModelTest, AFailureOfAnotherOperationIsNotShownAsThePushs) {
    // Covers both ways a foreign failure can turn up: already there when the sheet opens, and
    // arriving while it is open. No push() was made, so neither belongs to this sheet.
    controller_.setStatus({Kind::failed, 0, 0, "Translated 3 · 1 error"});
    controller_.setPending({change("de-DE", FieldType::name, "a")});
    DiffViewModel model(controller_);
    model.shown();
    EXPECT_EQ(model.statusLine().kind, DiffViewModel::StatusLine::Kind::sentence);
    controller_.setStatus({Kind::translating, 1, 2, "de-DE · name"});
    controller_.setStatus({Kind::failed, 0, 0, "Translated 1 · 1 error"});
    EXPECT_EQ(model.statusLine().kind, DiffViewModel::StatusLine::Kind::sentence);
}

// A screenshot transfer shows a status of its own, yet the session is busy all the same.
TEST_F(DiffViewModelTest, AScreenshotTransferDisablesPushWithItsReasonButNotClosing) {
    controller_.setPending({change("de-DE", FieldType::name, "a")});
    DiffViewModel model(controller_);
    model.shown();
    EXPECT_EQ(model.pushTooltip(), QString::fromUtf8(diffPushTooltip));

    // Leaves the status itself untouched, so canPush() cannot go by the status alone. Unlike a
    // running push, a transfer does not hold the sheet open.
    controller_.setTransferring(true);
    EXPECT_FALSE(model.canPush());
    EXPECT_EQ(model.pushTooltip(), QStringLiteral("Another operation is running."));
    EXPECT_TRUE(model.canClose());

    controller_.setTransferring(false);
    EXPECT_TRUE(model.canPush());
    EXPECT_EQ(model.pushTooltip(), QString::fromUtf8(diffPushTooltip));
}

// The transfer began while the confirmation was up: the refusal is said, and the sheet does not take
// the next failure of another operation for its push's.
TEST_F(DiffViewModelTest, ARefusedPushSaysSoAndLeavesNothingAwaited) {
    controller_.setPending({change("de-DE", FieldType::name, "a"), change("fr-FR", FieldType::name, "b")});
    DiffViewModel model(controller_);
    model.shown();
    QSignalSpy changes(&model, &DiffViewModel::changed);
    controller_.setTransferring(true);
    model.push();
    // The fake records a refused push too: an entry here means that the controller was asked, not
    // that anything was sent.
    ASSERT_EQ(controller_.pushes.size(), 1u);
    // One signal would be explained by the transfer's start alone; the refusal has to announce
    // itself as well, or a view would keep its old status line. Further signals are allowed.
    EXPECT_GE(changes.count(), 2);
    auto line = model.statusLine();
    EXPECT_EQ(line.kind, DiffViewModel::StatusLine::Kind::dangerNotice);
    EXPECT_EQ(line.text, QStringLiteral("Another operation is running."));
    model.overwrite("de-DE/name");
    EXPECT_EQ(model.statusLine().text, QStringLiteral("Another operation is running."));

    // The notice lasts only as long as its reason. After that a translation fails, and since the
    // refused push is no longer awaited, the plain sentence stays.
    controller_.setTransferring(false);
    EXPECT_EQ(model.statusLine().kind, DiffViewModel::StatusLine::Kind::sentence);
    controller_.setStatus({Kind::translating, 1, 2, "de-DE · name"});
    controller_.setStatus({Kind::failed, 0, 0, "Translated 1 · 1 error"});
    EXPECT_EQ(model.statusLine().kind, DiffViewModel::StatusLine::Kind::sentence);
    // A refusal costs no ticks, so the same push can be tried again.
    EXPECT_EQ(model.selection(), (std::set<std::string>{"de-DE/name", "fr-FR/name"}));
}

// Walks through three completed statuses: one from before the sheet opened, one that leaves
// fr-FR/name pending, and one that leaves nothing. Only the last may close the sheet.
TEST_F(DiffViewModelTest, ClosesOnlyOnALaterCompletedStatusWithNothingPending) {
    controller_.setStatus({Kind::completed, 0, 0, "Pulled."});
    controller_.setPending({change("de-DE", FieldType::name, "a"), change("fr-FR", FieldType::name, "b")});
    DiffViewModel model(controller_);
    QSignalSpy closes(&model, &DiffViewModel::closeRequested);
    model.shown();
    EXPECT_EQ(closes.count(), 0);  // opened on a completed status

    model.setSelected("fr-FR/name", false);
    model.push();
    controller_.setStatus({Kind::pushing, 0, 1, ""});
    // The pending list shrinks before the completed status arrives, because that status is judged
    // by what is still pending.
    controller_.setPending({change("fr-FR", FieldType::name, "b")});
    controller_.setStatus({Kind::completed, 0, 0, "Pushed 1 field to App Store Connect."});
    EXPECT_EQ(closes.count(), 0);  // an unselected change is left
    EXPECT_EQ(model.statusLine().text,
              QStringLiteral(
                  "Review what will change before you push. Fields over their limit are unchecked — Apple "
                  "would reject them."));

    // The change was unticked before the first push, and that push did not tick it again, so it
    // has to be picked here.
    model.setSelected("fr-FR/name", true);
    model.push();
    controller_.setStatus({Kind::pushing, 0, 1, ""});
    controller_.setPending({});
    controller_.setStatus({Kind::completed, 0, 0, "Pushed 1 field to App Store Connect."});
    EXPECT_EQ(closes.count(), 1);
}

TEST_F(DiffViewModelTest, NothingPendingShowsTheEmptyTexts) {
    DiffViewModel model(controller_);
    model.shown();
    // No value at all, rather than a text such as "0 of 0 selected".
    EXPECT_FALSE(model.counterText());
    EXPECT_EQ(model.cancelTitle(), QStringLiteral("Close"));
    EXPECT_EQ(model.statusLine().text,
              QStringLiteral("Nothing to push — local matches the last-pulled App Store Connect snapshot."));
    // The title follows the pending list directly; no second shown() is needed.
    controller_.setPending({change("de-DE", FieldType::name, "a")});
    EXPECT_EQ(model.cancelTitle(), QStringLiteral("Cancel"));
}

// These lookups need no model or controller, as they depend on nothing but the kind or the field.
TEST(DiffViewBadgeTest, KindsAndFieldsHaveTheirLabels) {
    EXPECT_EQ(DiffViewModel::kindBadge(ChangeKind::added).label, QStringLiteral("Add"));
    EXPECT_EQ(DiffViewModel::kindBadge(ChangeKind::cleared).systemImage, QStringLiteral("minus.circle.fill"));
    EXPECT_EQ(DiffViewModel::kindBadge(ChangeKind::modified).tone, DiffViewModel::BadgeTone::info);
    EXPECT_EQ(DiffViewModel::fieldLabel(FieldType::releaseNotes), QStringLiteral("What's new"));
    EXPECT_EQ(DiffViewModel::fieldLabel(FieldType::promotionalText), QStringLiteral("Promotional text"));
}

}  // namespace
}  // namespace vantrel::app
