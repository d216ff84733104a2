#include "Core/Submission/BetaSubmissionSteps.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "Core/Client/ASCError.hpp"
#include "tests/support/ScopedEnvironment.hpp"
#include "tests/support/StandInASC.hpp"
#include "tests/support/StandInMetadataWorld.hpp"

namespace vantrel {
namespace {

using testing::StandInASC;
using testing::StandInMetadataWorld;
using Group = ASCResource<BetaGroupAttributes>;
using Kind = BetaGroupAttachment::Kind;

// App "100" with build "b-1" (an en-US "What to test" already written) and groups: an internal one,
// one that sees every build, one that already has the build, and one that refuses it as unprocessable.
JSON betaWorld() {
    JSON world = StandInMetadataWorld::appWithLocales(1);
    auto& app = world["apps"][0];
    app["builds"] = JSON::array({JSON{
        {"id", "b-1"},
        {"platform", "IOS"},
        {"version", "57"},
        {"processingState", "VALID"},
        {"localizations", JSON::array({JSON{{"id", "bl-en"}, {"locale", "en-US"}, {"whatsNew", "Old"}}})}}});
    // The group "g-late", which the attach cases also try, has no entry here, so asking for it is
    // an error of another kind than the refusal from "g-qa".
    app["betaGroups"] = JSON::array({JSON{{"id", "g-team"}, {"name", "Team"}, {"isInternalGroup", true}},
                                     JSON{{"id", "g-all"},
                                          {"name", "Everyone"},
                                          {"isInternalGroup", true},
                                          {"hasAccessToAllBuilds", true}},
                                     JSON{{"id", "g-public"},
                                          {"name", "Public"},
                                          {"isInternalGroup", false},
                                          {"attachedBuilds", JSON::array({"b-1"})}},
                                     JSON{{"id", "g-qa"}, {"isInternalGroup", true}}});
    return world;
}

// Builds the group as a caller would pass it in, separately from the world's JSON. Without
// fullAccess the attribute stays unset rather than false, and the attach step treats such a group
// as one that has to be asked.
Group group(std::string id, std::optional<std::string> name, bool fullAccess = false) {
    Group resource{std::move(id), "betaGroups", {}};
    resource.attributes.name = std::move(name);
    if (fullAccess)
        resource.attributes.hasAccessToAllBuilds = true;
    return resource;
}

class BetaSubmissionStepsTest : public ::testing::Test {
protected:
    // Members are built in the order they are declared, so the variable is set before makeClient
    // runs further down, and it is destroyed after the client and the server. Keep it first.
    testing::ScopedEnvironment loopback{"VANTREL_ALLOW_LOOPBACK_HTTP", "1"};
    // The world outlives the stand-in, whose server thread may still answer a late request from it.
    StandInMetadataWorld world{betaWorld()};
    StandInASC standIn;
    ASCClient client = standIn.makeClient(0);

    // Every test starts with "g-qa" answering 422. Whether that counts as a failure depends on the
    // options a test passes to attachToBetaGroups.
    BetaSubmissionStepsTest() {
        world.install(standIn);
        standIn.serve("POST", "/v1/betaGroups/g-qa/relationships/builds",
                      StandInASC::errorDocument(422, "ENTITY_UNPROCESSABLE", "The group sees all builds."));
    }

    // Method and path in the order received, so comparing the list also catches a request too many
    // or one out of turn.
    std::vector<std::string> requests() const {
        std::vector<std::string> out;
        for (const auto& request : standIn.requests())
            out.push_back(request.method + " " + request.path);
        return out;
    }
    JSON localizations() const { return world.document()["apps"][0]["builds"][0]["localizations"]; }
};

struct WhatToTestCase {
    const char* name;
    std::string locale;
    std::string text;
    bool listingFails;
    WhatToTestStep expected;
    std::vector<std::string> requests;
    // Empty when the step was skipped, since there is then nothing to report.
    std::optional<std::string> line;
};

class WhatToTestTest : public BetaSubmissionStepsTest,
                       public ::testing::WithParamInterface<WhatToTestCase> {};

TEST_P(WhatToTestTest, UpdatesTheLocalesTextOrCreatesIt) {
    const auto& c = GetParam();
    // The refusal has to be in place before the step runs. writeWhatToTest does not pass it on but
    // goes on to create the text, as if the build had none.
    if (c.listingFails)
        standIn.serve("GET", "/v1/builds/b-1/betaBuildLocalizations",
                      StandInASC::errorDocument(403, "FORBIDDEN_ERROR", "No listing."));
    // sendsWhatToTest foretells from the text alone whether a request will follow, so it must
    // agree with what writeWhatToTest then does. The blank text " \n\t " gives false, skipped and
    // an empty request list.
    EXPECT_EQ(sendsWhatToTest(c.text), c.expected != WhatToTestStep::skipped);
    EXPECT_EQ(writeWhatToTest(client, "b-1", c.locale, c.text), c.expected);
    EXPECT_EQ(requests(), c.requests);
    EXPECT_EQ(whatToTestLine(c.expected, c.locale), c.line);
    // A skipped step leaves the old text in the world, so the checks below would fail for it.
    if (c.expected == WhatToTestStep::skipped)
        return;
    // The last entry is the right one in both cases: an update changes the only entry there is,
    // and a created one comes after it.
    const JSON written = localizations().back();
    EXPECT_EQ(written["locale"], c.locale);
    EXPECT_EQ(written["whatsNew"], "Try the new sync.");  // sent trimmed
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WhatToTestTest,
    ::testing::Values(
        WhatToTestCase{
            "blankTextSendsNothing", "en-US", " \n\t ", false, WhatToTestStep::skipped, {}, std::nullopt},
        WhatToTestCase{
            "theLocalesTextIsUpdated",
            "en-US",
            "  Try the new sync.\n",
            false,
            WhatToTestStep::updated,
            {"GET /v1/builds/b-1/betaBuildLocalizations", "PATCH /v1/betaBuildLocalizations/bl-en"},
            "✓ Updated 'What to test' (en-US)"},
        // Locales match exactly: en-us is another locale.
        WhatToTestCase{"anotherLocaleIsCreated",
                       "en-us",
                       "Try the new sync.",
                       false,
                       WhatToTestStep::created,
                       {"GET /v1/builds/b-1/betaBuildLocalizations", "POST /v1/betaBuildLocalizations"},
                       "✓ Created 'What to test' (en-us)"},
        WhatToTestCase{"aFailedListingCountsAsNone",
                       "en-US",
                       "Try the new sync.",
                       true,
                       WhatToTestStep::created,
                       {"GET /v1/builds/b-1/betaBuildLocalizations", "POST /v1/betaBuildLocalizations"},
                       "✓ Created 'What to test' (en-US)"}),
    [](const auto& info) { return std::string(info.param.name); });

// How each program attaches: the server asks every group and fails on a refusal; the desktop leaves out
// groups that see every build and counts an unprocessable refusal as seeing it.
struct AttachCase {
    const char* name;
    BetaGroupOptions options;
    // Display name and outcome of each group that counts as having the build, in the order the
    // groups were given. A group whose request failed is not among them.
    std::vector<std::pair<std::string, Kind>> reached;
    std::vector<std::string> posts;
    bool fails;
};

class BetaGroupOptionsTest : public BetaSubmissionStepsTest,
                             public ::testing::WithParamInterface<AttachCase> {};

TEST_P(BetaGroupOptionsTest, AttachesInOrderAndCountsWhatTheOptionsSay) {
    const auto& c = GetParam();
    // With the default options the fourth group's 422 ends the run, so "g-late" is never asked.
    // With both desktop options "g-all" counts as visible without a request, the 422 from "g-qa"
    // counts as visible too, and the run gets as far as "g-late", which fails.
    const std::vector<Group> groups{group("g-team", "Team"), group("g-all", "Everyone", true),
                                    group("g-public", "Public"), group("g-qa", std::nullopt),
                                    group("g-late", "Late")};
    const auto result = attachToBetaGroups(client, "b-1", groups, c.options);

    std::vector<std::pair<std::string, Kind>> reached;
    // betaGroupName falls back to the id when a group has no name, which is why "g-qa" stands
    // among the expected names.
    for (const auto& attachment : result.reached)
        reached.emplace_back(betaGroupName(attachment.group), attachment.kind);
    EXPECT_EQ(reached, c.reached);
    std::vector<std::string> posts;
    for (const auto& request : standIn.requests())
        posts.push_back(request.path);
    EXPECT_EQ(posts, c.posts);
    // The failure is returned next to the groups already reached instead of being thrown, so a
    // caller can report both. This check must stop the test on a mismatch, because rethrowing a
    // null exception pointer is undefined.
    ASSERT_EQ(result.failure != nullptr, c.fails);
    if (c.fails) {
        EXPECT_THROW(std::rethrow_exception(result.failure), ASCError);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Programs, BetaGroupOptionsTest,
    ::testing::Values(
        AttachCase{
            "server",
            {},
            {{"Team", Kind::attached}, {"Everyone", Kind::attached}, {"Public", Kind::alreadyAttached}},
            {"/v1/betaGroups/g-team/relationships/builds", "/v1/betaGroups/g-all/relationships/builds",
             "/v1/betaGroups/g-public/relationships/builds", "/v1/betaGroups/g-qa/relationships/builds"},
            true},
        // The unknown group "g-late" is the one failure left; the groups before it are kept.
        AttachCase{
            "desktop",
            {.skipFullAccessGroups = true, .unprocessableMeansVisible = true},
            {{"Team", Kind::attached},
             {"Everyone", Kind::visible},
             {"Public", Kind::alreadyAttached},
             {"g-qa", Kind::visible}},
            {"/v1/betaGroups/g-team/relationships/builds", "/v1/betaGroups/g-public/relationships/builds",
             "/v1/betaGroups/g-qa/relationships/builds", "/v1/betaGroups/g-late/relationships/builds"},
            true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BetaSubmissionStepsTest, EveryGroupReachedLeavesNoFailure) {
    const auto result =
        attachToBetaGroups(client, "b-1", {group("g-team", "Team"), group("g-public", "Public")},
                           {.skipFullAccessGroups = true, .unprocessableMeansVisible = true});
    EXPECT_EQ(result.failure, nullptr);
    ASSERT_EQ(result.reached.size(), 2u);
    // The first group in the world is "g-team", which began without builds, so this shows that the
    // attachment arrived at the server and was not merely reported.
    EXPECT_EQ(world.document()["apps"][0]["betaGroups"][0]["attachedBuilds"], JSON::array({"b-1"}));
}

TEST_F(BetaSubmissionStepsTest, BetaAppReviewIsAskedOnceAndAnAnswerWithoutAStateIsWaiting) {
    BetaReviewStep first = requestBetaAppReview(client, "b-1");
    EXPECT_FALSE(first.alreadyInProgress);
    EXPECT_EQ(first.state, "WAITING_FOR_REVIEW");

    // The second submission of the build is App Store Connect's duplicate.
    BetaReviewStep again = requestBetaAppReview(client, "b-1");
    EXPECT_TRUE(again.alreadyInProgress);
    // A duplicate is a result and not an error, but its state is empty. Callers have to look at
    // alreadyInProgress before they use the state.
    EXPECT_EQ(again.state, "");

    // The world has no build "b-2" or "b-3", so their answers are scripted. Here the attributes
    // are empty and the step fills in the waiting state; the next answer carries a state, which is
    // passed through unchanged.
    standIn.enqueue(
        "POST", "/v1/betaAppReviewSubmissions",
        testing::ScriptedAnswer{
            201, {}, R"({"data": {"type": "betaAppReviewSubmissions", "id": "brs-9", "attributes": {}}})"});
    EXPECT_EQ(requestBetaAppReview(client, "b-2").state, "WAITING_FOR_REVIEW");
    standIn.enqueue("POST", "/v1/betaAppReviewSubmissions",
                    testing::ScriptedAnswer{201,
                                            {},
                                            R"({"data": {"type": "betaAppReviewSubmissions", "id": "brs-8",
                            "attributes": {"betaReviewState": "IN_REVIEW"}}})"});
    EXPECT_EQ(requestBetaAppReview(client, "b-3").state, "IN_REVIEW");

    // Only the duplicate is turned into a result; another refusal, such as this 403, reaches the
    // caller as an exception.
    standIn.enqueue("POST", "/v1/betaAppReviewSubmissions",
                    StandInASC::errorDocument(403, "FORBIDDEN_ERROR", "No review for you."));
    EXPECT_THROW(requestBetaAppReview(client, "b-4"), ASCError);
}

}  // namespace
}  // namespace vantrel
