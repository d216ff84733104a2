/*
 * Drives the review and beta submission cores against a fake App Store Connect client and compares
 * the returned JSON, the error texts and the calls the client recorded. The fixture bundles a
 * manual clock, a sleeper and a stop token into one pacing object, so waits of many minutes take
 * no real time. A test first sets the builds, drafts or failures the client will answer with, then
 * calls review() or beta(), then reads the result and the recorded calls. The version and group
 * lists come from SetUp and hold unless a test replaces them.
 */
#include <gtest/gtest.h>

#include <stop_token>

#include "Core/Client/ASCError.hpp"
#include "Server/Release/BetaSubmissionCore.hpp"
#include "Server/Release/ReviewSubmissionCore.hpp"
#include "tests/Server/ServerTestSupport.hpp"
#include "tests/support/FakeASCClient.hpp"

namespace vantrel::mcp {
namespace {

using vantrel::testing::FakeASCClient;
using Builds = std::vector<ASCResource<BuildAttributes>>;
using Versions = std::vector<ASCResource<AppStoreVersionAttributes>>;
using Groups = std::vector<ASCResource<BetaGroupAttributes>>;
using Draft = std::optional<ASCResource<ReviewSubmissionAttributes>>;
using testing::errorText;

// Fields not given stay absent, and the encryption flag has three states that matter: when it is
// absent the review core sends a declaration, while a stored false counts as already declared.
ASCResource<BuildAttributes> build(std::string id, std::optional<std::string> number,
                                   std::optional<std::string> state, std::optional<bool> encryption = {}) {
    ASCResource<BuildAttributes> b;
    b.id = std::move(id);
    b.attributes.version = std::move(number);
    b.attributes.processingState = std::move(state);
    b.attributes.usesNonExemptEncryption = encryption;
    return b;
}

// An absent `internal` flag is a case of its own: the last test relies on such a group not being
// picked as an internal one.
ASCResource<BetaGroupAttributes> group(std::string id, std::optional<std::string> name,
                                       std::optional<bool> internal) {
    ASCResource<BetaGroupAttributes> g;
    g.id = std::move(id);
    g.attributes.name = std::move(name);
    g.attributes.isInternalGroup = internal;
    return g;
}

// The conflict answer for something that already exists. Tests queue it to check that a repeated
// attach, item or beta review request is reported as done instead of ending the run.
ASCError duplicate() {
    return ASCError::apiErrors({{"409", "ENTITY_ERROR.RELATIONSHIP.INVALID.DUPLICATE", "dup", std::nullopt}});
}

// Pauses by moving the manual clock; can request the stop at a given pause.
class ClockSleeper final : public Sleeper {
public:
    explicit ClockSleeper(std::shared_ptr<testing::ManualClock> clock) : clock_(std::move(clock)) {}
    bool sleep(Seconds wait, std::stop_token) const override {
        // The comparison comes before the increment, so stopAt_ counts pauses from zero: a value
        // of 1 requests the stop during the second pause.
        if (stopAt_ && pauses_ == *stopAt_)
            source_.request_stop();
        ++pauses_;
        // The sleeper shares this clock with the fixture's pacing, so a pause of 30 seconds shows
        // there as 30 seconds gone.
        clock_->advance(wait.count());
        // False means that a stop has been requested, be it in this pause or an earlier one.
        return !source_.stop_requested();
    }
    // Mutable, like the stop source below, because sleep() is const and still has to count pauses
    // and request the stop.
    mutable std::size_t pauses_ = 0;
    std::optional<std::size_t> stopAt_;
    // SetUp hands this source's token to the pacing, so a stop requested inside sleep() is visible
    // both through the return value and through the token.
    mutable std::stop_source source_;

private:
    std::shared_ptr<testing::ManualClock> clock_;
};

class SubmissionCoresTest : public ::testing::Test {
protected:
    void SetUp() override {
        pacing_.clock = clock_;
        pacing_.sleeper = sleeper_;
        pacing_.stop = sleeper_->source_.get_token();
        // The macOS version stands first on purpose of the check: a core that took the first entry
        // without matching the platform would submit 3.0 instead of 1.2 for IOS. The order also
        // shows in the error text that lists the editable platforms.
        client_.setHandler<Versions>("getEditableAppStoreVersions", [](const JSON&) {
            return Versions{testing::version("v-mac", "MAC_OS", "3.0"),
                            testing::version("v-ios", "IOS", "1.2")};
        });
        // Internal and external groups alternate, so picking the internal ones has to skip g-ext
        // and still keep the order Team, QA.
        client_.setHandler<Groups>("listBetaGroups", [](const JSON&) {
            return Groups{group("g-int", "Team", true), group("g-ext", "Public", false),
                          group("g-int2", "QA", true), group("Team", "Other", false)};
        });
    }
    // The budget is in seconds, and the 30 passed below is the pause between polls in seconds. The
    // defaults therefore allow half an hour of waiting on the manual clock.
    JSON review(const std::string& platform = "IOS", bool wait = true, std::int64_t maxWait = 1800,
                ReviewSubmissionOptions options = {}) {
        return submitForReviewCore(client_, app_, platform, wait, maxWait, 30, options, pacing_);
    }
    // Asks for external review unless told otherwise, so a test where no review request goes out
    // shows that the chosen groups decided it. Without a build id the core picks the build itself.
    JSON beta(std::optional<std::string> buildId, std::vector<std::string> groups, bool external = true,
              std::string whatsNew = "", bool wait = true) {
        const BetaSubmissionRequest request{.platform = "IOS",
                                            .buildId = std::move(buildId),
                                            .waitForProcessing = wait,
                                            .maxWaitSec = 600,
                                            .pollIntervalSec = 30,
                                            .groups = std::move(groups),
                                            .whatToTest = std::move(whatsNew),
                                            .locale = "en-US",
                                            .submitForExternalReview = external};
        return submitForBetaReviewCore(client_, app_, request, pacing_);
    }

    FakeASCClient client_;
    ASCResource<ASCAppAttributes> app_ = testing::app("100", "Notes", "com.x.notes");
    std::shared_ptr<testing::ManualClock> clock_ = std::make_shared<testing::ManualClock>();
    // Must stay declared after clock_: members are initialised in declaration order, and this
    // initialiser copies the clock pointer.
    std::shared_ptr<ClockSleeper> sleeper_ = std::make_shared<ClockSleeper>(clock_);
    PollPacing pacing_;
};

// Two queued answers make two polls with one pause between them: PROCESSING at the start, VALID
// after 30 seconds on the manual clock.
TEST_F(SubmissionCoresTest, ReviewWaitsThroughProcessingThenSubmitsTheValidBuild) {
    client_.enqueueAnswer<Builds>("getRecentBuilds", Builds{build("b-new-0000", "8", "PROCESSING")});
    client_.enqueueAnswer<Builds>("getRecentBuilds", Builds{build("b-new-0000", "8", "VALID")});
    client_.setHandler<Draft>("getDraftReviewSubmission", [](const JSON&) { return Draft{}; });

    const JSON result = review();
    EXPECT_EQ(sleeper_->pauses_, 1u);
    const auto polls = client_.calls("getRecentBuilds");
    ASSERT_EQ(polls.size(), 2u);
    // The poll is narrowed to the version string and platform of the editable version, not to its
    // id.
    EXPECT_EQ(polls[0].arguments["marketingVersion"], "1.2");
    EXPECT_EQ(polls[0].arguments["platform"], "IOS");
    EXPECT_EQ(polls[0].arguments["limit"], 20);
    EXPECT_EQ(result["buildNumber"], "8");
    EXPECT_EQ(result["versionId"], "v-ios");
    EXPECT_EQ(result["reusedExistingDraft"], false);
    // The report follows the order of the steps: the build is chosen, declared and attached before
    // the submission gets its item and is sent. The build id is shown by its first eight
    // characters, so b-new-0000 reads b-new-00.
    EXPECT_EQ(result["report"], JSON::parse(R"J([
        "✓ Selected VALID build #8 (id b-new-00)",
        "✓ Declared usesNonExemptEncryption=false on build #8",
        "✓ Attached build #8 to AppStoreVersion v1.2",
        "✓ Created new draft submission ",
        "✓ Added v1.2 as submission item",
        "✓ Flipped submitted=true — Apple now owns the review"])J"));
    EXPECT_EQ(result["summary"],
              "Submitted Notes v1.2 (build #8) on IOS for review. State: WAITING_FOR_REVIEW.");
    EXPECT_EQ(client_.callCount("submitReviewSubmission"), 1u);
}

TEST_F(SubmissionCoresTest, ReviewReusesDraftAndToleratesDuplicates) {
    // No build number is asked for here, so a newer build that is still processing does not hold
    // up a VALID older one.
    client_.setHandler<Builds>("getRecentBuilds", [](const JSON&) {
        return Builds{build("b-2", "9", "PROCESSING"), build("b-1", "8", "VALID", false)};
    });
    auto draft = ASCResource<ReviewSubmissionAttributes>{};
    draft.id = "draft-123456789";
    client_.setHandler<Draft>("getDraftReviewSubmission", [draft](const JSON&) { return Draft{draft}; });
    // Both steps meet a conflict, yet the run goes on to the end and the report words them as
    // already done.
    client_.enqueueFailure("attachBuildToAppStoreVersion", duplicate());
    client_.enqueueFailure("addReviewSubmissionItem", duplicate());

    const JSON result = review();
    EXPECT_EQ(result["buildId"], "b-1");  // the older valid build, at once
    EXPECT_EQ(sleeper_->pauses_, 0u);
    EXPECT_EQ(result["reusedExistingDraft"], true);
    EXPECT_EQ(result["report"][1], "✓ Build #8 compliance already declared");
    EXPECT_EQ(result["report"][2], "✓ Build #8 already attached to v1.2");
    // The id draft-123456789 is cut to eight characters for the report.
    EXPECT_EQ(result["report"][3], "✓ Re-using existing draft submission draft-12");
    EXPECT_EQ(result["report"][4], "✓ v1.2 already part of submission");
    EXPECT_EQ(client_.callCount("createReviewSubmission"), 0u);
    // Build 8 carries a stored false, so there is nothing left to declare and no request is made.
    EXPECT_EQ(client_.callCount("setBuildEncryptionExempt"), 0u);
}

// A version that App Review turned down already sits in a submission. The core finds that
// submission through its items and resolves the held item, where creating a draft and adding the
// version would be the path for a fresh one.
TEST_F(SubmissionCoresTest, ARejectedVersionIsSentBackThroughItsSubmission) {
    client_.setHandler<Builds>("getRecentBuilds",
                               [](const JSON&) { return Builds{build("b-1", "8", "VALID", false)}; });
    client_.enqueueAnswer("getReviewSubmissions",
                          std::vector<ASCResource<ReviewSubmissionAttributes>>{{"rs-rejected-1", "", {}}});
    ReviewSubmissionItem held;
    held.id = "item-1";
    held.attributes.state = "REJECTED";
    // This is the id of the IOS version from SetUp; it ties the held item to the version being
    // submitted.
    held.appStoreVersionId = "v-ios";
    client_.enqueueAnswer("getReviewSubmissionItems", std::vector<ReviewSubmissionItem>{held});

    const JSON result = review();
    EXPECT_EQ(result["reviewSubmissionId"], "rs-rejected-1");
    EXPECT_EQ(result["report"][3],
              "✓ Re-using submission rs-rejec that App Review answered with unresolved issues");
    EXPECT_EQ(result["report"][4], "✓ v1.2 already part of submission");
    EXPECT_EQ(client_.callCount("createReviewSubmission"), 0u);
    EXPECT_EQ(client_.callCount("addReviewSubmissionItem"), 0u);
    // The call takes the id of the item, not that of the submission or the version.
    EXPECT_EQ(client_.calls("resolveReviewSubmissionItem")[0].arguments["itemId"], "item-1");
}

// Each failure text has to carry what the core last saw, so that a caller can tell a missing
// version, a missing build, a dead build and a slow one apart.
TEST_F(SubmissionCoresTest, ReviewFailuresNameWhatWasSeen) {
    EXPECT_EQ(
        errorText([&] { review("TV_OS"); }),
        "Invalid argument: No editable AppStoreVersion on TV_OS. Editable versions: [MAC_OS, IOS]. Create "
        "one with vantrel_create_version first.");
    // No build answer has been set up to this point, and the message words that as "no build"
    // instead of leaving the state out.
    EXPECT_EQ(errorText([&] { review("IOS", false); }),
              "Invalid argument: No VALID build for v1.2 on IOS. Last state: no build. Upload one first with "
              "vantrel_build_and_ship.");

    // A terminal newest build wins over the no-wait message.
    client_.enqueueAnswer<Builds>("getRecentBuilds", Builds{build("b-3", "10", "INVALID")});
    EXPECT_EQ(errorText([&] { review("IOS", false); }),
              "Invalid argument: Newest build for v1.2 on IOS entered terminal state INVALID. Fix the build "
              "(signing, entitlements, export compliance) and re-upload before submitting.");

    // 120 s budget, 30 s pauses: polls at 0, 30, 60, 90 and 120, then the time-out.
    client_.setHandler<Builds>("getRecentBuilds",
                               [](const JSON&) { return Builds{build("b-4", "11", "PROCESSING")}; });
    // The reviews above have polled too; without this reset the count of five below would include
    // their calls.
    client_.clearCalls();
    EXPECT_EQ(
        errorText([&] { review("IOS", true, 120); }),
        "Invalid argument: Timed out after 2m waiting for a VALID build at v1.2 on IOS. Last state seen: "
        "PROCESSING. Re-run with a larger poll_minutes once Apple finishes processing, or check "
        "vantrel_review_status.");
    // The poll at 120 seconds still takes place: a build that turns VALID right at the end of the
    // budget is not missed. 120 / 30 gives four pauses, hence five polls.
    EXPECT_EQ(client_.callCount("getRecentBuilds"), 5u);
}

TEST_F(SubmissionCoresTest, AStopDuringThePauseEndsTheWaitAsCancelledBeforeTheNextPoll) {
    client_.setHandler<Builds>("getRecentBuilds",
                               [](const JSON&) { return Builds{build("b-4", "11", "PROCESSING")}; });
    // Pause 0 passes and pause 1 requests the stop. Polls have then run at 0 and 30 seconds, the
    // third is not sent, and nothing has been attached.
    sleeper_->stopAt_ = 1;
    EXPECT_EQ(errorText([&] { review(); }), "ASCError: Cancelled.");
    EXPECT_EQ(client_.callCount("getRecentBuilds"), 2u);
    EXPECT_EQ(client_.callCount("attachBuildToAppStoreVersion"), 0u);
}

// Contrast with the draft reuse test, where the older VALID build is taken at once. A given build
// number rules that out, since submitting build 8 would send a different binary from the one just
// uploaded.
TEST_F(SubmissionCoresTest, ReviewOfAnOwnUploadWaitsForThatBuildNumber) {
    // The older build 8 is VALID, but the run uploaded 9: it is waited for and submitted.
    client_.enqueueAnswer<Builds>("getRecentBuilds",
                                  Builds{build("b-9", "9", "PROCESSING"), build("b-8", "8", "VALID")});
    client_.enqueueAnswer<Builds>("getRecentBuilds",
                                  Builds{build("b-9", "9", "VALID"), build("b-8", "8", "VALID")});
    ReviewSubmissionOptions options;
    options.buildNumber = "9";
    // Build 9 has no encryption flag, so a declaration would be sent with the option on. With it
    // off, the report tells the user that the answer is still theirs to give.
    options.declareCompliance = false;
    const JSON result = review("IOS", true, 1800, options);
    EXPECT_EQ(result["buildId"], "b-9");
    EXPECT_EQ(
        result["report"][1],
        "ℹ Export compliance of build #9 left to you: automatic declaration is off in this app's Build & "
        "Ship settings");
    EXPECT_EQ(client_.callCount("setBuildEncryptionExempt"), 0u);
}

TEST_F(SubmissionCoresTest, BetaPicksGroupsByIdThenNameAndSubmitsExternalOnes) {
    client_.setHandler<Builds>("getRecentBuilds",
                               [](const JSON&) { return Builds{build("b-1", "8", "VALID")}; });
    // One queued failure serves one call. It meets the first attach, to Other, and the second
    // attach, to Public, goes through; both groups count as attached.
    client_.enqueueFailure("attachBuildToBetaGroup", duplicate());

    // "Team" is the id of one group and the name of another: the id wins. "public" matches by name.
    const JSON result = beta(std::nullopt, {"Team", "public"}, true, "  Try the new sync \n");
    // The result gives group names in the order asked for, whichever way they were matched, so the
    // id Team appears as Other.
    EXPECT_EQ(result["groupsAttached"], JSON::parse(R"(["Other", "Public"])"));
    EXPECT_EQ(result["submittedForExternalReview"], true);
    EXPECT_EQ(result["betaReviewState"], "WAITING_FOR_REVIEW");
    // The text is trimmed at both ends before it is sent; the spaces between the words stay.
    EXPECT_EQ(client_.calls("createBetaBuildLocalization").at(0).arguments["whatsNew"], "Try the new sync");
    const auto& report = result["report"];
    EXPECT_EQ(report[2], "✓ Created 'What to test' (en-US)");
    EXPECT_EQ(report[3], "✓ Attached build #8 to: Other (already attached), Public");
    EXPECT_EQ(report[4], "✓ Submitted build #8 for Beta App Review (WAITING_FOR_REVIEW)");
    EXPECT_EQ(result["summary"], "Sent Notes build #8 to TestFlight (2 groups); queued for Beta App Review.");
}

TEST_F(SubmissionCoresTest, BetaDefaultsToInternalGroupsAndNeedsNoReview) {
    client_.setHandler<Builds>("getRecentBuilds",
                               [](const JSON&) { return Builds{build("b-1", "8", "VALID")}; });
    const JSON result = beta(std::nullopt, {});
    EXPECT_EQ(result["groupsAttached"], JSON::parse(R"(["Team", "QA"])"));
    EXPECT_EQ(result["report"][2], "✓ Defaulting to internal groups: Team, QA");
    EXPECT_EQ(result["report"].back(), "✓ Internal groups only — no Beta App Review needed.");
    EXPECT_EQ(result["submittedForExternalReview"], false);
    // beta() asks for external review by default, but neither chosen group is external, so the
    // request is left out.
    EXPECT_EQ(client_.callCount("submitBuildForBetaReview"), 0u);
    EXPECT_EQ(client_.callCount("getBetaBuildLocalizations"), 0u);  // no text, no request

    // The second run names an external group, so the review request is made and meets the
    // conflict.
    client_.enqueueFailure("submitBuildForBetaReview", duplicate());
    const JSON again = beta(std::nullopt, {"g-ext"});
    EXPECT_EQ(again["report"].back(), "✓ Beta App Review already in progress for build #8");
    // The conflict brings no review state with it, so the field stays blank while the build still
    // counts as submitted.
    EXPECT_EQ(again["betaReviewState"], "");
    EXPECT_EQ(again["submittedForExternalReview"], true);
    EXPECT_EQ(again["summary"], "Sent Notes build #8 to TestFlight (1 group); queued for Beta App Review.");
}

TEST_F(SubmissionCoresTest, BetaNamesTheRealStateOfAnExplicitBuildAndItsFailures) {
    client_.setHandler<Builds>(
        "getRecentBuilds", [](const JSON&) { return Builds{build("b-processing-1", "9", "PROCESSING")}; });
    // A build named by id is taken in whatever state it is in, with a warning in the report.
    // Picking by default accepts only a VALID one.
    const JSON result = beta("b-processing-1", {"QA"}, false);
    EXPECT_EQ(result["report"][0], "⚠ Selected build #9 (id b-proces) in state PROCESSING, not VALID");
    // An id is looked up among the 50 most recent builds with no version filter, where the review
    // polls ask for 20 builds of one version. An older build than that is reported as not found.
    EXPECT_EQ(client_.calls("getRecentBuilds").at(0).arguments["limit"], 50);
    EXPECT_EQ(client_.calls("getRecentBuilds").at(0).arguments["marketingVersion"], nullptr);

    EXPECT_EQ(errorText([&] { beta("b-x", {}); }),
              "Invalid argument: Build id b-x not found among recent builds for Notes on IOS. Use "
              "vantrel_list_builds to find a valid build id.");
    EXPECT_EQ(
        errorText([&] { beta("", {}, true, "", false); }),
        "Invalid argument: No VALID build for Notes on IOS. Upload one first with vantrel_build_and_ship.");
    EXPECT_EQ(errorText([&] { beta("b-processing-1", {"Nobody"}); }),
              "Invalid argument: Beta group 'Nobody' not found on Notes. Use vantrel_list_beta_groups to see "
              "what exists.");
    // The only group has no internal flag. It is not assumed to be internal, so the default choice
    // finds nothing and the call fails instead of finishing without a group.
    client_.setHandler<Groups>("listBetaGroups", [](const JSON&) { return Groups{group("g", "Ext", {})}; });
    EXPECT_EQ(
        errorText([&] { beta("b-processing-1", {}); }),
        "Invalid argument: No internal beta groups exist on Notes, and no `groups` argument was supplied. "
        "Specify at least one group name or id, or create an internal group in App Store Connect.");
}

}  // namespace
}  // namespace vantrel::mcp
