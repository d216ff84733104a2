/*
 * Drives ReviewSubmissionService with a fake client that answers by operation name and records its
 * calls, and with a recording sleeper in place of real waiting. The service works in two halves:
 * prepare chooses a build, settles compliance, attaches the build and may poll, then submit opens
 * a draft, adds the version and sends it. Both write into one ReviewSubmissionSteps, which prepare
 * returns and submit takes by reference. Failures after the build is chosen are recorded as
 * outcomes in the first half, while in the second half they are thrown.
 */
#include "Core/Submission/ReviewSubmissionService.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/Client/ASCError.hpp"
#include "tests/support/FakeASCClient.hpp"
#include "tests/support/ManualClock.hpp"
#include "tests/support/RecordingSleeper.hpp"

namespace vantrel {
namespace {

using testing::FakeASCClient;
using testing::ManualClock;
using testing::RecordingSleeper;
using Builds = std::vector<ASCResource<BuildAttributes>>;
using Stage = ReviewSubmissionService::Stage;
using Draft = std::optional<ASCResource<ReviewSubmissionAttributes>>;

// The compliance value steers the service: left empty, the build still needs its declaration,
// while false means the question has been answered and there is nothing to declare.
ASCResource<BuildAttributes> build(std::string id, std::optional<bool> compliance = std::nullopt) {
    ASCResource<BuildAttributes> resource{std::move(id), "builds", {}};
    resource.attributes.processingState = "VALID";
    resource.attributes.version = "41";
    resource.attributes.usesNonExemptEncryption = compliance;
    return resource;
}

// The service recognizes work done before by this code and not by the status alone: a bare 409
// made with httpStatus counts as a failure in the tests below.
ASCError duplicate() {
    return ASCError::apiErrors({{"409", "ENTITY_ERROR.RELATIONSHIP.INVALID.DUPLICATE", "dup", std::nullopt}});
}

ReviewSubmissionPlan plan() {
    return {.appId = "app", .platform = "IOS", .versionId = "ver-1", .versionString = "1.2"};
}

std::vector<std::string> operations(const FakeASCClient& client) {
    std::vector<std::string> names;
    for (const auto& call : client.calls())
        names.push_back(call.operation);
    return names;
}

// How each caller runs the submission, and the requests and steps that gives.
struct PolicyCase {
    const char* name;
    bool declareCompliance;
    // One delay for each further listing of the builds after the attachment. An empty list means
    // no polling at all.
    std::vector<Seconds> polls;
    std::vector<std::string> operations;
    // Shorter than the list of operations, because a stage can cover several requests:
    // openingDraft stands for two lookups and the creation.
    std::vector<Stage> stages;
    ComplianceStep::Kind compliance;
    // Empty when nothing was polled, true once a listing shows the declaration, and false when the
    // polls ran out without it.
    std::optional<bool> propagated;
};

class ReviewSubmissionPolicyTest : public ::testing::TestWithParam<PolicyCase> {};

TEST_P(ReviewSubmissionPolicyTest, RunsTheStepsTheCallerAsksFor) {
    const auto& c = GetParam();
    FakeASCClient client;
    // The first listing is the one the build is chosen from. The second is used only by the case
    // that polls, and as it already shows the declaration, the 5 second poll is never made: that
    // case expects two listings in all, not three.
    client.enqueueAnswer("getRecentBuilds", Builds{build("b1")});
    client.enqueueAnswer("getRecentBuilds", Builds{build("b1", false)});
    // No answer is queued for the two lookups before it, so the service finds nothing to reuse and
    // creates this draft.
    client.enqueueAnswer("createReviewSubmission", ASCResource<ReviewSubmissionAttributes>{"rs-1", "", {}});
    ManualClock clock;
    RecordingSleeper sleeper;
    const ReviewSubmissionService service(client, clock, sleeper);
    auto run = plan();
    run.declareCompliance = c.declareCompliance;
    run.propagationPolls = c.polls;
    std::vector<Stage> stages;
    const auto observe = [&](Stage stage, const ReviewSubmissionSteps&) { stages.push_back(stage); };

    // The steps from prepare are handed on to submit, which adds its own results to them, so the
    // checks below see both halves in one object.
    auto steps = service.prepare(run, observe);
    service.submit(run, steps, observe);

    EXPECT_EQ(operations(client), c.operations);
    EXPECT_EQ(stages, c.stages);
    // Must end the test when no build was chosen, because the next line reads through the
    // optional.
    ASSERT_TRUE(steps.build.build);
    EXPECT_EQ(steps.build.build->id, "b1");
    EXPECT_EQ(steps.compliance->kind, c.compliance);
    EXPECT_EQ(steps.attach->kind, AttachStep::Kind::attached);
    EXPECT_EQ(steps.propagated, c.propagated);
    EXPECT_EQ(steps.draft->submissionId, "rs-1");
    EXPECT_FALSE(steps.draft->reused);
    // Compared with false on purpose: an empty optional is not equal to false, so this also proves
    // that the item step was reached.
    EXPECT_EQ(steps.itemAlreadyAdded, false);
    EXPECT_TRUE(steps.submitted);
    EXPECT_EQ(client.calls("addReviewSubmissionItem")[0].arguments,
              (JSON{{"reviewSubmissionId", "rs-1"}, {"appStoreVersionId", "ver-1"}}));
}

INSTANTIATE_TEST_SUITE_P(
    Callers, ReviewSubmissionPolicyTest,
    ::testing::Values(
        // The tool: no polls after the attachment.
        PolicyCase{"tool",
                   true,
                   {},
                   {"getRecentBuilds", "setBuildEncryptionExempt", "attachBuildToAppStoreVersion",
                    "getReviewSubmissions", "getDraftReviewSubmission", "createReviewSubmission",
                    "addReviewSubmissionItem", "submitReviewSubmission"},
                   {Stage::choosingBuild, Stage::declaringCompliance, Stage::attachingBuild,
                    Stage::openingDraft, Stage::addingItem, Stage::submitting},
                   ComplianceStep::Kind::declared,
                   std::nullopt},
        // The app's Build & Ship settings leave compliance to the user: nothing is declared.
        PolicyCase{"toolWithComplianceLeftToTheUser",
                   false,
                   {},
                   {"getRecentBuilds", "attachBuildToAppStoreVersion", "getReviewSubmissions",
                    "getDraftReviewSubmission", "createReviewSubmission", "addReviewSubmissionItem",
                    "submitReviewSubmission"},
                   {Stage::choosingBuild, Stage::attachingBuild, Stage::openingDraft, Stage::addingItem,
                    Stage::submitting},
                   ComplianceStep::Kind::leftToUser,
                   std::nullopt},
        // The desktop polls until the declaration shows; the second listing already has it.
        PolicyCase{"desktop",
                   true,
                   {Seconds(3), Seconds(5)},
                   {"getRecentBuilds", "setBuildEncryptionExempt", "attachBuildToAppStoreVersion",
                    "getRecentBuilds", "getReviewSubmissions", "getDraftReviewSubmission",
                    "createReviewSubmission", "addReviewSubmissionItem", "submitReviewSubmission"},
                   {Stage::choosingBuild, Stage::declaringCompliance, Stage::attachingBuild,
                    Stage::awaitingPropagation, Stage::openingDraft, Stage::addingItem, Stage::submitting},
                   ComplianceStep::Kind::declared,
                   true}),
    [](const auto& info) { return std::string(info.param.name); });

// Each step meets work that is already there: the declaration is in the listing, the attachment
// and the item answer as duplicates, and a draft is waiting. None of it stops the run, and
// "rs-draft" is what gets submitted.
TEST(ReviewSubmissionServiceTest, WorkDoneBeforeCountsAsDone) {
    FakeASCClient client;
    client.enqueueAnswer("getRecentBuilds", Builds{build("b1", false)});
    client.enqueueFailure("attachBuildToAppStoreVersion", duplicate());
    client.enqueueAnswer("getDraftReviewSubmission", Draft({"rs-draft", "", {}}));
    client.enqueueFailure("addReviewSubmissionItem", duplicate());
    ManualClock clock;
    RecordingSleeper sleeper;
    const ReviewSubmissionService service(client, clock, sleeper);

    auto steps = service.prepare(plan());
    service.submit(plan(), steps);

    EXPECT_EQ(steps.compliance->kind, ComplianceStep::Kind::alreadyDeclared);
    EXPECT_EQ(steps.attach->kind, AttachStep::Kind::alreadyAttached);
    EXPECT_TRUE(steps.attach->error) << "the answer stays for a caller that reports it";
    EXPECT_TRUE(steps.draft->reused);
    EXPECT_EQ(steps.itemAlreadyAdded, true);
    EXPECT_EQ(client.calls("submitReviewSubmission")[0].arguments["id"], "rs-draft");
    EXPECT_EQ(client.callCount("createReviewSubmission"), 0u);
}

TEST(ReviewSubmissionServiceTest, FailuresAreOutcomesUntilTheSubmissionItself) {
    FakeASCClient client;
    client.enqueueAnswer("getRecentBuilds", Builds{build("b1")});
    // setFailure holds for every later call, but the answer queued above is served first. The
    // build is therefore chosen normally, and only the two polls meet the 503.
    client.setFailure("setBuildEncryptionExempt", ASCError::httpStatus(500, std::nullopt));
    client.setFailure("attachBuildToAppStoreVersion", ASCError::httpStatus(409, std::nullopt));
    client.setFailure("getRecentBuilds", ASCError::httpStatus(503, std::nullopt));
    ManualClock clock;
    RecordingSleeper sleeper;
    std::vector<std::exception_ptr> pollFailures;
    auto run = plan();
    run.propagationPolls = {Seconds(3), Seconds(5)};
    // A failed poll is reported here and the polling goes on with the next delay, so two delays
    // give two reports.
    run.onPollFailure = [&](std::exception_ptr error) { pollFailures.push_back(error); };
    const ReviewSubmissionService service(client, clock, sleeper);

    auto steps = service.prepare(run);

    EXPECT_EQ(steps.compliance->kind, ComplianceStep::Kind::failed);
    EXPECT_EQ(steps.attach->kind, AttachStep::Kind::failed);
    // False rather than empty, since polls were made. Neither the failed declaration nor the
    // failed attachment kept them from running.
    EXPECT_EQ(steps.propagated, false);
    EXPECT_EQ(pollFailures.size(), 2u);
    EXPECT_EQ(sleeper.delays(), (std::vector<double>{3, 5}));

    // This 409 carries no duplicate code, so submit cannot take the item as already added and has
    // to throw before anything is sent.
    client.setFailure("addReviewSubmissionItem", ASCError::httpStatus(409, std::nullopt));
    EXPECT_THROW(service.submit(run, steps), ASCError);
    EXPECT_FALSE(steps.submitted);
    EXPECT_EQ(client.callCount("submitReviewSubmission"), 0u);
}

ReviewSubmissionItem item(std::string id, std::string versionId, std::string state) {
    ReviewSubmissionItem out;
    out.id = std::move(id);
    out.attributes.state = std::move(state);
    out.appStoreVersionId = std::move(versionId);
    return out;
}

// A version that was turned down is still held by its earlier submission. The service looks for
// that one first, resolves its item and sends the same submission again, with no new draft and no
// added item.
TEST(ReviewSubmissionServiceTest, ARejectedVersionGoesBackThroughTheSubmissionThatHoldsIt) {
    FakeASCClient client;
    using Submissions = std::vector<ASCResource<ReviewSubmissionAttributes>>;
    using Items = std::vector<ReviewSubmissionItem>;
    // Submissions are searched in the order listed. "rs-other" holds only an item of "ver-0", so
    // the search goes on to "rs-rejected", which takes the second set of items.
    client.enqueueAnswer("getReviewSubmissions", Submissions{{"rs-other", "", {}}, {"rs-rejected", "", {}}});
    client.enqueueAnswer("getReviewSubmissionItems", Items{item("i-other", "ver-0", "REJECTED")});
    // Both items belong to "ver-1" and the removed one comes first, so matching by version alone
    // would pick "i-gone". The state has to be checked as well.
    client.enqueueAnswer("getReviewSubmissionItems",
                         Items{item("i-gone", "ver-1", "REMOVED"), item("i-1", "ver-1", "REJECTED")});
    ManualClock clock;
    RecordingSleeper sleeper;
    std::vector<Stage> stages;
    // Starts out empty, which shows that submit can run without a prepare before it.
    ReviewSubmissionSteps steps;
    ReviewSubmissionService(client, clock, sleeper)
        .submit(plan(), steps, [&](Stage stage, const ReviewSubmissionSteps&) { stages.push_back(stage); });

    EXPECT_EQ(operations(client),
              (std::vector<std::string>{"getReviewSubmissions", "getReviewSubmissionItems",
                                        "getReviewSubmissionItems", "resolveReviewSubmissionItem",
                                        "submitReviewSubmission"}));
    EXPECT_EQ(client.calls("getReviewSubmissions")[0].arguments,
              (JSON{{"appId", "app"}, {"platform", "IOS"}, {"state", "UNRESOLVED_ISSUES"}}));
    EXPECT_EQ(client.calls("resolveReviewSubmissionItem")[0].arguments["itemId"], "i-1");
    EXPECT_EQ(client.calls("submitReviewSubmission")[0].arguments["id"], "rs-rejected");
    // Resolving the old item is announced as addingItem, so an observer sees the same three stages
    // as for a new submission.
    EXPECT_EQ(stages, (std::vector<Stage>{Stage::openingDraft, Stage::addingItem, Stage::submitting}));
    EXPECT_TRUE(steps.draft->reused);
    EXPECT_TRUE(steps.draft->resubmitted);
    EXPECT_EQ(steps.itemAlreadyAdded, true);
    EXPECT_TRUE(steps.submitted);
}

TEST(ReviewSubmissionServiceTest, ADraftMadeForAnItemItCouldNotTakeIsCancelled) {
    ManualClock clock;
    RecordingSleeper sleeper;
    // The code lacks the duplicate ending, so it means that the version could not be added, not
    // that it is there already.
    const auto refused =
        ASCError::apiErrors({{"409", "ENTITY_ERROR.RELATIONSHIP.INVALID", "in use", std::nullopt}});
    {
        FakeASCClient client;
        client.enqueueAnswer("createReviewSubmission",
                             ASCResource<ReviewSubmissionAttributes>{"rs-new", "", {}});
        client.setFailure("addReviewSubmissionItem", refused);
        ReviewSubmissionSteps steps;
        EXPECT_THROW(ReviewSubmissionService(client, clock, sleeper).submit(plan(), steps), ASCError);
        EXPECT_EQ(operations(client),
                  (std::vector<std::string>{"getReviewSubmissions", "getDraftReviewSubmission",
                                            "createReviewSubmission", "addReviewSubmissionItem",
                                            "cancelReviewSubmission"}));
        // Only the draft created in this same run is cancelled, so a failed attempt does not leave
        // an empty one behind.
        EXPECT_EQ(client.calls("cancelReviewSubmission")[0].arguments["id"], "rs-new");
    }
    {
        // A draft that was there before stays, whatever else it holds; so does the item's error when
        // the cancellation fails too.
        FakeASCClient client;
        client.enqueueAnswer("getDraftReviewSubmission", Draft({"rs-draft", "", {}}));
        client.setFailure("addReviewSubmissionItem", refused);
        ReviewSubmissionSteps steps;
        EXPECT_THROW(ReviewSubmissionService(client, clock, sleeper).submit(plan(), steps), ASCError);
        EXPECT_EQ(client.callCount("cancelReviewSubmission"), 0u);

        FakeASCClient failing;
        failing.setFailure("addReviewSubmissionItem", refused);
        failing.setFailure("cancelReviewSubmission", ASCError::httpStatus(500, std::nullopt));
        try {
            ReviewSubmissionService(failing, clock, sleeper).submit(plan(), steps);
            FAIL() << "no error";
        } catch (const ASCError& error) {
            // Both failures are of type ASCError, so catching the type would not tell them apart.
            // Comparing the value shows that the refusal came through and the 500 from the
            // cancellation did not replace it.
            EXPECT_EQ(error, refused);
        }
    }
}

// Nothing is queued for getRecentBuilds, so there is no build to choose. The later steps stay
// empty rather than failed, and the poll that was asked for is not made.
TEST(ReviewSubmissionServiceTest, WithoutABuildThePreparationEndsAfterTheChoice) {
    FakeASCClient client;
    ManualClock clock;
    RecordingSleeper sleeper;
    auto run = plan();
    run.propagationPolls = {Seconds(3)};
    const auto steps = ReviewSubmissionService(client, clock, sleeper).prepare(run);
    EXPECT_EQ(steps.build.ending, BuildChoice::Ending::notWaiting);
    EXPECT_FALSE(steps.compliance);
    EXPECT_FALSE(steps.attach);
    // On an optional this checks that there is no value; one holding false would fail here.
    EXPECT_FALSE(steps.propagated);
    EXPECT_EQ(operations(client), std::vector<std::string>{"getRecentBuilds"});
}

}  // namespace
}  // namespace vantrel
