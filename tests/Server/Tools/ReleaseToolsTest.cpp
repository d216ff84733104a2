#include <gtest/gtest.h>

#include "Core/Build/MCPBuildConfigStore.hpp"
#include "Server/Registry/ToolRegistry.hpp"
#include "Server/Tools/ReleaseControlTools.hpp"
#include "Server/Tools/TestFlightTools.hpp"
#include "Server/Tools/VersionTools.hpp"
#include "tests/Server/ServerTestSupport.hpp"
#include "tests/support/FakeASCClient.hpp"
#include "tests/support/StandInASC.hpp"
#include "tests/support/StandInMetadataWorld.hpp"
#include "tests/support/TemporaryHome.hpp"

namespace vantrel::mcp {
namespace {

using testing::errorText;
using vantrel::testing::FakeASCClient;
using Apps = std::vector<ASCResource<ASCAppAttributes>>;
using Versions = std::vector<ASCResource<AppStoreVersionAttributes>>;
using Builds = std::vector<ASCResource<BuildAttributes>>;
using Groups = std::vector<ASCResource<BetaGroupAttributes>>;
using Phased = std::optional<ASCResource<AppStoreVersionPhasedReleaseAttributes>>;
using testing::errorText;
using testing::version;

// Builds a phased release as the fake client returns it. A state or day that is not given stays
// unset, which the tools must tell apart from a value.
Phased phased(std::string id, std::optional<std::string> state, std::optional<std::int64_t> day = {}) {
    ASCResource<AppStoreVersionPhasedReleaseAttributes> p;
    p.id = std::move(id);
    p.attributes.phasedReleaseState = std::move(state);
    p.attributes.currentDayNumber = day;
    return p;
}

class ReleaseToolsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Each tool here first has to resolve "Notes", so this answer is shared. Operations
        // without a handler get the fake's own default: creating a version, for instance, works in
        // the tests without one.
        client_.setHandler<Apps>(
            "getApps", [](const JSON&) { return Apps{testing::app("100", "Notes", "com.x.notes")}; });
    }
    // Takes the arguments as JSON text, so a test shows exactly what a caller would send. Refusals
    // leave as exceptions and are caught by errorText around the call.
    template <class Tool>
    JSON run(const std::string& arguments) {
        const auto outcome = Tool::run(client_, JSONValue::parse(arguments));
        EXPECT_FALSE(outcome.isError()) << outcome.text;
        return JSON::parse(outcome.text);
    }
    std::vector<std::string> operations() const {
        std::vector<std::string> out;
        for (const auto& call : client_.calls())
            out.push_back(call.operation);
        return out;
    }

    FakeASCClient client_;
};

TEST_F(ReleaseToolsTest, CreateVersionChecksThePlatformFirstAndReturnsAnExistingVersion) {
    // The platform is checked against the known values before the app is looked up, so the list of
    // calls stays empty.
    EXPECT_EQ(
        errorText([&] { run<CreateVersionTool>(R"({"app":"Notes","version":"2.0","platform":"watchOS"})"); }),
        "Invalid argument: platform 'watchOS' is not one of IOS / MAC_OS / TV_OS / VISION_OS");
    EXPECT_TRUE(client_.calls().empty());

    client_.setHandler<Versions>("getRecentAppStoreVersions", [](const JSON&) {
        // The Mac version has the same number and comes first, so the existing version must be
        // matched by platform as well as by "2.0". The iOS one has no state, which becomes "" in
        // the data and "?" in the summary.
        return Versions{version("v-mac", "MAC_OS", "2.0", "READY_FOR_SALE"), version("v-ios", "IOS", "2.0")};
    });
    const JSON existing = run<CreateVersionTool>(R"({"app":"Notes","version":"2.0","platform":"ios"})");
    EXPECT_EQ(existing["created"], false);
    EXPECT_EQ(existing["version"]["id"], "v-ios");
    EXPECT_EQ(existing["version"]["state"], "");
    EXPECT_EQ(existing["summary"],
              "Notes already has version 2.0 on IOS (state: ?) — returning existing one.");

    // No platform is given, and the summary shows IOS as the default. Neither listed version is
    // 2.1, so this time one is created.
    const JSON created = run<CreateVersionTool>(R"({"app":"Notes","version":"2.1"})");
    EXPECT_EQ(created["created"], true);
    EXPECT_EQ(created["version"]["versionString"], "2.1");
    EXPECT_EQ(
        created["summary"],
        "Created version 2.1 for Notes on IOS. State: PREPARE_FOR_SUBMISSION. Ready for metadata edits + "
        "build attach.");
    // The first recorded create request is for 2.1, which also proves that the earlier run for 2.0
    // sent none.
    EXPECT_EQ(client_.calls("createAppStoreVersion").at(0).arguments["versionString"], "2.1");
}

TEST_F(ReleaseToolsTest, ListBuildsClampsTheLimitAndCountsStates) {
    client_.setHandler<Builds>("getRecentBuilds", [](const JSON&) {
        // One build per state. "WEIRD" belongs to no group, so the summary counts it in the total
        // of 4 but in none of the three parts, which add up to 3.
        Builds builds(4);
        const char* states[] = {"VALID", "INVALID", "PROCESSING", "WEIRD"};
        for (int i = 0; i < 4; ++i) {
            builds[i].id = "b" + std::to_string(i);
            builds[i].attributes.processingState = states[i];
        }
        // Sets the answer to false on purpose. The first build must then report complianceSet as
        // true, because the field tells whether the question was answered, not what the answer
        // was.
        builds[0].attributes.usesNonExemptEncryption = false;
        return builds;
    });
    // The limit is held between 1 and 200, with 20 when it is absent: 0 becomes 1 and 500 becomes
    // 200. The handler ignores the limit and returns four builds each time, so the summary is the
    // same in all three rounds.
    for (const auto& [arguments, limit] :
         std::vector<std::pair<std::string, int>>{{R"({"app":"Notes","limit":0})", 1},
                                                  {R"({"app":"Notes","limit":500})", 200},
                                                  {R"({"app":"Notes"})", 20}}) {
        // Needed so that at(0) below is the request of this round and not of the first one.
        client_.clearCalls();
        const JSON result = run<ListBuildsTool>(arguments);
        EXPECT_EQ(client_.calls("getRecentBuilds").at(0).arguments["limit"], limit) << arguments;
        EXPECT_EQ(result["platform"], "(any)");
        EXPECT_EQ(result["summary"], "Found 4 build(s) — 1 VALID, 1 PROCESSING, 1 failed/invalid.");
        EXPECT_EQ(result["builds"][0]["complianceSet"], true);
        EXPECT_EQ(result["builds"][1]["complianceSet"], false);
    }
}

TEST_F(ReleaseToolsTest, ListBetaGroupsCountsGroupsWithoutTheFlagAsExternal) {
    client_.setHandler<Groups>("listBetaGroups", [](const JSON&) {
        Groups groups(2);
        groups[0].id = "g1";
        groups[0].attributes.name = "Team";
        groups[0].attributes.isInternalGroup = true;
        // The second group has nothing but an id. Its unset name is reported as "" and its unset
        // flags as false, which is why it counts as external.
        groups[1].id = "g2";
        return groups;
    });
    const JSON result = run<ListBetaGroupsTool>(R"({"app":"Notes"})");
    EXPECT_EQ(result["summary"], "Found 2 beta groups on Notes — 1 internal, 1 external.");
    EXPECT_EQ(result["groups"][1],
              JSON::parse(R"({"id":"g2","name":"","isInternal":false,"publicLinkOpen":false})"));
}

TEST_F(ReleaseToolsTest, ReleaseNowReleasesTheFirstWaitingVersionOrListsTheStates) {
    client_.setHandler<Versions>("getRecentAppStoreVersions", [](const JSON&) {
        // The waiting Mac version is first in the list but on the wrong platform. Of the two
        // waiting iOS versions, the one listed first is released. It has no version number, so the
        // answer holds "" and the summary "v?".
        return Versions{version("v-mac", "MAC_OS", "3.0", "PENDING_DEVELOPER_RELEASE"),
                        version("v-ios-2", "IOS", {}, "PENDING_DEVELOPER_RELEASE"),
                        version("v-ios-1", "IOS", "1.0", "PENDING_DEVELOPER_RELEASE")};
    });
    const JSON result = run<ReleaseNowTool>(R"({"app":"Notes","platform":"ios"})");
    EXPECT_EQ(client_.calls("requestReleaseForVersion").size(), 1u);
    EXPECT_EQ(client_.calls("requestReleaseForVersion")[0].arguments["versionId"], "v-ios-2");
    EXPECT_EQ(result["versionString"], "");
    EXPECT_EQ(result["summary"],
              "Triggered release for v? on IOS. Apple should flip the state to READY_FOR_SALE within a few "
              "minutes.");
    EXPECT_EQ(errorText([&] { run<ReleaseNowTool>(R"({"app":"Notes","platform":"iphone os"})"); }),
              "Invalid argument: platform 'iphone os' is not one of IOS / MAC_OS / TV_OS / VISION_OS");
    // Still one request, the one from the successful run above, so the refused platform released
    // nothing.
    EXPECT_EQ(client_.calls("requestReleaseForVersion").size(), 1u);
    // "tvos" is accepted as TV_OS, so this fails later than "iphone os" did: the platform is
    // valid, but no listed version belongs to it, hence the "[none]".
    EXPECT_EQ(
        errorText([&] { run<ReleaseNowTool>(R"({"app":"Notes","platform":"tvos"})"); }),
        "Invalid argument: No TV_OS version waiting in PENDING_DEVELOPER_RELEASE for Notes. Recent TV_OS "
        "states: [none]. release_now works only after Apple approves the version.");
}

TEST_F(ReleaseToolsTest, ReleaseStrategyMatchesThePhasedRelease) {
    client_.setHandler<Versions>("getEditableAppStoreVersions",
                                 [](const JSON&) { return Versions{version("v-ios", "IOS", "2.0")}; });
    // The strategy is matched without regard to case. No phased release exists yet, so one is
    // created, and as INACTIVE, so the rollout is not yet running.
    const JSON created = run<SetReleaseStrategyTool>(R"({"app":"Notes","strategy":"Phased"})");
    EXPECT_EQ(created["phasedRelease"], "created");
    EXPECT_EQ(client_.calls("createPhasedRelease").at(0).arguments["initialState"], "INACTIVE");
    EXPECT_EQ(created["summary"],
              "Set release strategy to phased (releaseType: AFTER_APPROVAL) on v2.0/IOS. Phased resource: "
              "created.");

    // From here on a phased release exists. The phased strategy keeps it instead of creating a
    // second one, and a change to manual deletes it.
    client_.setHandler<Phased>("getPhasedRelease", [](const JSON&) { return phased("p1", "INACTIVE"); });
    EXPECT_EQ(run<SetReleaseStrategyTool>(R"({"app":"Notes","strategy":"phased"})")["phasedRelease"], "kept");
    const JSON manual = run<SetReleaseStrategyTool>(
        R"({"app":"Notes","strategy":"manual","earliest_release_date":"2026-06-01"})");
    EXPECT_EQ(manual["phasedRelease"], "deleted");
    // Takes the last of the three updates made so far. The date is passed on although the strategy
    // is manual.
    EXPECT_EQ(client_.calls("updateAppStoreVersionReleaseType").back().arguments["earliestReleaseDate"],
              "2026-06-01");

    // Clears the earlier updates, so the count of zero below shows that an unknown strategy and a
    // schedule without a date are both refused before anything is changed.
    client_.clearCalls();
    EXPECT_EQ(errorText([&] { run<SetReleaseStrategyTool>(R"({"app":"Notes","strategy":"later"})"); }),
              "Invalid argument: strategy 'later' is not one of manual / automatic / phased / scheduled");
    EXPECT_EQ(errorText([&] { run<SetReleaseStrategyTool>(R"({"app":"Notes","strategy":"scheduled"})"); }),
              "Invalid argument: `strategy: scheduled` requires `earliest_release_date` (ISO 8601, e.g. "
              "'2026-06-01T12:00:00Z').");
    EXPECT_EQ(client_.callCount("updateAppStoreVersionReleaseType"), 0u);
    EXPECT_EQ(
        errorText([&] {
            run<SetReleaseStrategyTool>(R"({"app":"Notes","strategy":"Manual","platform":"TV_OS"})");
        }),
        "Invalid argument: No editable TV_OS AppStoreVersion. Create one with vantrel_create_version first.");
}

TEST_F(ReleaseToolsTest, PhasedControlChangesTheRunningRolloutAndCancelsOnlyTheNewest) {
    client_.setHandler<Versions>("getRecentAppStoreVersions", [](const JSON&) {
        // The list runs from newest to oldest. The newest version has a planned rollout that has
        // not started, and the older live one has a rollout on day 3, so the right target depends
        // on the action.
        return Versions{version("v-new", "IOS", "2.1", "PREPARE_FOR_SUBMISSION"),
                        version("v-live", "IOS", "2.0", "READY_FOR_SALE")};
    });
    client_.setHandler<Phased>("getPhasedRelease", [](const JSON& arguments) {
        return arguments["versionId"] == "v-new" ? phased("p-new", "INACTIVE")
                                                 : phased("p-live", "ACTIVE", 3);
    });
    // Status reports the first version in the list that has a phased release, whatever its state.
    const JSON status = run<PhasedReleaseControlTool>(R"({"app":"Notes","action":"status"})");
    EXPECT_EQ(status["versionId"], "v-new");
    EXPECT_EQ(status["stateAfter"], "INACTIVE");

    // Pausing passes over the inactive rollout of v-new and goes to the active one. Taking the
    // newest here would try to pause a rollout that is not running.
    const JSON paused = run<PhasedReleaseControlTool>(R"({"app":"Notes","action":"pause"})");
    EXPECT_EQ(client_.calls("updatePhasedRelease").at(0).arguments["id"], "p-live");
    EXPECT_EQ(paused["versionId"], "v-live");
    EXPECT_EQ(paused["currentDayNumber"], 3);

    // "delete" is accepted and does the same as "cancel", although the refusal below names just
    // "cancel". It goes to the planned rollout of v-new and leaves the live one alone. That
    // rollout has no day number, so the answer holds null.
    const JSON deleted = run<PhasedReleaseControlTool>(R"({"app":"Notes","action":"delete"})");
    EXPECT_EQ(client_.calls("deletePhasedRelease").at(0).arguments["id"], "p-new");
    EXPECT_EQ(deleted["currentDayNumber"], nullptr);
    EXPECT_EQ(deleted["summary"], "Phased release for v2.1/IOS: delete → CANCELLED.");

    client_.clearCalls();
    EXPECT_EQ(
        errorText([&] { run<PhasedReleaseControlTool>(R"({"app":"Notes","action":"rewind"})"); }),
        "Invalid argument: action 'rewind' is not one of status / pause / resume / release_to_all / cancel");
    // Adding the two counts checks with one comparison that an unknown action neither changed nor
    // deleted a rollout.
    EXPECT_EQ(client_.callCount("updatePhasedRelease") + client_.callCount("deletePhasedRelease"), 0u);
    // Upper case is fine for the action, so the failure is about the platform: neither listed
    // version is for MAC_OS.
    EXPECT_EQ(
        errorText([&] {
            run<PhasedReleaseControlTool>(R"({"app":"Notes","action":"STATUS","platform":"MAC_OS"})");
        }),
        "Invalid argument: No phased release found on any recent MAC_OS version for Notes. Enable phased "
        "rollout first via vantrel_set_release_strategy with strategy=phased.");
}

// Through the registry and the real client: the newest version holds the planned rollout, the live
// version rolls out. Cancelling deletes the planned one; pausing pauses the live one.
TEST(ReleaseControlStandInTest, CancelLeavesTheLiveRolloutOfAnOlderVersion) {
    vantrel::testing::StandInASC standIn;
    vantrel::testing::StandInMetadataWorld world(JSON::parse(R"({"apps": [{
        "id": "100", "name": "Notes", "bundleId": "com.example.notes",
        "versions": [
          {"id": "v-new", "platform": "IOS", "versionString": "2.1", "appStoreState": "PREPARE_FOR_SUBMISSION",
           "phasedRelease": {"id": "p-new", "phasedReleaseState": "INACTIVE"}},
          {"id": "v-live", "platform": "IOS", "versionString": "2.0", "appStoreState": "READY_FOR_SALE",
           "phasedRelease": {"id": "p-live", "phasedReleaseState": "ACTIVE", "currentDayNumber": 3}}]}]})"));
    world.install(standIn);
    ToolRegistry registry = testing::standInRegistry(standIn);
    const auto control = [&](const std::string& action) {
        const auto outcome = registry.invoke("vantrel_phased_release_control",
                                             JSONValue(JSON{{"app", "Notes"}, {"action", action}}));
        EXPECT_FALSE(outcome.isError()) << outcome.text;
        return JSON::parse(outcome.text);
    };

    // Pausing comes first, so the live rollout is already PAUSED when the cancel runs, and the
    // cancel must still choose the planned one.
    EXPECT_EQ(control("pause")["versionId"], "v-live");
    const JSON cancelled = control("cancel");
    EXPECT_EQ(cancelled["versionId"], "v-new");
    EXPECT_EQ(cancelled["stateBefore"], "INACTIVE");
    // Read after both calls, so it shows their combined effect: the newest version has lost its
    // phased release, and the older one still has its own, now paused.
    const JSON versions = world.document()["apps"][0]["versions"];
    EXPECT_FALSE(versions[0].contains("phasedRelease"));
    EXPECT_EQ(versions[1]["phasedRelease"]["phasedReleaseState"], "PAUSED");
    // Collects the path of each DELETE request. Comparing the whole list proves that there was
    // exactly one and that it named p-new.
    std::vector<std::string> deleted;
    for (const auto& request : standIn.requests())
        if (request.method == "DELETE")
            deleted.push_back(request.path);
    EXPECT_EQ(deleted, std::vector<std::string>{"/v1/appStoreVersionPhasedReleases/p-new"});
}

TEST_F(ReleaseToolsTest, AWhatToTestTextWithAControlCharacterIsRefusedBeforeAnyRequest) {
    vantrel::testing::TemporaryFolder dir;
    const MCPBuildConfigStore store("test.service", dir.path());
    EXPECT_EQ(errorText([&] {
                  SubmitForBetaReviewTool::run(
                      client_, JSONValue::parse(R"({"app":"Notes","whats_new":"Try \u001b[31mred"})"), store);
              }),
              "Invalid argument: whats_new holds the control character U+001B at character 5; a public text "
              "may hold tabs and line breaks only. Nothing was sent.");
    EXPECT_TRUE(client_.calls().empty());
}

TEST_F(ReleaseToolsTest, SubmitToolsLeaveComplianceToTheUserWhenTheSettingsSaySo) {
    vantrel::testing::TemporaryFolder dir;
    MCPBuildConfigStore store("test.service", dir.path());
    BuildConfig config;
    config.projectPath = "/p/Notes.xcodeproj";
    config.scheme = "Notes";
    config.autoDeclareEncryptionExempt = false;
    // Saved under the bundle id the fake returns for "Notes" and for iOS, which is how the submit
    // tools find these settings for the app.
    store.upsert(config, "com.x.notes", TargetPlatform::iOS);
    client_.setHandler<Versions>("getEditableAppStoreVersions",
                                 [](const JSON&) { return Versions{version("v-ios", "IOS", "2.0")}; });
    client_.setHandler<Builds>("getRecentBuilds", [](const JSON&) {
        // The build has been processed, so it can be submitted, and its encryption answer is
        // unset. The question is therefore still open, and the tools have to decide whether to
        // answer it.
        Builds builds(1);
        builds[0].id = "b1";
        builds[0].attributes.version = "4";
        builds[0].attributes.processingState = "VALID";
        return builds;
    });
    client_.setHandler<Groups>("listBetaGroups", [](const JSON&) {
        Groups groups(1);
        groups[0].id = "g1";
        groups[0].attributes.isInternalGroup = true;
        return groups;
    });
    const auto review = SubmitForReviewTool::run(client_, JSONValue::parse(R"({"app":"Notes"})"), store);
    const auto beta = SubmitForBetaReviewTool::run(client_, JSONValue::parse(R"({"app":"Notes"})"), store);
    // Neither tool may answer the encryption question when the settings turn that off. Both must
    // say so in their text instead, so the user knows that a step remains.
    EXPECT_EQ(client_.callCount("setBuildEncryptionExempt"), 0u);
    EXPECT_NE(review.text.find("left to you"), std::string::npos) << review.text;
    EXPECT_NE(beta.text.find("left to you"), std::string::npos) << beta.text;

    // Without saved settings the declaration is made.
    SubmitForReviewTool::run(client_, JSONValue::parse(R"({"app":"Notes","platform":"IOS"})"),
                             MCPBuildConfigStore("test.service", dir.path() / "none"));
    // The store of this last run points at a subfolder without settings. The count covers all
    // three runs, so the single declaration comes from this one.
    EXPECT_EQ(client_.callCount("setBuildEncryptionExempt"), 1u);
}

}  // namespace
}  // namespace vantrel::mcp
