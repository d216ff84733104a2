/*
 * Checks how a build is picked for submission, how its encryption question is answered and how
 * builds are labelled. The table cases script the answers of a fake client, run one step against
 * it and compare the outcome with the requests and pauses it caused. Time is manual: the sleeper
 * moves the same clock that is handed to the step, so a wait of a minute passes at once. Stops are
 * tested apart, because they must leave a step as exceptions and not as one of its outcomes.
 */
#include "Core/Submission/SubmissionSteps.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/Client/ASCError.hpp"
#include "Core/Foundation/Cancellation.hpp"
#include "tests/support/FakeASCClient.hpp"
#include "tests/support/ManualClock.hpp"

namespace vantrel {
namespace {

using testing::FakeASCClient;
using testing::ManualClock;
using Builds = std::vector<ASCResource<BuildAttributes>>;
using Ending = BuildChoice::Ending;

// Arguments left out stay empty in the attributes, so a case can tell a build without a number or
// a compliance answer from one that has them.
ASCResource<BuildAttributes> build(std::string id, std::optional<std::string> state,
                                   std::optional<std::string> number = std::nullopt,
                                   std::optional<bool> compliance = std::nullopt) {
    ASCResource<BuildAttributes> resource{std::move(id), "builds", {}};
    resource.attributes.processingState = std::move(state);
    resource.attributes.version = std::move(number);
    resource.attributes.usesNonExemptEncryption = compliance;
    return resource;
}

// Pauses by moving the clock, as a real pause would.
class ClockSleeper final : public Sleeper {
public:
    explicit ClockSleeper(ManualClock& clock) : clock_(clock) {}
    // Reports true whatever happens and ignores the stop token, so a stop requested around a pause
    // has to be noticed by the code that called it.
    bool sleep(Seconds wait, std::stop_token) const override {
        pauses.push_back(wait.count());
        // The step under test is given this same clock, so two pauses of 30 s bring it to the 60 s
        // limit of the cases below.
        clock_.advance(std::chrono::duration_cast<std::chrono::nanoseconds>(wait));
        return true;
    }
    // Mutable because sleep is const in the interface. Holds seconds, in the order of the pauses.
    mutable std::vector<double> pauses;

private:
    // Held by reference, so the clock must outlive the sleeper; declaring the clock first in a
    // test ensures it.
    ManualClock& clock_;
};

struct ChoiceCase {
    const char* name;
    std::vector<Builds> listings;  // one per listing; the last one answers every later listing
    // Empty accepts a build of any number; a value narrows the choice to the build with that
    // number.
    std::optional<std::string> buildNumber;
    bool wait;
    Ending ending;
    // Id of the chosen build, empty for every other ending.
    std::optional<std::string> chosen;
    // Last known state of the watched build. It can be set beside a chosen build too, when an
    // earlier listing showed that build still processing.
    std::optional<BuildProcessingState> watched;
    // Expected pauses in seconds. Their count also fixes how many listings are expected.
    std::vector<double> pauses;
};

class ChooseBuildTest : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(ChooseBuildTest, TakesTheFirstValidBuildOrEndsByTheWatchedOne) {
    const auto& c = GetParam();
    FakeASCClient client;
    // Stops one short of the end: the last listing becomes the handler, so a step that polls too
    // often still gets an answer and fails on the counts below. Each case needs at least one
    // listing, since back() is undefined on an empty vector.
    for (std::size_t i = 0; i + 1 < c.listings.size(); ++i)
        client.enqueueAnswer("getRecentBuilds", c.listings[i]);
    const Builds last = c.listings.back();
    client.setHandler<Builds>("getRecentBuilds", [last](const JSON&) { return last; });
    ManualClock clock;
    ClockSleeper sleeper(clock);
    std::vector<std::optional<BuildProcessingState>> told;

    const auto choice =
        SubmissionSteps(client, clock, sleeper)
            .chooseBuild(
                {.appId = "app", .platform = "IOS", .marketingVersion = "1.2", .buildNumber = c.buildNumber},
                {.waitForProcessing = c.wait,
                 .maxWait = Seconds(60),
                 .pollInterval = Seconds(30),
                 .onPause = [&](const auto& watched) { told.push_back(watched); }});

    EXPECT_EQ(choice.ending, c.ending);
    EXPECT_EQ(choice.build ? std::optional(choice.build->id) : std::nullopt, c.chosen);
    EXPECT_EQ(choice.watched, c.watched);
    EXPECT_EQ(sleeper.pauses, c.pauses);
    // The callback is due once for each pause. Only the number of calls is compared, not the
    // states passed to it.
    EXPECT_EQ(told.size(), c.pauses.size());
    const auto listed = client.calls("getRecentBuilds");
    // A pause sits between two listings, so two pauses mean three listings and a run that does not
    // wait makes one.
    EXPECT_EQ(listed.size(), c.pauses.size() + 1);
    // The build number is absent even in the cases that ask for 41, so the match by number has to
    // be made on the listed builds.
    EXPECT_EQ(listed.front().arguments,
              (JSON{{"appId", "app"}, {"platform", "IOS"}, {"marketingVersion", "1.2"}, {"limit", 20}}));
}

const auto processing = BuildProcessingState::processing;

// With a 60 s limit and a 30 s interval, listings fall at 0, 30 and 60 s. In
// waitsUntilABuildIsValid the third one shows b1 valid; in theWaitEndsAfterItsLongest it is still
// empty and no third pause begins.
INSTANTIATE_TEST_SUITE_P(
    Policies, ChooseBuildTest,
    ::testing::Values(
        // The desktop's pre-flight: one listing, the first valid build even below a newer one.
        ChoiceCase{
            "desktopTakesTheNewestValidBuild",
            {{build("b3", "PROCESSING", "43"), build("b2", "VALID", "42"), build("b1", "VALID", "41")}},
            std::nullopt,
            false,
            Ending::chosen,
            "b2",
            std::nullopt,
            {}},
        ChoiceCase{"desktopWithoutAValidBuild",
                   {{build("b3", "PROCESSING", "43")}},
                   std::nullopt,
                   false,
                   Ending::notWaiting,
                   std::nullopt,
                   processing,
                   {}},
        ChoiceCase{"nothingListedWatchesNothing",
                   {{}},
                   std::nullopt,
                   false,
                   Ending::notWaiting,
                   std::nullopt,
                   std::nullopt,
                   {}},
        // The tools' wait: the newest build is watched, a failed one ends it at once.
        ChoiceCase{"aFailedNewestBuildIsTerminal",
                   {{build("b2", "FAILED", "42"), build("b1", "PROCESSING", "41")}},
                   std::nullopt,
                   true,
                   Ending::terminal,
                   std::nullopt,
                   BuildProcessingState::failed,
                   {}},
        ChoiceCase{"waitsUntilABuildIsValid",
                   {{build("b1", "PROCESSING", "41")}, {}, {build("b1", "VALID", "41")}},
                   std::nullopt,
                   true,
                   Ending::chosen,
                   "b1",
                   processing,
                   {30, 30}},
        // A listing that shows nothing keeps the state seen before; the wait ends after 60 s.
        ChoiceCase{"theWaitEndsAfterItsLongest",
                   {{build("b1", "PROCESSING", "41")}, {}},
                   std::nullopt,
                   true,
                   Ending::timedOut,
                   std::nullopt,
                   processing,
                   {30, 30}},
        // The caller's own upload: only its number counts, a valid older build does not.
        ChoiceCase{"aNumberedBuildAloneCounts",
                   {{build("b2", "VALID", "42"), build("b1", "PROCESSING", "41")}},
                   "41",
                   false,
                   Ending::notWaiting,
                   std::nullopt,
                   processing,
                   {}},
        ChoiceCase{"aNumberedBuildIsChosenOnceValid",
                   {{build("b2", "PROCESSING", "42"), build("b1", "VALID", "41")}},
                   "41",
                   true,
                   Ending::chosen,
                   "b1",
                   std::nullopt,
                   {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ChooseBuildStopTest, AStopBeforeAListingCancels) {
    FakeASCClient client;
    // The build never becomes valid, so the wait has to be ended by the stop that the first pause
    // callback requests.
    client.setHandler<Builds>("getRecentBuilds",
                              [](const JSON&) { return Builds{build("b1", "PROCESSING")}; });
    ManualClock clock;
    ClockSleeper sleeper(clock);
    std::stop_source source;
    const SubmissionSteps steps(client, clock, sleeper);
    try {
        steps.chooseBuild({.appId = "app", .platform = "IOS"},
                          {.waitForProcessing = true, .onPause = [&](const auto&) { source.request_stop(); }},
                          source.get_token());
        // Reached when chooseBuild returns with any ending at all, which would mean that the stop
        // was taken for an ordinary result.
        FAIL();
    } catch (const ASCError& error) {
        EXPECT_EQ(error, ASCError::cancelled());
    }
    // One call shows that the token is checked before the second listing is requested, not after
    // it.
    EXPECT_EQ(client.callCount("getRecentBuilds"), 1u);
}

struct ComplianceCase {
    const char* name;
    // Empty means that nobody has answered yet. False is an answer as much as true, so a plain
    // test for truth would ask again for an exempt build.
    std::optional<bool> declaredBefore;
    bool declare;
    bool failing;
    ComplianceStep::Kind kind;
    std::size_t requests;
};

class ComplianceTest : public ::testing::TestWithParam<ComplianceCase> {};

TEST_P(ComplianceTest, DeclaresOnlyWhatNobodyDeclaredAndTheSwitchAllows) {
    const auto& c = GetParam();
    FakeASCClient client;
    if (c.failing)
        client.setFailure("setBuildEncryptionExempt", ASCError::httpStatus(409, std::nullopt));
    const auto step = declareCompliance(client, build("b1", "VALID", "41", c.declaredBefore), c.declare);
    EXPECT_EQ(step.kind, c.kind);
    // The error accompanies the failed kind alone; in the other cases the pointer is null.
    EXPECT_EQ(step.error != nullptr, c.failing);
    EXPECT_EQ(client.callCount("setBuildEncryptionExempt"), c.requests);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ComplianceTest,
    ::testing::Values(
        ComplianceCase{"declares", std::nullopt, true, false, ComplianceStep::Kind::declared, 1},
        // Either answer counts as declared: the exempt one and the non-exempt one.
        ComplianceCase{"alreadyExempt", false, true, false, ComplianceStep::Kind::alreadyDeclared, 0},
        ComplianceCase{"alreadyNotExempt", true, true, false, ComplianceStep::Kind::alreadyDeclared, 0},
        ComplianceCase{"switchedOff", std::nullopt, false, false, ComplianceStep::Kind::leftToUser, 0},
        ComplianceCase{"aFailureIsAnOutcome", std::nullopt, true, true, ComplianceStep::Kind::failed, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// The same request fails here as in aFailureIsAnOutcome, but with the cancellation exception. An
// ASCError becomes an outcome, while a cancellation has to pass through unchanged.
TEST(ComplianceStopTest, AStopIsRethrownNotReportedAsAFailedDeclaration) {
    FakeASCClient client;
    client.setFailure("setBuildEncryptionExempt", OperationCancelled{});
    EXPECT_THROW(declareCompliance(client, build("b1", "VALID", "41"), true), OperationCancelled);
}

TEST(BuildLabelTest, NamesABuildByItsNumberElseItsShortId) {
    EXPECT_EQ(buildLabel(build("abcdefghij", "VALID", "42")), "42");
    EXPECT_EQ(buildLabel(build("abcdefghij", "VALID")), "abcdefgh");
    EXPECT_EQ(shortId("abc"), "abc");
}

TEST(ShortIdTest, IsCutBetweenCharacters) {
    EXPECT_EQ(shortId("0123456789abcdef"), "01234567");
    // In UTF-8 "é" takes two bytes, so the eight characters kept here are 16 bytes, and the eight
    // kept on the next line are nine.
    EXPECT_EQ(shortId("ééééééééé"), "éééééééé");   // characters, not bytes
    EXPECT_EQ(shortId("1234567é90"), "1234567é");  // a cut at byte 8 left half of the "é"
}

}  // namespace
}  // namespace vantrel
