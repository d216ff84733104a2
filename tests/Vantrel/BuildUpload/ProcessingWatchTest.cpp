#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/Client/ASCError.hpp"
#include "Core/Foundation/Cancellation.hpp"
#include "Vantrel/BuildUpload/ProcessingWatch.hpp"
#include "tests/support/FakeASCClient.hpp"

namespace vantrel::app {
namespace {

using Builds = std::vector<ASCResource<BuildAttributes>>;
using Versions = std::vector<ASCResource<AppStoreVersionAttributes>>;
using Kind = ProcessingWatch::Outcome::Kind;

ASCResource<BuildAttributes> build(const char* id, const char* number, const char* state,
                                   std::optional<bool> exempt = std::nullopt) {
    ASCResource<BuildAttributes> resource;
    resource.id = id;
    resource.attributes.version = number;
    resource.attributes.processingState = state;
    resource.attributes.usesNonExemptEncryption = exempt;
    return resource;
}

ASCResource<AppStoreVersionAttributes> editable(const char* id, const char* platform) {
    ASCResource<AppStoreVersionAttributes> resource;
    resource.id = id;
    resource.attributes.platform = platform;
    resource.attributes.versionString = "2.0";
    resource.attributes.appStoreState = "PREPARE_FOR_SUBMISSION";
    return resource;
}

TEST(ProcessingWatchTest, TakesTheNewBuildCarryingTheArchivedNumberWhenThatIsKnown) {
    const Builds listed{build("foreign1", "99", "VALID"), build("ours0001", "57", "PROCESSING"),
                        build("older001", "56", "VALID")};
    struct Case {
        std::set<std::string> snapshot;
        std::optional<std::string> number;
        const char* expected;  // empty: none
    };
    const Case cases[] = {
        {{}, "57", "ours0001"},                            // a failed snapshot beside an older VALID build
        {{"older001"}, "57", "ours0001"},                  // a foreign newer build is passed over
        {{}, "58", ""},                                    // a failed snapshot: nothing listed is ours yet
        {{"older001"}, "1234", ""},                        // no new build carries it: ours is not listed yet
        {{"foreign1", "older001"}, "1234", ""},            // nor is a new build of another number ours
        {{"foreign1", "ours0001", "older001"}, "57", ""},  // nothing new yet
        {{}, std::nullopt, "foreign1"},                    // without a number: the newest
        {{"foreign1"}, std::nullopt, "ours0001"},          // the newest not in the snapshot
    };
    for (const auto& c : cases) {
        const auto candidate = ProcessingWatch::newBuildCandidate(listed, c.snapshot, c.number);
        EXPECT_EQ(candidate ? candidate->id : "", c.expected);
    }
}

class WatchPollTest : public ::testing::Test {
protected:
    ProcessingWatch::Outcome poll(const Builds& builds, ProcessingWatch::Memory memory = {}) {
        client_.enqueueAnswer("getRecentBuilds", builds);
        return ProcessingWatch::poll(client_, inputs_, std::move(memory), {});
    }

    vantrel::testing::FakeASCClient client_;
    ProcessingWatch::Inputs inputs_{"123", TargetPlatform::iOS, true, true, "57", {"old"}};
};

TEST_F(WatchPollTest, WaitsDeclaresOnceRetriesAFailedDeclarationAndAttachesByPlatform) {
    auto waiting = poll({build("old", "56", "VALID")});
    EXPECT_EQ(waiting.kind, Kind::pending);
    EXPECT_EQ(waiting.lines, std::vector<std::string>{"Waiting for ASC to index our new build\u2026"});
    EXPECT_EQ(client_.calls("getRecentBuilds").front().arguments["limit"], 20);

    client_.enqueueFailure("setBuildEncryptionExempt", ASCError::networkFailure("offline"));
    auto first = poll({build("ours0001abc", "57", "PROCESSING")}, waiting.memory);
    EXPECT_EQ(first.kind, Kind::pending);
    EXPECT_EQ(first.state, BuildProcessingState::processing);
    ASSERT_EQ(first.lines.size(), 2u);
    EXPECT_EQ(first.lines[0], "ASC indexed our new build ours0001 (v57). Polling its state.");
    EXPECT_EQ(first.lines[1].rfind("Auto-compliance PATCH failed: ", 0), 0u) << first.lines[1];

    auto second = poll({build("ours0001abc", "57", "PROCESSING")}, first.memory);
    EXPECT_EQ(second.lines,
              std::vector<std::string>{"Declared usesNonExemptEncryption: false on build ours0001 "
                                       "\u2014 TestFlight will no longer show 'Missing Compliance'."});
    client_.enqueueAnswer("getEditableAppStoreVersions",
                          Versions{editable("macver01", "MAC_OS"), editable("iosver01xyz", "IOS")});
    auto ready = poll({build("ours0001abc", "57", "VALID")}, second.memory);
    EXPECT_EQ(ready.kind, Kind::ready);
    EXPECT_EQ(ready.version, "57");
    EXPECT_EQ(ready.buildId, "ours0001abc");
    EXPECT_EQ(ready.lines,
              std::vector<std::string>{"Attached iOS build ours0001 (v57) to AppStoreVersion iosver01 "
                                       "\u2014 Submit-for-Review is now unblocked."});
    ASSERT_TRUE(ready.attached.has_value());
    EXPECT_EQ(ready.attached->versionId, "iosver01xyz");
    EXPECT_EQ(ready.attached->platform, "IOS");
    EXPECT_EQ(client_.callCount("setBuildEncryptionExempt"), 2u);  // the failed one and its retry
    EXPECT_EQ(client_.calls("attachBuildToAppStoreVersion").front().arguments["buildId"], "ours0001abc");
}

TEST_F(WatchPollTest, FinalStatesAndSwitchesOff) {
    inputs_.declareExempt = false;
    inputs_.attach = false;
    EXPECT_EQ(poll({build("n1", "57", "VALID")}).kind, Kind::ready);
    EXPECT_EQ(client_.callCount("setBuildEncryptionExempt"), 0u);
    EXPECT_EQ(client_.callCount("getEditableAppStoreVersions"), 0u);

    const auto failed = poll({build("n1", "57", "FAILED")});
    EXPECT_EQ(failed.kind, Kind::failed);
    EXPECT_EQ(failed.reason, "Build marked FAILED");
    EXPECT_EQ(poll({build("n1", "57", "INVALID")}).reason,
              "Build marked INVALID \u2014 likely missing entitlements, code signing, or export compliance.");

    inputs_.declareExempt = true;
    inputs_.attach = true;
    inputs_.platform = TargetPlatform::macOS;
    client_.enqueueAnswer("getEditableAppStoreVersions", Versions{editable("iosver01", "IOS")});
    const auto mac = poll({build("n1", "57", "VALID", false)}, {{}, true});
    EXPECT_EQ(mac.kind, Kind::ready);
    EXPECT_EQ(mac.lines,
              std::vector<std::string>{"No editable macOS version found \u2014 skip auto-attach. Bump the "
                                       "version first."});
    EXPECT_EQ(client_.callCount("setBuildEncryptionExempt"), 0u);  // already answered

    client_.enqueueFailure("getRecentBuilds", ASCError::networkFailure("offline"));
    EXPECT_EQ(ProcessingWatch::poll(client_, inputs_, {}, {}).kind, Kind::requestFailed);
}

TEST_F(WatchPollTest, AStopWhileDeclaringEndsThePollBeforeTheAttach) {
    client_.enqueueFailure("setBuildEncryptionExempt", OperationCancelled{});
    EXPECT_THROW(poll({build("ours0001abc", "57", "VALID")}), OperationCancelled);
    EXPECT_EQ(client_.callCount("getEditableAppStoreVersions"), 0u);
}

}  // namespace
}  // namespace vantrel::app
