// The review submission sheet over a real review-submission controller, its metadata controller, the
// release readiness and the stand-in App Store Connect: its
// states as a table, the submission with the compliance switch off, the failure with its report and
// the missing-build guidance, the keys, and closing during a submission.
#include "Vantrel/Release/Views/SubmitReviewSheet.hpp"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>

#include "Core/Stores/ContextsStore.hpp"
#include "Vantrel/Design/SheetHeader.hpp"
#include "Vantrel/Design/SheetNotice.hpp"
#include "Vantrel/Design/SheetStat.hpp"
#include "Vantrel/Design/TokenLabel.hpp"
#include "Vantrel/Release/SubmitReviewTexts.hpp"
#include "tests/Vantrel/Release/ReviewSubmissionSupport.hpp"
#include "tests/Vantrel/Support.hpp"

namespace vantrel::app::testing {
namespace {

using vantrel::testing::StandInASC;
using NoticeKind = SheetNotice::Kind;

// Replaces the builds of the first app; an empty array makes an app without any build. The 2
// passed here is the count that the "Locales" tile shows later.
JSON worldWithBuilds(JSON builds) {
    JSON world = vantrel::testing::StandInMetadataWorld::appWithLocales(2);
    world["apps"][0]["builds"] = std::move(builds);
    return world;
}

// The marketing version matches the 2.1 of the context below, which ties the build to the version
// being submitted. The number 7 and the id b1 turn up again in the failure report as "build #7
// (b1)".
JSON validBuild() {
    return JSON::array({JSON{{"id", "b1"},
                             {"platform", "IOS"},
                             {"marketingVersion", "2.1"},
                             {"version", "7"},
                             {"processingState", "VALID"}}});
}

// Sets up a two-locale app with an editable 2.1 version and opens sheets over it. Tests call
// controller() first, then sheet(), then wait with settled() before they rely on the build answer.
// The builds come in through the constructor so that a derived fixture can choose another world.
class SubmitReviewSheetTest : public ReviewSubmissionFixture {
protected:
    explicit SubmitReviewSheetTest(JSON builds = validBuild())
        : ReviewSubmissionFixture(worldWithBuilds(std::move(builds))) {}

    const PlatformContext next{ASCPlatform::iOS, AppStoreVersionStateClass::editable, "2.1",
                               "PREPARE_FOR_SUBMISSION", "v1"};

    // The metadata controller, with the release readiness and the review-submission controller the
    // sheets are made over.
    std::shared_ptr<MetadataController> controller(int pendingEdits = 0) {
        const ManagedApp app = makeApp();
        // The context and the locale files are written before makeController, so the controller
        // finds them in place from its start.
        ContextsStore(root).save({next}, "IOS-editable");
        const MetadataFolder folder = MetadataFolder(root).scoped(next);
        // Writing the same name as value and as shadow leaves both locales without a pending edit.
        for (const char* locale : {"en-US", "de-DE"}) {
            folder.write("Notes", locale, FieldType::name);
            folder.writeShadow("Notes", locale, FieldType::name);
        }
        // An edit is a value that differs from its shadow. 1 changes en-US, 2 changes de-DE as
        // well, and larger numbers still give two edits.
        if (pendingEdits > 0)
            folder.write("Notes, better", "en-US", FieldType::name);
        if (pendingEdits > 1)
            folder.write("Notizen", "de-DE", FieldType::name);
        std::shared_ptr<MetadataController> metadata = makeController(app);
        // Assigning these destroys the previous objects, so controller() must not run again while
        // a sheet made from them is open.
        readiness = makeReadiness(metadata);
        review = makeReview(metadata);
        return metadata;
    }

    // Needs controller() to have run, because review and readiness are null until then and are
    // dereferenced here. Passing false gives the sheet an empty callback, meaning there is no
    // build sheet to open.
    std::unique_ptr<SubmitReviewSheet> sheet(bool withBuildSheet = true) {
        auto made = std::make_unique<SubmitReviewSheet>(
            *review, *readiness,
            withBuildSheet ? std::function<void()>([this] { ++buildSheets; }) : std::function<void()>());
        made->resize(600, 560);
        made->show();
        return made;
    }

    // Waits for both the build answer and an idle controller, since either can come first. A check
    // that fails gives no answer to wait for here, so that test waits on buildCheckFailure()
    // instead.
    bool settled(MetadataController& metadata) const {
        return processUntil(
            [&] { return readiness->editableBuildIsReady().has_value() && !metadata.isBusy(); });
    }

    // Label and value are paired in display order, so a single comparison covers the texts, their
    // order and the number of tiles.
    static std::vector<std::pair<QString, QString>> tiles(const SubmitReviewSheet& view) {
        std::vector<std::pair<QString, QString>> shown;
        for (auto* tile : view.tiles())
            shown.emplace_back(tile->label()->text(), tile->valueLabel()->text());
        return shown;
    }

    static std::vector<std::pair<NoticeKind, QString>> notices(const SubmitReviewSheet& view) {
        std::vector<std::pair<NoticeKind, QString>> shown;
        for (auto* notice : view.notices())
            shown.emplace_back(notice->kind(), notice->label()->text());
        return shown;
    }

    std::vector<std::string> requestsTo(const std::string& method, const std::string& prefix) const {
        std::vector<std::string> paths;
        // A prefix match also catches paths below the given one: "/v1/builds" covers
        // "/v1/builds/b1". "/v1/reviewSubmissions" does not match "/v1/reviewSubmissionItems", as
        // they part at the "s".
        for (const auto& request : standIn.requests())
            if (request.method == method && request.path.starts_with(prefix))
                paths.push_back(request.path);
        return paths;
    }

    // Submits with the Return key, so it also depends on Submit being the default button. The
    // checks use EXPECT because ASSERT cannot be used in a function that returns a value; if the
    // wait fails, a default Outcome is returned instead of reading an empty optional.
    SubmitReviewSheet::Outcome submitAndWait(SubmitReviewSheet& view) {
        QTest::keyClick(&view, Qt::Key_Return);
        EXPECT_TRUE(view.inFlight());
        EXPECT_TRUE(processUntil([&] { return view.outcome().has_value(); }));
        return view.outcome().value_or(SubmitReviewSheet::Outcome{});
    }

    ScopedDesignStyle style;
    int buildSheets = 0;
    std::unique_ptr<ReleaseReadiness> readiness;
    std::unique_ptr<ReviewSubmissionController> review;
};

TEST_F(SubmitReviewSheetTest, ReadyShowsTheTilesAndSubmitsOnReturnWithoutDeclaringWhenTheSwitchIsOff) {
    std::vector<std::string> askedFor;
    // Returning false turns the declaration off, and the recorded bundle ids show afterwards that
    // the switch was consulted.
    complianceSwitch = [&](const std::string& bundleId, ASCPlatform) {
        askedFor.push_back(bundleId);
        return false;
    };
    auto metadata = controller();
    auto view = sheet();
    EXPECT_EQ(view->minimumSize(), QSize(560, 480));
    EXPECT_EQ(view->header()->titleLabel()->text(), "Submit for review");
    EXPECT_TRUE(view->header()->contextLabel()->text().startsWith("Notes · iOS · v2.1"));
    ASSERT_TRUE(settled(*metadata));
    EXPECT_EQ(tiles(*view), (std::vector<std::pair<QString, QString>>{
                                {"Locales", "2"}, {"Unpushed edits", "0"}, {"Build", "attached"}}));
    // The build tile is the last one, which is why the tests reach it with back().
    EXPECT_EQ(view->tiles().back()->tone(), StateTone::live);
    EXPECT_TRUE(notices(*view).empty());
    EXPECT_TRUE(view->submitButton()->isEnabled());
    EXPECT_TRUE(view->submitButton()->isDefault());
    saveSchemeRenders(*view, "review-ready", {600, 560});

    // The build keeps its unanswered compliance.
    auto& second = view;
    // The name second refers to the sheet already open, so the result below replaces the ready
    // state in the same window.
    const auto outcome = submitAndWait(*second);
    // Comparing with a one-element list also proves that the switch was asked exactly once.
    EXPECT_EQ(askedFor, std::vector<std::string>{"com.example.notes"});
    EXPECT_TRUE(outcome.success) << outcome.message;
    EXPECT_TRUE(requestsTo("PATCH", "/v1/builds").empty()) << "the switch off still declared compliance";
    EXPECT_EQ(notices(*second).front(),
              (std::pair<NoticeKind, QString>{NoticeKind::success, "Submitted v2.1 for review."}));
    EXPECT_TRUE(second->closeButton()->isVisible());
    EXPECT_TRUE(second->pullButton()->isVisible());
    EXPECT_FALSE(second->tryAgainButton()->isVisible());
    auto* id = second->findChild<TokenLabel*>("submissionId");
    ASSERT_NE(id, nullptr);
    EXPECT_FALSE(id->text().isEmpty());
    saveSchemeRenders(*second, "review-submitted", {600, 560});

    // Return after a success pulls, then closes.
    QTest::keyClick(second.get(), Qt::Key_Return);
    // The sheet stays open while the pull runs, so closing is waited for instead of checked right
    // after the key.
    EXPECT_TRUE(processUntil([&] { return !second->isVisible(); }));
    EXPECT_EQ(second->result(), QDialog::Accepted);
}

// One state of the sheet before submission. The name becomes part of the test name, so it may hold
// letters, digits and underscores only, and it also names the saved renders.
struct ReadyCase {
    std::string name;
    int pending;
    bool withBuild;
    std::vector<std::pair<QString, QString>> tiles;
    std::vector<NoticeKind> notices;
    bool canSubmit;
};

class SubmitReviewSheetStates : public SubmitReviewSheetTest,
                                public ::testing::WithParamInterface<ReadyCase> {
protected:
    // GetParam() can be used in the constructor because GoogleTest sets the parameter before it
    // creates the fixture. The world has to be chosen this early, as the base fixture takes it on
    // construction.
    SubmitReviewSheetStates() : SubmitReviewSheetTest(GetParam().withBuild ? validBuild() : JSON::array()) {}
};

TEST_P(SubmitReviewSheetStates, TheSnapshotAndTheNoticesFollowTheController) {
    auto metadata = controller(GetParam().pending);
    auto view = sheet();
    ASSERT_TRUE(settled(*metadata));
    EXPECT_EQ(tiles(*view), GetParam().tiles);
    std::vector<NoticeKind> kinds;
    for (const auto& [kind, text] : notices(*view))
        kinds.push_back(kind);
    EXPECT_EQ(kinds, GetParam().notices);
    // The first notice must carry the very reason that readiness gives for disabling Submit, so
    // the sheet and the controller cannot drift apart.
    if (!GetParam().notices.empty()) {
        EXPECT_EQ(notices(*view).front().second, readiness->submitDisabledReason().value_or(QString()));
    }
    EXPECT_EQ(view->submitButton()->isEnabled(), GetParam().canSubmit);
    QTest::keyClick(view.get(), Qt::Key_Return);
    // Covers the path around the button: Return must not start a submission that the disabled
    // button would refuse.
    EXPECT_EQ(view->inFlight(), GetParam().canSubmit) << "Return went past the disabled Submit";
    if (!GetParam().withBuild) {
        EXPECT_EQ(view->tiles().back()->tone(), StateTone::rejected);
    }
    saveSchemeRenders(*view, QString::fromStdString("review-" + GetParam().name), {600, 560});
}

// With two edits and a valid build the sheet shows a warning and an info notice; with no edits and
// no build just a warning. Both block Submit. The lambda puts the case name in the test name in
// place of an index.
INSTANTIATE_TEST_SUITE_P(
    States, SubmitReviewSheetStates,
    ::testing::Values(ReadyCase{"pending",
                                2,
                                true,
                                {{"Locales", "2"}, {"Unpushed edits", "2"}, {"Build", "attached"}},
                                {NoticeKind::warning, NoticeKind::info},
                                false},
                      ReadyCase{"noBuild",
                                0,
                                false,
                                {{"Locales", "2"}, {"Unpushed edits", "0"}, {"Build", "missing"}},
                                {NoticeKind::warning},
                                false}),
    [](const auto& info) { return info.param.name; });

// Submit waits for the build check: while it runs the sheet says so, and a check that fails (here the
// key is rejected) says why, instead of a submission whose failure points elsewhere.
TEST_F(SubmitReviewSheetTest, SubmitWaitsForTheBuildCheckAndAFailedCheckSaysWhy) {
    // Served before the controller exists, so the first build check already meets the 401.
    standIn.serve("GET", "/v1/builds",
                  StandInASC::errorDocument(401, "NOT_AUTHORIZED", "Provide a properly configured token."));
    auto metadata = controller();
    auto view = sheet();
    // Read straight after the sheet opens, with no event processing by the test in between, so the
    // check is still running.
    EXPECT_EQ(tiles(*view).back(), (std::pair<QString, QString>{"Build", "checking…"}));
    EXPECT_EQ(notices(*view),
              (std::vector<std::pair<NoticeKind, QString>>{
                  {NoticeKind::warning, "Checking the builds of v2.1 on App Store Connect…"}}));
    EXPECT_FALSE(view->submitButton()->isEnabled());

    ASSERT_TRUE(
        processUntil([&] { return readiness->buildCheckFailure().has_value() && !metadata->isBusy(); }));
    EXPECT_EQ(tiles(*view).back(), (std::pair<QString, QString>{"Build", "check failed"}));
    EXPECT_EQ(view->tiles().back()->tone(), StateTone::waiting);
    ASSERT_EQ(notices(*view).size(), 1u);
    const QString reason = notices(*view).front().second;
    // The message is pinned at its start and its end, which leaves the text in between free to
    // change.
    EXPECT_TRUE(reason.startsWith(
        "Couldn't check the builds of v2.1 on App Store Connect: Apple didn't accept this key."))
        << reason.toStdString();
    EXPECT_TRUE(reason.endsWith(" Once that is fixed, Pull to check again.")) << reason.toStdString();
    EXPECT_FALSE(view->submitButton()->isEnabled());
    QTest::keyClick(view.get(), Qt::Key_Return);
    EXPECT_FALSE(view->inFlight()) << "Return went past the disabled Submit";
    // Confirms on the request log that nothing was sent, beyond what the sheet says about itself.
    EXPECT_TRUE(requestsTo("POST", "/v1/reviewSubmissions").empty());
    saveSchemeRenders(*view, "review-build-check-failed", {600, 560});
}

TEST_F(SubmitReviewSheetTest, AFailureShowsTheReportTheGuidanceAndComesBackOnTryAgain) {
    // Off: no declaration to wait for, and the report says so.
    complianceSwitch = [](const std::string&, ASCPlatform) { return false; };
    // The failure comes when the version is added to the submission, after a build has been
    // selected, so there is a report to show. ENTITY_STATE_INVALID is one of the texts taken as a
    // hint at a missing build, which brings up the build sheet button.
    standIn.serve(
        "POST", "/v1/reviewSubmissionItems",
        StandInASC::errorDocument(409, "ENTITY_STATE_INVALID", "The version is not in a valid state."));
    auto metadata = controller();
    auto view = sheet();
    ASSERT_TRUE(settled(*metadata));
    const auto outcome = submitAndWait(*view);
    EXPECT_FALSE(outcome.success);
    ASSERT_FALSE(notices(*view).empty());
    EXPECT_EQ(notices(*view).front().first, NoticeKind::danger);
    EXPECT_TRUE(notices(*view).front().second.startsWith("Submit failed. "))
        << notices(*view).front().second.toStdString();
    ASSERT_NE(view->selfHealReport(), nullptr);
    EXPECT_TRUE(
        view->selfHealReport()->text().startsWith("Selected build #7 (b1) for submission.\nℹ Export "
                                                  "compliance not declared:"));
    ASSERT_NE(view->buildSheetButton(), nullptr);
    EXPECT_TRUE(view->tryAgainButton()->isVisible());
    EXPECT_FALSE(view->pullButton()->isVisible());
    saveSchemeRenders(*view, "review-failed", {600, 640});

    QTest::keyClick(view.get(), Qt::Key_Return);
    // After a success Return pulls and closes; after a failure it must do nothing, so a second
    // press cannot hide the report or resubmit.
    EXPECT_TRUE(view->isVisible()) << "Return after a failure pressed a button";

    view->tryAgainButton()->click();
    // Trying again clears the outcome and brings Submit back within the same sheet, without
    // sending anything yet.
    EXPECT_FALSE(view->outcome());
    EXPECT_TRUE(view->submitButton()->isVisible());

    // A fresh sheet over the same controllers meets the same served error. Its build sheet button
    // must close the sheet and run the callback, which raises the counter from 0 to 1.
    auto again = sheet();
    QTest::keyClick(again.get(), Qt::Key_Return);
    ASSERT_TRUE(processUntil([&] { return again->outcome().has_value(); }));
    again->buildSheetButton()->click();
    EXPECT_FALSE(again->isVisible());
    EXPECT_EQ(buildSheets, 1);

    // The same failure without a callback must leave the button uncreated, not merely hidden.
    auto unguided = sheet(false);
    QTest::keyClick(unguided.get(), Qt::Key_Return);
    ASSERT_TRUE(processUntil([&] { return unguided->outcome().has_value(); }));
    EXPECT_EQ(unguided->buildSheetButton(), nullptr) << "guidance without a build sheet to open";
}

TEST_F(SubmitReviewSheetTest, ClosingDuringASubmissionLeavesItRunningAndEscapeCloses) {
    auto metadata = controller();
    auto view = sheet();
    ASSERT_TRUE(settled(*metadata));
    view->submitButton()->click();
    ASSERT_TRUE(view->inFlight());
    EXPECT_FALSE(view->submitButton()->isEnabled());
    // The label can still be empty right after the click, so the first progress text is waited
    // for. The check names the total of 4 but not the current step, which depends on timing.
    EXPECT_TRUE(processUntil([&] { return !view->progressLabel()->text().isEmpty(); }));
    EXPECT_TRUE(view->progressLabel()->text().contains("/4 · "))
        << view->progressLabel()->text().toStdString();
    view->cancelButton()->click();
    EXPECT_FALSE(view->isVisible());
    // The sheet is destroyed while the submission runs. From here on the outcome can be followed
    // only through the metadata controller's status, which has to reach completed without the
    // sheet.
    view.reset();
    EXPECT_TRUE(processUntil([&] { return metadata->status().kind == OperationStatus::Kind::completed; }));
    EXPECT_EQ(metadata->status().message, "Submitted v2.1 for review.");

    auto escaped = sheet();
    QTest::keyClick(escaped.get(), Qt::Key_Escape);
    EXPECT_FALSE(escaped->isVisible());
}

TEST(SubmitReviewTexts, NoticesValuesAndTheMissingBuildTest) {
    // One change takes the singular "hasn't", two take the plural "haven't".
    EXPECT_EQ(SubmitReviewTexts::unpushedNotice(1),
              "1 local change hasn't been pushed. Apple reviews what's on App Store Connect, not what's on "
              "your disk "
              "— push first if they matter.");
    EXPECT_TRUE(SubmitReviewTexts::unpushedNotice(2).starts_with("2 local changes haven't been pushed."));
    // The build value has three states: nullopt means the check is still open, which must not read
    // as "missing".
    EXPECT_EQ(SubmitReviewTexts::buildValue(std::nullopt), "checking…");
    EXPECT_EQ(SubmitReviewTexts::buildValue(false), "missing");
    EXPECT_EQ(SubmitReviewTexts::progressText(OperationStatus::pushing(4, 4, "Submitting to Apple…")),
              "4/4 · Submitting to Apple…");
    // Pulling carries no step count, so its progress text is empty rather than something like
    // "0/0".
    EXPECT_EQ(SubmitReviewTexts::progressText(OperationStatus::pulling("Pulling…")), "");
    // The samples vary in letter case and in where the telling words stand, as the match has to
    // work on message text from outside.
    for (const char* message : {"ENTITY_STATE_INVALID: nope", "The build is Not In Valid State",
                                "Missing Build", "no build for this version"})
        EXPECT_TRUE(SubmitReviewTexts::messageSuggestsMissingBuild(message)) << message;
    // Mentioning a build is not enough: "The build was rejected" must not lead to the
    // missing-build guidance, and neither must an empty message.
    for (const char* message : {"", "The build was rejected", "Another operation is running."})
        EXPECT_FALSE(SubmitReviewTexts::messageSuggestsMissingBuild(message)) << message;
}

}  // namespace
}  // namespace vantrel::app::testing
