#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include <QTemporaryDir>

#include "Core/Build/MCPBuildConfigStore.hpp"
#include "Core/Client/ASCClient.hpp"
#include "Vantrel/BuildUpload/BuildConfigStore.hpp"
#include "Vantrel/BuildUpload/ComplianceSwitch.hpp"
#include "Vantrel/Foundation/AppSettings.hpp"
#include "Vantrel/Release/TestFlightController.hpp"
#include "tests/Vantrel/LogicSupport.hpp"
#include "tests/Vantrel/Release/TestFlightTestSupport.hpp"
#include "tests/support/ScopedEnvironment.hpp"
#include "tests/support/StandInASC.hpp"
#include "tests/support/StandInMetadataWorld.hpp"
#include "tests/support/TemporaryHome.hpp"

namespace vantrel::app::testing {
namespace {

using vantrel::testing::StandInASC;
using vantrel::testing::StandInMetadataWorld;
using Outcome = TestFlightController::SubmitOutcome;

// App "100" with iOS build "build-0001" (57, VALID, compliance never answered), an older answered one,
// and groups: two internal, one external, one that sees every build.
JSON testFlightWorld() {
    JSON world = StandInMetadataWorld::appWithLocales(1);
    auto& app = world["apps"][0];
    // The first build has no localization, so a run with a text has to create one; the second has
    // bl-en, so there the text is updated.
    app["builds"] =
        JSON::array({JSON{{"id", "build-0001"},
                          {"platform", "IOS"},
                          {"version", "57"},
                          {"processingState", "VALID"},
                          {"uploadedDate", "2025-03-03T10:11:12.000-08:00"},
                          {"localizations", JSON::array()}},
                     JSON{{"id", "build-0000"},
                          {"platform", "IOS"},
                          {"version", "56"},
                          {"processingState", "VALID"},
                          {"usesNonExemptEncryption", false},
                          {"localizations",
                           JSON::array({JSON{{"id", "bl-en"}, {"locale", "en-US"}, {"whatsNew", "Old"}}})}}});
    // Everyone sees all builds, so a run counts that group as reached without sending it an
    // attachment.
    app["betaGroups"] = JSON::array({JSON{{"id", "g-team"}, {"name", "Team"}, {"isInternalGroup", true}},
                                     JSON{{"id", "g-qa"}, {"name", "QA"}, {"isInternalGroup", true}},
                                     JSON{{"id", "g-public"}, {"name", "Public"}, {"isInternalGroup", false}},
                                     JSON{{"id", "g-all"},
                                          {"name", "Everyone"},
                                          {"isInternalGroup", true},
                                          {"hasAccessToAllBuilds", true}}});
    return world;
}

// The members depend on their order: each one is built after those it uses and destroyed before
// them.
class TestFlightSubmissionTest : public ::testing::Test {
protected:
    // Declared first, so that the variable is set before the other members are built.
    vantrel::testing::ScopedEnvironment loopback{"VANTREL_ALLOW_LOOPBACK_HTTP", "1"};
    // The world outlives the stand-in, whose server thread may still answer a late request from it.
    StandInMetadataWorld world{testFlightWorld()};
    StandInASC standIn;
    QTemporaryDir folder;
    // The settings file lies in the temporary folder, which must therefore be declared before it.
    AppSettings settings{folder.filePath("settings.ini")};
    // Base folder for the MCPBuildConfigStore of the test that saves a build configuration, kept
    // apart from the settings folder.
    vantrel::testing::TemporaryFolder mirrorBase;
    std::unique_ptr<TestFlightController> controller;

    TestFlightSubmissionTest() { world.install(standIn); }

    // The refresh ticks the internal groups by itself, so these are unticked before the wanted
    // ones are ticked. The selection is a set and doesn't keep the order given here; the reports
    // name the groups in the order of the controller's list.
    void open(const std::vector<std::string>& groups, const std::string& build = "build-0001") {
        TestFlightController::Services services{.pool = WorkerPool::shared()};
        services.clients = [this](const std::string&) -> std::shared_ptr<const ASCClientProtocol> {
            return std::make_shared<const ASCClient>(standIn.makeClient());
        };
        services.compliance = complianceSwitch(settings);
        controller = std::make_unique<TestFlightController>(testFlightApp(), std::move(services));
        // Chosen before the refresh, which keeps an existing choice; otherwise the first valid
        // build would be taken.
        controller->setSelectedBuildId(build);
        bool loaded = false;
        controller->refresh(nullptr, [&] { loaded = true; });
        ASSERT_TRUE(processUntil([&] { return loaded; }));
        ASSERT_EQ(controller->loadError(), std::nullopt);
        ASSERT_EQ(controller->builds().size(), 2u);
        // A copy: each toggle changes the set being walked.
        const std::set<std::string> preselected = controller->selectedGroupIds();
        for (const auto& id : preselected)
            controller->toggleGroup(id);
        for (const auto& id : groups)
            controller->toggleGroup(id);
    }

    Outcome submit() {
        std::vector<std::string> steps;
        QObject::connect(controller.get(), &TestFlightController::changed, controller.get(), [&] {
            const auto& status = controller->status();
            if (status.kind == TestFlightController::Status::Kind::submitting &&
                (steps.empty() || steps.back() != status.message))
                steps.push_back(status.message);
        });
        bool done = false;
        controller->submit([&] { done = true; });
        EXPECT_TRUE(processUntil([&] { return done; }));
        // Holds for failed runs as well: each way out of a submission must bring the status back
        // to idle.
        EXPECT_EQ(controller->status(), TestFlightController::Status::idle());
        steps_ = steps;
        // If no outcome was set, a default one is returned, so that the test can go on to its own
        // checks.
        return controller->outcome().value_or(Outcome{});
    }

    // Keeps the order in which the requests arrived, so a comparison with the result also checks
    // their sequence.
    std::vector<std::string> paths(const std::string& method) const {
        std::vector<std::string> out;
        for (const auto& request : standIn.requests())
            if (request.method == method)
                out.push_back(request.path);
        return out;
    }

    std::vector<std::string> steps_;
};

TEST_F(TestFlightSubmissionTest, AFullRunDeclaresWritesAttachesAndQueuesForBetaReview) {
    open({"g-team", "g-public", "g-all"});
    // The blanks and line breaks around the text are there to be trimmed; the world must end up
    // with the bare sentence.
    controller->setWhatToTest("  \n Try the new sync.\n ");
    const Outcome outcome = submit();

    EXPECT_TRUE(outcome.success);
    // Three groups, although just two were attached by request: Everyone counts because it sees
    // the build anyway.
    EXPECT_EQ(outcome.message, "Build v57 is live for 3 groups and queued for Beta App Review.");
    EXPECT_EQ(outcome.buildLabel, "v57");
    EXPECT_EQ(outcome.buildId, "build-0001");
    // The attached groups come first and the full-access one last, although Everyone sorts before
    // Team in the controller's list.
    EXPECT_EQ(outcome.groupsAttached, (std::vector<std::string>{"Team", "Public", "Everyone"}));
    EXPECT_TRUE(outcome.queuedForBetaReview);
    EXPECT_EQ(outcome.betaReviewState, "WAITING_FOR_REVIEW");
    EXPECT_FALSE(outcome.suggestsBuildNewVersion);
    // The report shortens the id to eight characters, so "build-0001" appears as "build-00".
    EXPECT_EQ(outcome.report,
              "Build v57 (id build-00)\n"
              "✓ Declared usesNonExemptEncryption=false\n"
              "✓ Created 'What to test' (en-US)\n"
              "✓ Attached to: Team, Public\n"
              "✓ Already visible to (auto-attached, full-access groups): Everyone\n"
              "✓ Submitted for Beta App Review (WAITING_FOR_REVIEW)");
    // The runner passes on the latest step it has; each shown one is a step of the run, in order.
    const std::vector<std::string> allSteps{"Preparing build…", "Declaring export compliance…",
                                            "Updating 'What to test'…", "Attaching to beta groups…",
                                            "Submitting for Beta App Review…"};
    ASSERT_FALSE(steps_.empty());
    EXPECT_EQ(steps_.front(), "Preparing build…");
    auto next = allSteps.begin();
    for (const auto& step : steps_) {
        // Each search starts where the last one ended, so steps may be missing but can't appear
        // out of order. Once a step isn't found, the position stays at the end and the later ones
        // fail too.
        next = std::find(next, allSteps.end(), step);
        EXPECT_NE(next, allSteps.end()) << step;
    }
    // One request at a time, in the steps' order; the full-access group gets none.
    EXPECT_EQ(paths("PATCH"), std::vector<std::string>{"/v1/builds/build-0001"});
    // The text is created before the attachments, and the review is asked for last, when the
    // groups have the build. The PATCH isn't part of this list, so its place in the sequence is
    // left to the next test.
    EXPECT_EQ(paths("POST"),
              (std::vector<std::string>{
                  "/v1/betaBuildLocalizations", "/v1/betaGroups/g-team/relationships/builds",
                  "/v1/betaGroups/g-public/relationships/builds", "/v1/betaAppReviewSubmissions"}));
    const JSON after = world.document();
    EXPECT_EQ(after["apps"][0]["builds"][0]["usesNonExemptEncryption"], false);
    EXPECT_EQ(after["apps"][0]["builds"][0]["localizations"][0]["whatsNew"], "Try the new sync.");
    EXPECT_EQ(after["apps"][0]["builds"][0]["localizations"][0]["locale"], "en-US");
}

TEST_F(TestFlightSubmissionTest, TheRunNamesEachStepBeforeItsRequest) {
    open({"g-team", "g-public"});
    // The controller is used here just to get the loaded build and the ticked groups; the plan is
    // put together by hand.
    TestFlightSubmission::Plan plan{controller->selectedSummary().value(),
                                    "Text",
                                    "en-US",
                                    controller->selectedGroups(),
                                    true,
                                    true,
                                    true};
    std::vector<std::string> steps;
    std::vector<std::size_t> requestsAtStep;
    // Calls the run directly and not through the controller, so no step can be skipped on its way
    // to the test. "Preparing build…" is missing from the list below because it comes from the
    // controller and not from the run.
    const auto outcome = TestFlightSubmission::run(
        plan, [&] { return std::make_shared<const ASCClient>(standIn.makeClient()); },
        [&](const std::string& step) {
            steps.push_back(step);
            // Taken when the step is announced, so the number covers the requests of the steps
            // before it and none of its own.
            requestsAtStep.push_back(standIn.requests().size());
        });
    EXPECT_TRUE(outcome.success);
    EXPECT_EQ(steps,
              (std::vector<std::string>{"Declaring export compliance…", "Updating 'What to test'…",
                                        "Attaching to beta groups…", "Submitting for Beta App Review…"}));
    // After the two listings of the refresh: one PATCH, then a listing and a create, then two attaches.
    EXPECT_EQ(requestsAtStep, (std::vector<std::size_t>{2, 3, 5, 7}));
}

TEST_F(TestFlightSubmissionTest, AnAnsweredBuildIsLeftAloneAndAnExistingTextUpdated) {
    open({"g-team", "g-qa"}, "build-0000");
    controller->setWhatToTest("New text");
    const Outcome outcome = submit();
    EXPECT_TRUE(outcome.success);
    // With no external group ticked the message speaks of internal groups and doesn't mention a
    // review.
    EXPECT_EQ(outcome.message, "Build v56 is live for 2 internal groups.");
    EXPECT_FALSE(outcome.queuedForBetaReview);
    EXPECT_EQ(outcome.report,
              "Build v56 (id build-00)\n"
              "✓ Compliance already declared\n"
              "✓ Updated 'What to test' (en-US)\n"
              "✓ Attached to: QA, Team\n"
              "✓ Internal groups only — no Beta App Review needed.");
    // This is the sole PATCH: the build already carries an answer, false, and a stored false
    // counts as answered just as true would.
    EXPECT_EQ(paths("PATCH"), std::vector<std::string>{"/v1/betaBuildLocalizations/bl-en"});
    // Index 1 is build-0000, the second build in the world.
    EXPECT_EQ(world.document()["apps"][0]["builds"][1]["localizations"][0]["whatsNew"], "New text");
}

TEST_F(TestFlightSubmissionTest, WithTheAppsSwitchOffNoPATCHIsSentAndTheReportSaysWhoAnswers) {
    BuildConfig config = BuildConfigStore::defaultConfig(TargetPlatform::iOS);
    config.autoDeclareEncryptionExempt = false;
    // Saved before the run, under the bundle id and platform of the app being submitted; under
    // another key the run wouldn't find the switch turned off.
    BuildConfigStore(settings, MCPBuildConfigStore("test.service", mirrorBase.path()))
        .save(config, "com.example.notes", TargetPlatform::iOS);
    open({"g-public"});
    // A separate choice from the compliance switch: it keeps the run from asking for a review
    // although an external group is ticked.
    controller->setSubmitForExternalReview(false);
    const Outcome outcome = submit();
    EXPECT_TRUE(outcome.success);
    // A single group is written in the singular, and the message says "attached" and not "live",
    // since external testers can't see the build yet.
    EXPECT_EQ(outcome.message,
              "Build v57 attached to 1 group — external rollout pending your manual review submission.");
    EXPECT_EQ(outcome.report,
              "Build v57 (id build-00)\n"
              "ℹ Export compliance not declared: automatic declaration is off in this app's Build & upload "
              "settings — answer it on the build in App Store Connect.\n"
              "✓ Attached to: Public\n"
              "ℹ External groups selected but auto-submit off — external testers won't see this build until "
              "you submit it manually.");
    EXPECT_TRUE(paths("PATCH").empty());
    // The key must stay absent. A stored false would mean that the question had been answered.
    EXPECT_FALSE(world.document()["apps"][0]["builds"][0].contains("usesNonExemptEncryption"));
    EXPECT_EQ(std::find(steps_.begin(), steps_.end(), "Declaring export compliance…"), steps_.end());
}

TEST_F(TestFlightSubmissionTest, AlreadyAttachedAndUnprocessableGroupsStillCount) {
    // Done after this call, the edit below leaves the lists the controller has loaded as they are,
    // so the run learns of the attachment from the server's answer.
    open({"g-team", "g-qa"});
    // The team already has the build (the world answers a duplicate); QA refuses it as unprocessable.
    world.edit("g-team", JSON{{"attachedBuilds", JSON::array({"build-0001"})}});
    standIn.serve(
        "POST", "/v1/betaGroups/g-qa/relationships/builds",
        StandInASC::errorDocument(422, "ENTITY_UNPROCESSABLE", "The group already sees all builds."));
    const Outcome outcome = submit();
    EXPECT_TRUE(outcome.success);
    // The duplicate is marked in the name, while the unprocessable group is listed plainly. QA is
    // asked first but comes last, because groups that see the build anyway follow the attached
    // ones.
    EXPECT_EQ(outcome.groupsAttached, (std::vector<std::string>{"Team (already attached)", "QA"}));
    EXPECT_EQ(outcome.message, "Build v57 is live for 2 internal groups.");
    // The two refusals land on different lines of the report: a duplicate under the attached
    // groups, a 422 under those that see the build already.
    EXPECT_NE(outcome.report.find("✓ Attached to: Team (already attached)\n"
                                  "✓ Already visible to (auto-attached, full-access groups): QA"),
              std::string::npos)
        << outcome.report;
}

TEST_F(TestFlightSubmissionTest, AFailureAtTheThirdGroupStopsAndNamesTheGroupsAlreadyReached) {
    open({"g-team", "g-qa", "g-public"});
    // Public is external and so last in the list, which means QA and Team have taken the build by
    // the time this refusal arrives.
    standIn.serve("POST", "/v1/betaGroups/g-public/relationships/builds",
                  StandInASC::errorDocument(403, "FORBIDDEN_ERROR", "This group was deleted."));
    const Outcome outcome = submit();
    EXPECT_FALSE(outcome.success);
    EXPECT_EQ(outcome.message, "FORBIDDEN_ERROR — Stand-in refusal — This group was deleted.");
    // Empty although two groups did get the build: on a failure the report is the place that tells
    // what was already done, and nothing is rolled back.
    EXPECT_TRUE(outcome.groupsAttached.empty());
    EXPECT_FALSE(outcome.queuedForBetaReview);
    EXPECT_EQ(outcome.buildId, "build-0001");
    EXPECT_EQ(outcome.report,
              "Build v57 (id build-00)\n"
              "✓ Declared usesNonExemptEncryption=false\n"
              "✓ Attached to: QA, Team");
    // Two attachments that worked and the one refused. No text was set, so there is no request for
    // a localization.
    EXPECT_EQ(paths("POST").size(), 3u);  // no Beta App Review after the failure
}

TEST_F(TestFlightSubmissionTest, BetaAppReviewWithoutAStateAndOneAlreadyUnderWay) {
    open({"g-public"});
    // The answer is a success without a state among its attributes, so the run has to supply one
    // itself.
    standIn.enqueue(
        "POST", "/v1/betaAppReviewSubmissions",
        vantrel::testing::ScriptedAnswer{
            201, {}, R"({"data": {"type": "betaAppReviewSubmissions", "id": "brs-1", "attributes": {}}})"});
    Outcome outcome = submit();
    EXPECT_TRUE(outcome.success);
    // The state isn't in the answer; the run falls back to this value.
    EXPECT_EQ(outcome.betaReviewState, "WAITING_FOR_REVIEW");
    EXPECT_NE(outcome.report.find("✓ Submitted for Beta App Review (WAITING_FOR_REVIEW)"), std::string::npos);
    EXPECT_EQ(outcome.message, "Build v57 is live for 1 group and queued for Beta App Review.");

    // Again: the group has it now and the review is under way, both answered as duplicates.
    standIn.enqueue("POST", "/v1/betaAppReviewSubmissions",
                    StandInASC::errorDocument(409, "ENTITY_ERROR.INVALID.DUPLICATE", "Already submitted."));
    outcome = submit();
    EXPECT_TRUE(outcome.success) << outcome.message;
    // A review already under way counts as queued, but the duplicate answer carries no state, so
    // the outcome leaves it empty and doesn't use the fallback of the first run.
    EXPECT_TRUE(outcome.queuedForBetaReview);
    EXPECT_EQ(outcome.betaReviewState, std::nullopt);
    EXPECT_NE(outcome.report.find("✓ Attached to: Public (already attached)\n"
                                  "✓ Beta App Review already in progress"),
              std::string::npos)
        << outcome.report;
}

TEST_F(TestFlightSubmissionTest, NoBuildOrNoGroupEndsInAFailure) {
    // With an empty list all preselected groups are unticked, so the build is chosen but has
    // nowhere to go.
    open({});
    Outcome outcome = submit();
    EXPECT_FALSE(outcome.success);
    // Having no group doesn't keep the run from starting; it ends in this failure, and the
    // controller is ready for another submission.
    EXPECT_EQ(outcome.message,
              "The build couldn't be attached to any of the selected groups. Pick at least one group that "
              "doesn't already auto-include this build.");
    EXPECT_FALSE(outcome.suggestsBuildNewVersion);

    controller->setSelectedBuildId("missing");
    outcome = submit();
    // The id isn't among the listed builds, so there is no summary to submit and the result is
    // this fixed outcome.
    EXPECT_EQ(outcome, TestFlightSubmission::noBuildSelected());
    EXPECT_EQ(outcome.message, "No build selected.");
    EXPECT_EQ(outcome.buildLabel, "?");
    // The report stays empty, without even the line that names the build, since there is no build
    // to name.
    EXPECT_TRUE(outcome.report.empty());
}

}  // namespace
}  // namespace vantrel::app::testing
