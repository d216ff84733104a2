// The submission for review over the metadata controller: its pre-flight against a fake App Store
// Connect, and the submission's steps, statuses and outcomes.
#include "Vantrel/Release/ReviewSubmissionController.hpp"

#include <gmock/gmock.h>

#include "Core/Stores/ContextsStore.hpp"
#include "Vantrel/Screenshots/ScreenshotsController.hpp"
#include "Vantrel/Session/AppSessionStore.hpp"
#include "tests/Vantrel/Release/ReviewSubmissionSupport.hpp"
#include "tests/support/CapturedLog.hpp"
#include "tests/support/FakeAppSessionFactory.hpp"
#include "tests/support/RecordingSleeper.hpp"

namespace vantrel::app::testing {
namespace {

using vantrel::testing::FakeASCClient;
using vantrel::testing::RecordingSleeper;
using Builds = std::vector<ASCResource<BuildAttributes>>;
using Localizations = std::vector<ASCResource<AppStoreVersionLocalizationAttributes>>;
using Versions = std::vector<ASCResource<AppStoreVersionAttributes>>;

// Builds a list entry in which an omitted number or encryption flag stays nullopt, so a test can
// tell "not declared" from a declared true or false. build("b1", "VALID", "7") is valid and
// undeclared, while adding true as the fourth argument makes it declared.
ASCResource<BuildAttributes> build(std::string id, std::optional<std::string> state,
                                   std::optional<std::string> number = std::nullopt,
                                   std::optional<bool> encryption = std::nullopt) {
    ASCResource<BuildAttributes> resource{std::move(id), "builds", {}};
    resource.attributes.processingState = std::move(state);
    resource.attributes.version = std::move(number);
    resource.attributes.usesNonExemptEncryption = encryption;
    return resource;
}

// The two URLs are both optional strings in a row, support first and marketing second, so swapping
// them compiles and quietly changes what a test means.
ASCResource<AppStoreVersionLocalizationAttributes> localization(std::string id, std::string locale,
                                                                std::optional<std::string> support,
                                                                std::optional<std::string> marketing) {
    ASCResource<AppStoreVersionLocalizationAttributes> resource{
        std::move(id), "appStoreVersionLocalizations", {}};
    resource.attributes.locale = std::move(locale);
    resource.attributes.supportUrl = std::move(support);
    resource.attributes.marketingUrl = std::move(marketing);
    return resource;
}

// The version both fixtures work on. Its fields come back in the expectations: "1.2" as "v1.2" in
// the report and messages, "ver-1" as the version ID sent with the attach requests, and
// PREPARE_FOR_SUBMISSION as the state a failed submission must leave behind.
const PlatformContext next{ASCPlatform::iOS, AppStoreVersionStateClass::editable, "1.2",
                           "PREPARE_FOR_SUBMISSION", "ver-1"};

// MARK: - Pre-flight

class PreflightTest : public ::testing::Test {
protected:
    FakeASCClient client;
    // Stands in for the waits between polls. Its recorded delays are how the tests count polls and
    // see that a path does not wait.
    RecordingSleeper sleeper;
    Logger logger{"com.quenlow.pondrel", "MetadataController"};
    // Progress texts in the order they were reported, kept apart from the returned report.
    std::vector<std::string> progress;

    // Calls the static pre-flight directly, without a controller or an event loop, so the report
    // is complete on return. Answers must be queued on the client before this call. The source
    // locale is fixed at en-US, which is why the URL tests treat that locale as the one to copy
    // from.
    std::string run(bool declareCompliance = true) {
        return ReviewSubmissionController::preflightSelfHeal(
            client, next, "100", "en-US", declareCompliance, sleeper, logger,
            [&](const std::string& text) { progress.push_back(text); });
    }
};

TEST_F(PreflightTest, NoBuildIsOneLineWithTheFixAndNothingElseHappens) {
    const auto report = run();
    EXPECT_TRUE(report.starts_with("✗ No iOS build with marketing version v1.2 found.\n\nMost likely fix:"))
        << report;
    // No line break after "Most likely" means the suggested fix is the last line of the report, so
    // no later step has added anything to it.
    EXPECT_EQ(report.find('\n', report.find("Most likely")), std::string::npos);
    EXPECT_EQ(client.callCount("attachBuildToAppStoreVersion"), 0u);
    EXPECT_TRUE(sleeper.delays().empty());
    // The limit is part of the request: a matching build further back than the 20 most recent is
    // not in the answer the pre-flight works from.
    EXPECT_EQ(client.calls("getRecentBuilds")[0].arguments["limit"], 20);
}

TEST_F(PreflightTest, AllProcessingNamesTheNewestBuildAndAttachesNothing) {
    // The list is ordered newest first, so b2 with number 42 is the one both lines of the report
    // must name, and 41 must not appear.
    client.enqueueAnswer("getRecentBuilds",
                         Builds{build("b2", "PROCESSING", "42"), build("b1", "PROCESSING", "41")});
    const auto report = run();
    EXPECT_EQ(
        report,
        "⚠️ Newest iOS build (#42 for v1.2) is still PROCESSING on Apple's side. Wait for it to finish, "
        "or "
        "proceed with the older VALID build below.\n✗ No VALID iOS build available yet for v1.2 — Apple is "
        "still processing #42. Submit will fail.");
}

// Follows the full path in one run: the listing skips the newer build that is still processing,
// takes the first VALID one, declares compliance because the flag is unset, attaches, polls until
// the flag shows, then fills in the URLs. The build has no number, so the first eight characters
// of its ID stand in for it: "abcdefghij" is shown as "#abcdefgh".
TEST_F(PreflightTest, ChoosesTheNewestValidBuildDeclaresComplianceAttachesAndPolls) {
    // The four queued results for getRecentBuilds are used in order. The first serves the
    // selection and the other three serve the polls, so adding a listing call to the pre-flight
    // would shift them all.
    client.enqueueAnswer("getRecentBuilds",
                         Builds{build("b3", "PROCESSING", "43"), build("abcdefghij", "VALID")});
    client.enqueueAnswer("getRecentBuilds", Builds{build("abcdefghij", "VALID")});  // not yet propagated
    // A failed poll counts as "not seen yet": it uses up its turn, and polling goes on to the next
    // delay instead of ending the pre-flight.
    client.enqueueFailure("getRecentBuilds", ASCError::httpStatus(500, std::nullopt));
    client.enqueueAnswer("getRecentBuilds", Builds{build("abcdefghij", "VALID", std::nullopt, false)});
    // The source sits between the two locales that lack URLs, so it must be found by locale and
    // not by position. A support URL of one space counts as missing, which is why de-DE is filled
    // in like fr-FR.
    client.enqueueAnswer(
        "getAppStoreVersionLocalizations",
        Localizations{localization("l-de", "de-DE", " ", std::nullopt),
                      localization("l-en", "en-US", "https://s.example", "https://m.example"),
                      localization("l-fr", "fr-FR", std::nullopt, std::nullopt)});

    const auto report = run();

    // The whole report is compared, which also fixes the order of the steps. Support URLs are
    // copied to both locales before the marketing URLs.
    EXPECT_EQ(
        report,
        "⚠️ Newest iOS build (#43 for v1.2) is still PROCESSING on Apple's side. Wait for it to finish, "
        "or proceed with the older VALID build below.\n"
        "Selected build #abcdefgh (abcdefgh) for submission.\n"
        "✓ Set usesNonExemptEncryption=false on build #abcdefgh.\n"
        "✓ Attached build #abcdefgh to AppStoreVersion v1.2.\n"
        "✓ Verify: compliance flag propagated.\n"
        "✓ Copied Support URL from en-US to de-DE.\n"
        "✓ Copied Support URL from en-US to fr-FR.\n"
        "✓ Copied Marketing URL from en-US to de-DE.\n"
        "✓ Copied Marketing URL from en-US to fr-FR.");
    // One wait comes before each poll. The third poll sees the flag as false, so the later waits
    // of 10 and 15 seconds are not reached.
    EXPECT_EQ(sleeper.delays(), (std::vector<double>{3, 5, 7}));
    const auto updates = client.calls("updateAppStoreVersionLocalization");
    // Two locales times two URLs gives four updates, as each URL is sent in a request of its own.
    // The size is asserted because the next lines index into the list.
    ASSERT_EQ(updates.size(), 4u);
    EXPECT_EQ(updates[0].arguments["supportUrl"], "https://s.example");
    // The copied URL travels without a description, so the update does not carry text for a field
    // it is not meant to change.
    EXPECT_TRUE(updates[0].arguments["description"].is_null());
    EXPECT_EQ(client.calls("attachBuildToAppStoreVersion")[0].arguments["versionId"], "ver-1");
    EXPECT_EQ(progress.front(), "Pre-flight: listing recent builds…");
    EXPECT_EQ(progress.back(), "Pre-flight: checking per-locale URLs…");
}

// A build that already carries a flag, here true, is not declared again, but the verification
// still polls. As no poll gets an answer, the run goes through the whole schedule and ends in a
// warning, after which the URL check still takes place.
TEST_F(PreflightTest, AnUnpropagatedFlagWarnsAfterFivePollsAndMissingSourceURLsAreNamed) {
    client.enqueueAnswer("getRecentBuilds", Builds{build("b1", "VALID", "7", true)});
    // The queued answer above is used first and serves the selection. This lasting failure then
    // meets the polls, so the order in which the two are consumed matters.
    client.setFailure("getRecentBuilds", ASCError::httpStatus(500, std::nullopt));
    // fr-FR is listed before de-DE, yet the report names de-DE first, so the missing locales are
    // sorted. There is no en-US entry, hence nothing to copy from.
    client.enqueueAnswer("getAppStoreVersionLocalizations",
                         Localizations{localization("l-fr", "fr-FR", std::nullopt, std::nullopt),
                                       localization("l-de", "de-DE", "", std::nullopt)});
    const auto report = run();
    EXPECT_NE(report.find("✓ Build #7 already has compliance declared."), std::string::npos);
    EXPECT_NE(report.find("⚠️ Verify: compliance flag still nil after 40s of polling."),
              std::string::npos);
    // Checking the end of the report shows that the support URL line comes last: marketing URLs
    // missing everywhere add no line after it.
    EXPECT_TRUE(
        report.ends_with("✗ Support URL missing in de-DE, fr-FR AND in source (en-US) — add one on ASC web → "
                         "App Information → URLs (this populates source so we can copy it next time)."))
        << report;
    // 3 + 5 + 7 + 10 + 15 = 40, the number of seconds named in the warning.
    EXPECT_EQ(sleeper.delays(), (std::vector<double>{3, 5, 7, 10, 15}));
    EXPECT_EQ(client.callCount("setBuildEncryptionExempt"), 0u);
    EXPECT_EQ(client.callCount("updateAppStoreVersionLocalization"), 0u);
}

// With the declaration switched off there is no flag to wait for, so polling is skipped as well.
// The build is still attached, and the report tells the user where to answer the question.
TEST_F(PreflightTest, WithTheSwitchOffAnUndeclaredBuildIsLeftToTheUserAndNotWaitedFor) {
    client.enqueueAnswer("getRecentBuilds", Builds{build("b1", "VALID", "7")});
    // With no localizations listed, the URL check adds nothing, so the attach line closes the
    // report.
    client.enqueueAnswer("getAppStoreVersionLocalizations", Localizations{});
    const auto report = run(false);
    EXPECT_EQ(report,
              "Selected build #7 (b1) for submission.\n"
              "ℹ Export compliance not declared: automatic declaration is off in this app's Build & upload "
              "settings — answer it on the build in App Store Connect.\n"
              "✓ Attached build #7 to AppStoreVersion v1.2.");
    EXPECT_EQ(client.callCount("setBuildEncryptionExempt"), 0u);
    EXPECT_TRUE(sleeper.delays().empty());
}

// Exact equality matters here: without a list of builds there is nothing to attach, verify or
// copy, so the error's description is the entire report and no exception leaves the pre-flight.
TEST_F(PreflightTest, UnlistableBuildsEndThePreflightInOneLine) {
    client.setFailure("getRecentBuilds", ASCError::networkFailure("offline"));
    EXPECT_EQ(run(),
              "Self-heal: could not list builds: " + ASCError::networkFailure("offline").description());
}

// MARK: - Submission

class SubmissionTest : public ReviewSubmissionFixture {
protected:
    // Sets up the usual starting point. The fake and the stored context are in place before the
    // controller is made, so that it starts with version 1.2 selected. The App Store ID is padded
    // with spaces on purpose: the requests must carry it trimmed, as "100".
    std::shared_ptr<MetadataController> ready() {
        fake = std::make_shared<FakeASCClient>();
        const ManagedApp app = makeApp(" 100 ");
        ContextsStore(root).save({next}, "IOS-editable");
        return makeController(app);
    }
    // Runs one submission to its end and hands back the outcome. The review controller lives for
    // this call alone and outlasts the callback, while the metadata controller is shared with the
    // caller, who can still read its status and contexts afterwards.
    ReviewSubmissionController::SubmitForReviewOutcome submit(
        std::shared_ptr<MetadataController> controller) {
        const auto review = makeReview(std::move(controller));
        std::optional<ReviewSubmissionController::SubmitForReviewOutcome> outcome;
        review->submitForReview([&](auto result) { outcome = std::move(result); });
        // The outcome arrives through the event loop, so events must be processed here; a plain
        // wait would block its delivery.
        EXPECT_TRUE(processUntil([&] { return outcome.has_value(); }));
        return *outcome;
    }
};

TEST_F(SubmissionTest, CreatesASubmissionAttachesTheVersionAndSubmits) {
    auto controller = ready();
    // The ID is longer than eight characters so that the shortened form in the status, "rs-12345",
    // differs from the full one in the outcome.
    ASCResource<ReviewSubmissionAttributes> created{"rs-1234567890", "reviewSubmissions", {}};
    fake->enqueueAnswer("createReviewSubmission", created);
    std::vector<Status> statuses;
    // Connected before the submission starts, or the first statuses would be missed. The review
    // controller reports through the metadata controller, so this one signal shows the
    // submission's progress.
    QObject::connect(controller.get(), &MetadataController::statusChanged,
                     [&] { statuses.push_back(controller->status()); });

    const auto outcome = submit(controller);

    EXPECT_TRUE(outcome.success);
    EXPECT_EQ(outcome.message, "Submitted v1.2 for review.");
    EXPECT_EQ(outcome.reviewSubmissionId, "rs-1234567890");
    EXPECT_EQ(outcome.stateAfter, "WAITING_FOR_REVIEW");
    EXPECT_FALSE(outcome.reusedExistingDraft);
    // The pre-flight advises and does not block: it finds no build here, and the submission still
    // goes through with that finding kept in the outcome.
    EXPECT_TRUE(outcome.selfHealReport.starts_with("✗ No iOS build")) << outcome.selfHealReport;
    EXPECT_EQ(fake->calls("createReviewSubmission")[0].arguments["appId"], "100");
    EXPECT_EQ(fake->calls("addReviewSubmissionItem")[0].arguments["appStoreVersionId"], "ver-1");
    const auto busy = busyOnes(statuses);
    // Guards the indexing and the begin() + 2 below, which need at least two busy statuses.
    ASSERT_GE(busy.size(), 2u);
    EXPECT_EQ(busy[0], Status::pushing(0, 4, "Pre-flight: checking build attachment…"));
    EXPECT_EQ(busy[1], Status::pushing(0, 4, "Pre-flight: listing recent builds…"));
    // What follows the first update may be coalesced into fewer, never reordered.
    EXPECT_TRUE(inOrderOf(
        {busy.begin() + 2, busy.end()},
        {Status::pushing(2, 4, "Created submission rs-12345"),
         Status::pushing(3, 4, "Attaching version v1.2…"), Status::pushing(4, 4, "Submitting to Apple…")}));
    EXPECT_EQ(controller->status(), Status::completedWith("Submitted v1.2 for review."));
}

// A successful submission moves the selected context to WAITING_FOR_REVIEW on the spot, in memory
// and in the contexts file, without another pull. The readiness object looks at the same
// controller and must therefore stop offering the submission. A second controller then covers the
// failing case.
TEST_F(SubmissionTest, ASubmittedVersionWaitsForReviewAtOnceAndIsNotOfferedAgain) {
    fake = std::make_shared<FakeASCClient>();
    const PlatformContext live{ASCPlatform::iOS, AppStoreVersionStateClass::live, "1.1", "READY_FOR_SALE",
                               "ver-0"};
    // Two contexts are stored so that the test can see the live one stay as it is while the
    // editable one changes.
    ContextsStore(root).save({next, live}, "IOS-editable");
    const ManagedApp app = makeApp(" 100 ");
    std::shared_ptr<MetadataController> controller = makeController(app);
    const auto readiness = makeReadiness(controller);
    fake->enqueueAnswer("createReviewSubmission", ASCResource<ReviewSubmissionAttributes>{"rs-9", "", {}});

    ASSERT_TRUE(submit(controller).success);

    // A copy of next with one field changed, so the comparisons below also check that the version,
    // ID and state class are untouched.
    PlatformContext waiting = next;
    waiting.appStoreState = "WAITING_FOR_REVIEW";
    EXPECT_EQ(controller->selectedContext(), waiting);
    EXPECT_EQ(controller->availableContexts(), (std::vector<PlatformContext>{waiting, live}));
    EXPECT_EQ(ContextsStore(root).load()->contexts, (std::vector<PlatformContext>{waiting, live}));
    EXPECT_FALSE(readiness->canSubmitForReview());
    EXPECT_EQ(readiness->submitDisabledReason(), QString::fromStdString(*waiting.lockReason()));

    // A failed submission leaves the state as it was.
    ContextsStore(root).save({next}, "IOS-editable");
    std::shared_ptr<MetadataController> other = makeController(app);
    // The failure is placed at the final request, so the state must depend on the submission being
    // accepted and not on having started.
    fake->setFailure("submitReviewSubmission", ASCError::networkFailure("offline"));
    ASSERT_FALSE(submit(other).success);
    EXPECT_EQ(other->selectedContext(), next);
}

TEST_F(SubmissionTest, ADraftIsReusedAndADuplicateItemIsNoFailure) {
    auto controller = ready();
    // A draft already open for the app replaces the creation step: its ID is the one submitted
    // below, and createReviewSubmission is not called.
    fake->enqueueAnswer("getDraftReviewSubmission", std::optional<ASCResource<ReviewSubmissionAttributes>>(
                                                        {"rs1", "reviewSubmissions", {}}));
    // The code ending in DUPLICATE says the version is already an item of the draft, which is the
    // wanted result, so the submission carries on.
    fake->enqueueFailure(
        "addReviewSubmissionItem",
        ASCError::apiErrors({{"409", "ENTITY_ERROR.RELATIONSHIP.INVALID.DUPLICATE", "Dup", "x"}}));
    const auto outcome = submit(controller);
    EXPECT_TRUE(outcome.success);
    EXPECT_TRUE(outcome.reusedExistingDraft);
    EXPECT_EQ(outcome.message, "Re-used existing draft and submitted v1.2 for review.");
    EXPECT_EQ(fake->callCount("createReviewSubmission"), 0u);
    EXPECT_EQ(fake->calls("submitReviewSubmission")[0].arguments["id"], "rs1");
}

// When a later request fails, the outcome still carries what the pre-flight found, and the final
// submit request is not sent.
TEST_F(SubmissionTest, AFailureAfterThePreflightKeepsItsReport) {
    auto controller = ready();
    fake->enqueueAnswer("createReviewSubmission", ASCResource<ReviewSubmissionAttributes>{"rs2", "", {}});
    // The same 409 status as a duplicate item, but without that error code, so it must count as a
    // real failure. The status number alone does not decide.
    fake->setFailure("addReviewSubmissionItem", ASCError::apiErrors({{"409", std::nullopt, "Other", "y"}}));
    const vantrel::testing::CapturedLog log("ReviewSubmissionController");
    const auto outcome = submit(controller);
    // The submission logs under its own name, not the metadata controller's.
    EXPECT_THAT(log.lines(), ::testing::Contains("Submit for review failed: " + outcome.message));
    EXPECT_FALSE(outcome.success);
    // A submission rs2 had been created by then, yet a failed outcome names no ID.
    EXPECT_FALSE(outcome.reviewSubmissionId);
    EXPECT_FALSE(outcome.reusedExistingDraft);
    EXPECT_FALSE(outcome.selfHealReport.empty());
    EXPECT_EQ(fake->callCount("submitReviewSubmission"), 0u);
    EXPECT_EQ(controller->status(), Status::failedWith(outcome.message));
}

TEST_F(SubmissionTest, TheAppsSwitchIsReadBeforeThePreflightAndOffSendsNoDeclaration) {
    std::vector<std::pair<std::string, ASCPlatform>> asked;
    // Has to be set before submit(), because makeReview passes the switch on when it builds the
    // controller. A later assignment would not reach it.
    complianceSwitch = [&](const std::string& bundleId, ASCPlatform platform) {
        asked.emplace_back(bundleId, platform);
        return false;
    };
    auto controller = ready();
    // A handler answers however often the builds are listed, unlike a queued answer. The build is
    // valid but undeclared, so a declaration would be sent if the switch were on.
    fake->setHandler<Builds>("getRecentBuilds",
                             [](const JSON&) { return Builds{build("b1", "VALID", "7")}; });
    fake->enqueueAnswer("createReviewSubmission", ASCResource<ReviewSubmissionAttributes>{"rs3", "", {}});
    const auto outcome = submit(controller);
    EXPECT_TRUE(outcome.success) << outcome.message;
    // One question per submission, asked with the app's bundle ID and the platform of the selected
    // context.
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].first, controller->app().bundleId);
    EXPECT_EQ(asked[0].second, ASCPlatform::iOS);
    EXPECT_EQ(fake->callCount("setBuildEncryptionExempt"), 0u);
    EXPECT_NE(outcome.selfHealReport.find("ℹ Export compliance not declared:"), std::string::npos)
        << outcome.selfHealReport;
}

// An App Store ID of spaces is empty once trimmed. No context is stored either, and the message
// shows that the ID is what gets reported.
TEST_F(SubmissionTest, WithoutAnIdOrAContextNothingIsAsked) {
    fake = std::make_shared<FakeASCClient>();
    std::shared_ptr<MetadataController> controller = makeController(makeApp("  "));
    EXPECT_EQ(submit(controller).message, "App Store ID is empty.");
    // Equal counts mean that whatever was requested was getApps, so nothing belonging to the
    // pre-flight or the submission went out.
    EXPECT_EQ(fake->calls().size(), fake->calls("getApps").size());
}

// Holds a submission halfway to look at the state in between. While it runs, a pull and a second
// submission must both be refused, and the refusals must not disturb the status of the running
// one.
TEST_F(SubmissionTest, TheSubmissionAndTheMetadataOperationsShareTheSessionsOneStatus) {
    std::shared_ptr<MetadataController> metadata = ready();
    const auto review = makeReview(metadata);
    Latch latch;
    fake->setHandler<std::optional<ASCResource<ReviewSubmissionAttributes>>>(
        "getDraftReviewSubmission", [&](const JSON&) {
            // Blocks the worker that carries the request, not the test's thread, which goes on
            // processing events until the latch is reached.
            latch.wait();
            return std::optional<ASCResource<ReviewSubmissionAttributes>>{};
        });
    std::optional<ReviewSubmissionController::SubmitForReviewOutcome> outcome;
    ASSERT_TRUE(review->submitForReview([&](auto result) { outcome = std::move(result); }));
    ASSERT_TRUE(processUntil([&] { return latch.reached(); }));

    EXPECT_TRUE(metadata->isBusy());
    EXPECT_EQ(metadata->pullDisabledReason(), QString(anotherOperationIsRunning));
    bool refusedPullEnded = false;
    // A refused operation returns false and still runs its completion, before the call returns: no
    // events are processed before the flag is checked. Callers that wait for the completion
    // therefore do not hang.
    EXPECT_FALSE(metadata->pull([&] { refusedPullEnded = true; }));
    EXPECT_TRUE(refusedPullEnded);
    std::optional<ReviewSubmissionController::SubmitForReviewOutcome> second;
    // The refused submission reports in the same immediate way, with an outcome that holds the
    // reason.
    EXPECT_FALSE(review->submitForReview([&](auto result) { second = std::move(result); }));
    ASSERT_TRUE(second);
    EXPECT_EQ(second->message, anotherOperationIsRunning);

    latch.open();
    ASSERT_TRUE(processUntil([&] { return outcome.has_value(); }));
    EXPECT_TRUE(outcome->success) << outcome->message;
    // The status carries the first submission's message, so the refused attempts left no trace in
    // it.
    EXPECT_EQ(metadata->status(), Status::completedWith(outcome->message));
    EXPECT_FALSE(metadata->isBusy());
}

// The screenshot transfers show a status of their own, but they exclude the session's operations all
// the same: a push held at its first request refuses the submission and every metadata operation; a
// pull refuses the submission, but a pull of the texts runs beside it.
TEST_F(SubmissionTest, AScreenshotTransferHoldsBackTheSubmissionAndTheMetadataOperations) {
    std::shared_ptr<MetadataController> metadata = ready();
    const auto review = makeReview(metadata);
    // Built over the same metadata controller as the review controller. That shared object is what
    // lets a screenshot transfer and a submission exclude each other.
    const auto screenshots = std::make_unique<ScreenshotsController>(
        metadata,
        ScreenshotsController::Services{.ascClients = services().ascClients, .pool = WorkerPool::shared()});
    // Reads the outcome without processing events, so a refusal that came later would show up as
    // "no outcome" and fail the comparison.
    const auto refusedSubmission = [&] {
        std::optional<ReviewSubmissionController::SubmitForReviewOutcome> outcome;
        EXPECT_FALSE(review->submitForReview([&](auto result) { outcome = std::move(result); }));
        return outcome ? outcome->message : std::string("no outcome");
    };

    Latch pushing;
    // Parks the push at its first request, which keeps it running for as long as the checks below
    // need.
    fake->setHandler<Localizations>("getAppStoreVersionLocalizations", [&](const JSON&) {
        pushing.wait();
        return Localizations{};
    });
    bool pushed = false;
    ASSERT_TRUE(screenshots->pushScreenshots(
        {ScreenshotSetEdit{"en-US", "APP_IPHONE_67", {"shot-1"}, {}, {}}}, [&](auto) { pushed = true; }));
    ASSERT_TRUE(processUntil([&] { return pushing.reached(); }));
    EXPECT_EQ(refusedSubmission(), anotherOperationIsRunning);
    EXPECT_FALSE(metadata->canPull());
    EXPECT_EQ(metadata->pullDisabledReason(), QString(anotherOperationIsRunning));
    EXPECT_EQ(metadata->bumpDisabledReason(), QString(anotherOperationIsRunning));
    EXPECT_FALSE(metadata->pull({}));
    // The metadata status stays idle during the push, so code that wants to know whether an
    // operation may start has to ask canPull or the disabled reason and not the status.
    EXPECT_EQ(metadata->status(), Status::idle());
    pushing.open();
    ASSERT_TRUE(processUntil([&] { return pushed; }));
    EXPECT_FALSE(metadata->isBusy());
    // The refusal came before any submission was created, not after a request had gone out.
    EXPECT_EQ(fake->callCount("createReviewSubmission"), 0u);

    Latch pulling;
    // Now the screenshot pull is the one held. Unlike the push, it leaves canPull true, as a pull
    // of the texts may run next to it, but a submission is still refused.
    fake->setHandler<Versions>("getRecentAppStoreVersions", [&](const JSON&) {
        pulling.wait();
        return Versions{};
    });
    bool screenshotsPulled = false;
    ASSERT_TRUE(screenshots->pullScreenshots([&] { screenshotsPulled = true; }));
    ASSERT_TRUE(processUntil([&] { return pulling.reached(); }));
    EXPECT_EQ(refusedSubmission(), anotherOperationIsRunning);
    EXPECT_TRUE(metadata->canPull());
    bool textsPulled = false;
    EXPECT_TRUE(metadata->pull([&] { textsPulled = true; }));
    // The latch must open before the wait, because the screenshot pull cannot finish while its
    // request is held.
    pulling.open();
    ASSERT_TRUE(processUntil([&] { return screenshotsPulled && textsPulled; }));
    EXPECT_FALSE(metadata->isBusy());
}

// Removing an app while its submission is in flight must not destroy the controller under the
// running worker. The store keeps the session in a stopping list until the work has ended.
TEST_F(SubmissionTest, APrunedSessionStopsItsSubmissionAndWaitsForIt) {
    std::shared_ptr<MetadataController> metadata = ready();
    // Weak, so that the test can identify the controller without adding an owner that would keep
    // it alive.
    std::weak_ptr<ReviewSubmissionController> made;
    vantrel::testing::FakeAppSessionFactory parts;
    parts.metadata = [&](const ManagedApp&) { return metadata; };
    parts.reviewSubmission = [&](const std::shared_ptr<MetadataControllerInterface>& given) {
        EXPECT_EQ(given, metadata);
        // The factory is handed the interface, while makeReview needs the concrete controller. The
        // check above makes sure both are the same object before the captured one is used.
        auto review = makeReview(metadata);
        std::shared_ptr<ReviewSubmissionController> shared = std::move(review);
        made = shared;
        return shared;
    };
    // The store holds a pointer to parts, so parts is declared first and outlives it.
    AppSessionStore sessions(&parts);
    Latch latch;
    fake->setHandler<std::optional<ASCResource<ReviewSubmissionAttributes>>>(
        "getDraftReviewSubmission", [&](const JSON&) {
            latch.wait();
            return std::optional<ASCResource<ReviewSubmissionAttributes>>{};
        });
    const auto session = sessions.session(metadata->app());
    ASSERT_EQ(session->reviewSubmission, made.lock());
    ASSERT_TRUE(session->reviewSubmission->submitForReview({}));
    ASSERT_TRUE(processUntil([&] { return latch.reached(); }));

    // An empty list of apps to keep drops the session while its request is still held by the
    // latch.
    sessions.prune({});
    // Gives the store a chance to release the session too early; without it the count below could
    // be right merely because nothing had run yet.
    QCoreApplication::processEvents();
    EXPECT_EQ(sessions.stoppingCount(), 1u) << "released while its submission still ran";
    latch.open();
    EXPECT_TRUE(processUntil([&] { return sessions.stoppingCount() == 0; }));
}

}  // namespace
}  // namespace vantrel::app::testing
