/*
 * Drives the sheet over a real TestFlightController whose App Store Connect client is a fake, so
 * clicks and key presses run through the controller to recorded client calls and come back as
 * widget states. The fixture answers both listing calls with fixed data, and a test that wants
 * other answers sets them before it opens the sheet. Opening the sheet starts a load by itself;
 * answers arrive later, so checks that depend on them run the event loop through processUntil or
 * waitIdle. Where the state in between matters, a Latch holds one fake call until the test lets it
 * go on.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "Core/Client/ASCError.hpp"
#include "Vantrel/Design/SheetNotice.hpp"
#include "Vantrel/Design/TokenLabel.hpp"
#include "Vantrel/Release/Views/SubmitToTestFlightSheet.hpp"
#include "tests/Vantrel/LogicSupport.hpp"
#include "tests/Vantrel/Metadata/MetadataControllerSupport.hpp"
#include "tests/Vantrel/Release/TestFlightTestSupport.hpp"
#include "tests/Vantrel/Support.hpp"
#include "tests/support/FakeASCClient.hpp"

namespace vantrel::app::testing {
namespace {

using vantrel::testing::FakeASCClient;
using Builds = std::vector<ASCBuildSummary>;
using Groups = TestFlightController::Groups;
using Status = TestFlightController::Status;

constexpr QSize kSize{640, 600};

class SubmitToTestFlightSheetTest : public ::testing::Test {
protected:
    // Declared first, so it is in place before the other members are built and goes away after
    // them.
    ScopedDesignStyle style;
    std::shared_ptr<FakeASCClient> fake = std::make_shared<FakeASCClient>();
    // Belongs to the fixture and not to a sheet, so a test can close one sheet and open another on
    // the state the first one left.
    std::unique_ptr<TestFlightController> controller;
    int handOffs = 0;

    SubmitToTestFlightSheetTest() {
        TestFlightController::Services services{.pool = WorkerPool::shared()};
        // Ignores its argument and hands out the one shared fake, so a handler that a test sets
        // later still takes effect.
        services.clients = [this](const std::string&) -> std::shared_ptr<const ASCClientProtocol> {
            return fake;
        };
        controller = std::make_unique<TestFlightController>(testFlightApp(), std::move(services));
        // One build that can be sent and one that is still processing. Only the first is given an
        // upload date here, which shows up in its picker text.
        fake->setHandler<Builds>("getRecentBuildSummaries", [](const JSON&) {
            ASCBuildSummary ready = buildSummary("build-0001", "VALID", "57", "2.1.0");
            ready.build.attributes.uploadedDate = "2025-03-03T10:11:12-08:00";
            return Builds{ready, buildSummary("build-0000", "PROCESSING", "56", "2.1.0")};
        });
        // The first group is the internal one, which the form ticks by itself; the second is
        // external and brings the review switch.
        fake->setHandler<Groups>("listBetaGroups", [](const JSON&) {
            Groups groups{betaGroup("g-team", "Team", true), betaGroup("g-public", "Public beta", false)};
            groups[1].attributes.publicLinkEnabled = true;
            return groups;
        });
    }

    // The caller owns the sheet and must drop it before the fixture goes, since the sheet works on
    // the controller by reference and the callback captures the fixture. With false the sheet gets
    // an empty std::function, the case in which it offers no new build.
    std::unique_ptr<SubmitToTestFlightSheet> openSheet(bool withHandOff = true) {
        auto sheet = std::make_unique<SubmitToTestFlightSheet>(
            *controller, withHandOff ? std::function<void()>([this] { ++handOffs; }) : nullptr);
        sheet->resize(kSize);
        sheet->show();
        return sheet;
    }

    // A fatal assertion inside a helper ends the helper and not the test that called it: after a
    // timeout the failure is recorded and the test runs on.
    void waitIdle() {
        ASSERT_TRUE(processUntil([&] { return controller->status() == Status::idle(); }));
    }

    // findChild also returns hidden widgets, so finding a notice does not mean it is shown;
    // callers ask isVisibleTo for that.
    static SheetNotice* notice(QWidget& sheet, const char* name) {
        return sheet.findChild<SheetNotice*>(QString::fromLatin1(name));
    }
    static QString statusLine(QWidget& sheet) {
        return sheet.findChild<TokenLabel*>(QStringLiteral("statusLine"))->text();
    }
    // Gives an empty string when there is no report label, so a check on the text fails plainly
    // instead of following a null pointer.
    static QString reportOf(QWidget& sheet) {
        auto* report = sheet.findChild<TokenLabel*>(QStringLiteral("report"));
        return report ? report->text() : QString();
    }
};

TEST_F(SubmitToTestFlightSheetTest, LoadingThenTheFormWithItsPreselection) {
    Latch latch;
    // Replaces the fixture's answer before the sheet opens. The handler blocks a worker until
    // latch.open(), which keeps the sheet in its loading state while this thread looks at it.
    fake->setHandler<Groups>("listBetaGroups", [&](const JSON&) {
        latch.wait();
        return Groups{betaGroup("g-team", "Team", true), betaGroup("g-public", "Public beta", false)};
    });
    auto sheet = openSheet();
    // Once the handler has been reached, the load is certain to be under way and cannot end before
    // the latch opens.
    ASSERT_TRUE(processUntil([&] { return latch.reached(); }));
    EXPECT_EQ(statusLine(*sheet), "Loading TestFlight state…");
    EXPECT_FALSE(sheet->sendButton()->isEnabled());
    EXPECT_FALSE(notice(*sheet, "blocker")->isVisibleTo(sheet.get()));
    EXPECT_FALSE(sheet->buildPicker()->isVisibleTo(sheet.get()));
    saveSchemeRenders(*sheet, QStringLiteral("testflight-loading"), kSize);
    latch.open();
    waitIdle();

    EXPECT_EQ(statusLine(*sheet), "");
    ASSERT_EQ(sheet->buildPicker()->count(), 2);
    // Index 0 is the VALID build. With it and the internal group chosen beforehand, Send is ready
    // without a single click.
    EXPECT_EQ(sheet->buildPicker()->currentIndex(), 0);
    // The stamp 10:11 at -08:00 is 18:11 UTC, so both clocks give the day 2025-03-03. An entry
    // without a date ends after its state.
    EXPECT_EQ(sheet->buildPicker()->itemText(0), "v2.1.0 (57) · Ready · 2025-03-03");
    EXPECT_EQ(sheet->buildPicker()->itemText(1), "v2.1.0 (56) · Processing");
    ASSERT_EQ(sheet->groupBoxes().size(), 2u);
    EXPECT_TRUE(sheet->groupBoxes()[0]->isChecked());
    EXPECT_FALSE(sheet->groupBoxes()[1]->isChecked());
    EXPECT_TRUE(sheet->sendButton()->isEnabled());
    EXPECT_TRUE(sheet->sendButton()->isDefault());
    EXPECT_FALSE(sheet->reviewSwitch()->isVisibleTo(sheet.get()));

    // Ticking the external group brings the review switch; the switch writes into the controller.
    sheet->groupBoxes()[1]->click();
    EXPECT_TRUE(controller->includesExternalGroups());
    EXPECT_TRUE(sheet->reviewSwitch()->isVisibleTo(sheet.get()));
    EXPECT_TRUE(sheet->reviewSwitch()->isChecked());
    sheet->reviewSwitch()->click();
    EXPECT_FALSE(controller->submitForExternalReview());
    saveSchemeRenders(*sheet, QStringLiteral("testflight-form"), kSize);

    // Picking the processing build: the blocker, and no Send.
    sheet->buildPicker()->setCurrentIndex(1);
    // QComboBox emits activated only for a user's choice, not for setCurrentIndex, so the test
    // sends the signal itself.
    Q_EMIT sheet->buildPicker()->activated(1);
    EXPECT_EQ(controller->selectedBuildId(), "build-0000");
    EXPECT_TRUE(notice(*sheet, "blocker")->isVisibleTo(sheet.get()));
    EXPECT_FALSE(sheet->sendButton()->isEnabled());
    // A selection that is not listed shows no entry.
    controller->setSelectedBuildId("elsewhere");
    // No event loop runs between the two calls, so the picker has to follow the controller at
    // once. -1 is QComboBox's index for no current item.
    EXPECT_EQ(sheet->buildPicker()->currentIndex(), -1);
}

TEST_F(SubmitToTestFlightSheetTest, EmptyListsAndAFailedLoad) {
    fake->setHandler<Builds>("getRecentBuildSummaries", [](const JSON&) { return Builds{}; });
    fake->setHandler<Groups>("listBetaGroups", [](const JSON&) { return Groups{}; });
    auto sheet = openSheet();
    waitIdle();
    // Collected once and used again after the second load, so the sheet has to keep these widgets
    // and only show or hide them.
    const QList<SheetNotice*> notices = sheet->findChildren<SheetNotice*>();
    // Compares the start of the text only, and counts a notice only while it is visible.
    const auto shown = [&](const QString& start) {
        for (auto* each : notices)
            if (each->isVisibleTo(sheet.get()) && each->label()->text().startsWith(start))
                return true;
        return false;
    };
    EXPECT_TRUE(
        shown("No recent iOS builds on App Store Connect. Upload one with Release first, then come back."));
    EXPECT_TRUE(shown("No beta groups on App Store Connect yet"));
    EXPECT_TRUE(shown("No VALID build yet."));

    // Only the group listing fails; the build listing still answers. One failed call is enough for
    // the load error.
    fake->enqueueFailure("listBetaGroups", ASCError::networkFailure("Offline."));
    controller->refresh(nullptr, {});
    waitIdle();
    ASSERT_TRUE(notice(*sheet, "loadError")->isVisibleTo(sheet.get()));
    EXPECT_TRUE(notice(*sheet, "loadError")->label()->text().startsWith("Couldn't load TestFlight state: "));
    EXPECT_EQ(notice(*sheet, "loadError")->kind(), SheetNotice::Kind::danger);
    // After a failed load an empty list says nothing about the account, so the empty-list notices
    // and the blocker give way to the error.
    EXPECT_FALSE(shown("No recent iOS builds"));
    EXPECT_FALSE(shown("No beta groups"));
    EXPECT_FALSE(notice(*sheet, "blocker")->isVisibleTo(sheet.get()));
    saveSchemeRenders(*sheet, QStringLiteral("testflight-load-failed"), kSize);
}

TEST_F(SubmitToTestFlightSheetTest, ReturnIsALineBreakInTheTextAndCtrlReturnSends) {
    auto sheet = openSheet();
    waitIdle();
    sheet->activateWindow();
    sheet->whatToTestEditor()->setFocus();
    QTest::keyClicks(sheet->whatToTestEditor(), QStringLiteral("Line one"));
    QTest::keyClick(sheet->whatToTestEditor(), Qt::Key_Return);
    QTest::keyClicks(sheet->whatToTestEditor(), QStringLiteral("Line two"));
    // The text is already in the controller before anything is sent, so typing alone passes it on.
    EXPECT_EQ(controller->whatToTest(), "Line one\nLine two");
    // Send is the default button of the form, so a Return that got past the editor would have
    // started a submission.
    EXPECT_EQ(fake->callCount("attachBuildToBetaGroup"), 0u);
    EXPECT_FALSE(controller->outcome());

    QTest::keyClick(sheet->whatToTestEditor(), Qt::Key_Return, Qt::ControlModifier);
    ASSERT_TRUE(processUntil([&] { return controller->outcome().has_value(); }));
    EXPECT_TRUE(controller->outcome()->success);
    EXPECT_EQ(fake->calls("createBetaBuildLocalization")[0].arguments["whatsNew"], "Line one\nLine two");
    // The outcome and the sheet's own flag are waited for one after the other, so the test does
    // not rely on both changing in the same turn.
    ASSERT_TRUE(processUntil([&] { return !sheet->inFlight(); }));
    EXPECT_TRUE(sheet->doneButton()->isVisible());
    // Done has taken over as the default button, which is what lets a plain Return close the
    // dialog below.
    EXPECT_TRUE(sheet->doneButton()->isDefault());
    EXPECT_FALSE(sheet->sendButton()->isVisible());
    EXPECT_TRUE(reportOf(*sheet).contains("✓ Attached to: Team"));
    saveSchemeRenders(*sheet, QStringLiteral("testflight-done"), kSize);

    // Return on the outcome is Done.
    QTest::keyClick(sheet.get(), Qt::Key_Return);
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_EQ(sheet->result(), QDialog::Accepted);
}

TEST_F(SubmitToTestFlightSheetTest, AFailureOffersTryAgainAndTheNewBuildOnlyWithAHandOff) {
    // The second send must fail like the first, because the button for a new version is looked up
    // on its outcome. A failure queued for one call would not do.
    fake->setFailure("attachBuildToBetaGroup",
                     ASCError::apiErrors({{"409", "ENTITY_ERROR", "Build rejected", "BETA_REJECTED"}}));
    auto sheet = openSheet();
    waitIdle();
    sheet->sendButton()->click();
    ASSERT_TRUE(processUntil([&] { return controller->outcome().has_value() && !sheet->inFlight(); }));
    EXPECT_TRUE(sheet->closeButton()->isVisible());
    EXPECT_TRUE(sheet->tryAgainButton()->isVisible());
    EXPECT_FALSE(sheet->doneButton()->isVisible());
    auto* card = sheet->findChild<QWidget*>(QStringLiteral("newBuildCard"));
    ASSERT_TRUE(card);
    // The ID is cut to its first eight characters: build-0001 becomes build-00.
    EXPECT_TRUE(reportOf(*sheet).startsWith("Build v2.1.0 (57) (id build-00)"));
    saveSchemeRenders(*sheet, QStringLiteral("testflight-failed"), kSize);

    // Try again: the form with the same choices, without a reload.
    const auto listings = fake->callCount("listBetaGroups");
    // The checks follow without a wait, so going back to the form has to happen within the click.
    sheet->tryAgainButton()->click();
    EXPECT_FALSE(controller->outcome());
    EXPECT_TRUE(sheet->sendButton()->isVisible());
    EXPECT_EQ(fake->callCount("listBetaGroups"), listings);
    EXPECT_TRUE(sheet->groupBoxes()[0]->isChecked());

    // The hand-off closes the sheet first.
    sheet->sendButton()->click();
    ASSERT_TRUE(processUntil([&] { return controller->outcome().has_value() && !sheet->inFlight(); }));
    sheet->findChild<QPushButton*>(QStringLiteral("buildNewVersion"))->click();
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_EQ(handOffs, 1);

    // Without a hand-off there is no card; Escape is Close.
    auto plain = openSheet(false);
    // The controller still holds the failed outcome when this sheet opens; opening clears it, so
    // the form with its Send button is back after the load.
    waitIdle();
    plain->sendButton()->click();
    ASSERT_TRUE(processUntil([&] { return controller->outcome().has_value() && !plain->inFlight(); }));
    EXPECT_FALSE(plain->findChild<QWidget*>(QStringLiteral("newBuildCard")));
    QTest::keyClick(plain.get(), Qt::Key_Escape);
    EXPECT_FALSE(plain->isVisible());
    EXPECT_EQ(plain->result(), QDialog::Rejected);
}

TEST_F(SubmitToTestFlightSheetTest, CancelDuringASubmissionClosesAndTheSubmissionCompletes) {
    Latch attach;
    // Holds the submission at its attach step, so that the sheet can be closed while it is surely
    // still running.
    fake->setHandler<void>("attachBuildToBetaGroup", [&](const JSON&) { attach.wait(); });
    auto sheet = openSheet();
    waitIdle();
    sheet->sendButton()->click();
    ASSERT_TRUE(processUntil([&] { return attach.reached(); }));
    // Waited for separately, because the worker can reach the fake call before this thread has
    // handled the progress message.
    ASSERT_TRUE(processUntil([&] { return statusLine(*sheet) == "Attaching to beta groups…"; }));
    EXPECT_FALSE(sheet->sendButton()->isEnabled());
    // Send is off because of the running submission, not because something blocks it, so no
    // blocker may show.
    EXPECT_FALSE(notice(*sheet, "blocker")->isVisibleTo(sheet.get()));
    EXPECT_TRUE(sheet->whatToTestEditor()->isEnabled());

    sheet->cancelButton()->click();
    EXPECT_FALSE(sheet->isVisible());
    // Destroys the sheet instead of only hiding it, which shows that the submission belongs to the
    // controller and needs no view to finish.
    sheet.reset();
    attach.open();
    ASSERT_TRUE(processUntil([&] { return controller->outcome().has_value(); }));
    EXPECT_TRUE(controller->outcome()->success);

    // The next opening's refresh gives way to the form again.
    auto again = openSheet();
    // Checked before waitIdle on purpose: the old outcome goes when the sheet opens, not when the
    // new listings arrive.
    EXPECT_FALSE(controller->outcome());
    waitIdle();
    EXPECT_TRUE(again->sendButton()->isVisible());
}

TEST_F(SubmitToTestFlightSheetTest, EscapeClosesTheFormAndStopsItsRefresh) {
    Latch latch;
    fake->setHandler<Groups>("listBetaGroups", [&](const JSON&) {
        latch.wait();
        return Groups{};
    });
    auto sheet = openSheet();
    ASSERT_TRUE(processUntil([&] { return latch.reached(); }));
    // Escape comes while the listing is still held, so it meets a refresh that has not finished.
    QTest::keyClick(sheet.get(), Qt::Key_Escape);
    EXPECT_FALSE(sheet->isVisible());
    // The handler must be let go even after the sheet is closed, or the worker would stay blocked
    // on a latch local to this test.
    latch.open();
    waitIdle();
    // A refresh stopped by closing ends as idle and does not count as a failed load.
    EXPECT_EQ(controller->loadError(), std::nullopt);
}

}  // namespace
}  // namespace vantrel::app::testing
