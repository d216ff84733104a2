/*
 * Drives a TestFlightController through refreshes, choices and submissions against a fake client,
 * then checks the helpers that turn builds, dates and errors into text. The fake gives its answers
 * in two ways: queued ahead by answer(), or computed by a handler that can wait on a latch and so
 * hold a request open while the test acts. Refreshes and submissions end in a completion callback,
 * so a test sets a flag there and pumps events with processUntil until it turns true. Answers and
 * handlers must be in place before the call that uses them, because the requests are made on pool
 * threads.
 */
#include <gtest/gtest.h>

#include <memory>
#include <mutex>

#include "Core/Client/ASCError.hpp"
#include "Vantrel/Foundation/TaskPool.hpp"
#include "Vantrel/Release/TestFlightController.hpp"
#include "Vantrel/Release/TestFlightSheetTexts.hpp"
#include "tests/Vantrel/LogicSupport.hpp"
#include "tests/Vantrel/Metadata/MetadataControllerSupport.hpp"
#include "tests/Vantrel/Release/TestFlightTestSupport.hpp"
#include "tests/support/FakeASCClient.hpp"

namespace vantrel::app::testing {
namespace {

using vantrel::testing::FakeASCClient;
using Builds = std::vector<ASCBuildSummary>;
using Groups = TestFlightController::Groups;
using Status = TestFlightController::Status;
using Ids = std::set<std::string>;

// Opens the latches when a test ends early, so no worker stays blocked behind a destroyed controller.
struct OpenOnExit {
    // Borrowed pointers: a latch must be declared before its guard, so that it still exists when
    // the guard's destructor runs.
    std::vector<Latch*> latches;
    // Locals are destroyed in reverse order, so a guard declared after the controller opens the
    // latches before the controller goes. On a normal run the test has opened them already, and
    // this opens them a second time.
    ~OpenOnExit() {
        for (Latch* latch : latches)
            latch->open();
    }
};

// GoogleTest builds a new fixture for each test, so queued answers, recorded calls and name spaces
// don't carry over from one test to the next.
class TestFlightControllerTest : public ::testing::Test {
protected:
    // The client factory in makeController reads this member at each call, so a test may put a new
    // fake here before it makes its next controller.
    std::shared_ptr<FakeASCClient> fake = std::make_shared<FakeASCClient>();
    // Refreshes ask for clients on the pool, several at once.
    std::mutex nameSpacesLock;
    // Gets one entry for each client asked for, so it shows both which name space was used and how
    // often a client was requested.
    std::vector<std::string> nameSpaces;

    std::unique_ptr<TestFlightController> makeController(ManagedApp app = testFlightApp()) {
        TestFlightController::Services services{.pool = WorkerPool::shared()};
        // Captures the fixture, so a controller must not outlive it. The tests keep their
        // controllers as locals, which are gone before the fixture is destroyed.
        services.clients = [this](const std::string& nameSpace) -> std::shared_ptr<const ASCClientProtocol> {
            const std::lock_guard guard(nameSpacesLock);
            nameSpaces.push_back(nameSpace);
            return fake;
        };
        return std::make_unique<TestFlightController>(std::move(app), std::move(services));
    }

    // Queues one answer for each of the two listings, which is what one refresh uses up. Call it
    // before the refresh and once per refresh.
    void answer(Builds builds, Groups groups) {
        fake->enqueueAnswer("getRecentBuildSummaries", std::move(builds));
        fake->enqueueAnswer("listBetaGroups", std::move(groups));
    }

    // A failed ASSERT_TRUE returns from this helper but not from the test, so after a failed wait
    // the caller goes on and its own expectations fail too.
    static void refreshAndWait(TestFlightController& controller) {
        bool done = false;
        controller.refresh(nullptr, [&] { done = true; });
        ASSERT_TRUE(processUntil([&] { return done; }));
    }

    // Keeps the order of the list, so a comparison with the result checks the sorting as well as
    // the members.
    static std::vector<std::string> idsOf(const Groups& groups) {
        std::vector<std::string> ids;
        for (const auto& group : groups)
            ids.push_back(group.id);
        return ids;
    }
};

TEST_F(TestFlightControllerTest, ARefreshListsBothAndPreselectsTheFirstValidBuildAndTheInternalGroups) {
    // The first build isn't valid and two later ones are, so a pick of the first build or of the
    // last valid one would show. The groups come unsorted, one without a name and one without the
    // internal flag.
    answer({buildSummary("b1", "PROCESSING"), buildSummary("b2", "VALID"), buildSummary("b3", "VALID")},
           {betaGroup("z", "Zeta", true), betaGroup("a", "Alpha", false), betaGroup("b", "Beta", true),
            betaGroup("g", "Gamma", std::nullopt), betaGroup("n", std::nullopt, true)});
    auto controller = makeController();
    refreshAndWait(*controller);

    EXPECT_EQ(controller->status(), Status::idle());
    EXPECT_EQ(controller->selectedBuildId(), "b2");
    // Internal groups come first, then the rest, each part by name: the nameless n, Beta, Zeta,
    // then Alpha, Gamma. Gamma has no internal flag and is sorted with the external ones.
    EXPECT_EQ(idsOf(controller->groups()), (std::vector<std::string>{"n", "b", "z", "a", "g"}));
    EXPECT_EQ(controller->selectedGroupIds(), (Ids{"n", "b", "z"}));
    EXPECT_FALSE(controller->includesExternalGroups());
    EXPECT_EQ(controller->submitBlocker(), std::nullopt);
    // A single entry although two listings were made: one refresh asks for one client and uses it
    // for both.
    EXPECT_EQ(nameSpaces, (std::vector<std::string>{"app-00000000-0000-4000-8000-000000000053"}));
    const auto builds = fake->calls("getRecentBuildSummaries");
    ASSERT_EQ(builds.size(), 1u);
    EXPECT_EQ(builds[0].arguments["appId"], "100");
    EXPECT_EQ(builds[0].arguments["platform"], "IOS");
    EXPECT_EQ(builds[0].arguments["limit"], 20);
    EXPECT_EQ(fake->calls("listBetaGroups")[0].arguments["appId"], "100");

    // A ticked group without the internal flag counts as external.
    controller->toggleGroup("g");
    EXPECT_TRUE(controller->includesExternalGroups());
    // The second toggle takes the group out again, which leaves the preselection as it was.
    controller->toggleGroup("g");
    EXPECT_EQ(controller->selectedGroupIds(), (Ids{"n", "b", "z"}));
}

TEST_F(TestFlightControllerTest, ChoicesMadeBeforeARefreshStay) {
    // No valid build: the first is taken, and the blocker says why nothing can be sent.
    answer({buildSummary("b1", "PROCESSING"), buildSummary("b2", "FAILED")},
           {betaGroup("a", "Alpha", false)});
    auto controller = makeController();
    refreshAndWait(*controller);
    EXPECT_EQ(controller->selectedBuildId(), "b1");
    // Alpha is external, and a refresh preselects internal groups, so nothing is ticked.
    EXPECT_TRUE(controller->selectedGroupIds().empty());
    EXPECT_EQ(controller->submitBlocker(), "No VALID build yet. Upload one with the Release button first.");

    // A preset build that is not listed stays, and so does a selection of a group no longer listed.
    controller->setSelectedBuildId("gone");
    controller->toggleGroup("old");
    answer({buildSummary("b3", "VALID")}, {betaGroup("i", "Inner", true)});
    refreshAndWait(*controller);
    EXPECT_EQ(controller->selectedBuildId(), "gone");
    // Inner is internal and would be ticked by a first refresh, but here a selection already
    // exists and is left as it is.
    EXPECT_EQ(controller->selectedGroupIds(), Ids{"old"});
    // The list does hold a valid build, b3, so the complaint is about the choice and not about a
    // lack of valid builds.
    EXPECT_EQ(controller->submitBlocker(), "Pick a build to submit.");

    answer({}, {});
    controller->setPlatform(ASCPlatform::macOS);
    // The switch drops the chosen build at once, before any refresh, even one that was set by
    // hand.
    EXPECT_EQ(controller->selectedBuildId(), std::nullopt);
    EXPECT_EQ(controller->groups().size(), 1u);  // groups belong to the app
    refreshAndWait(*controller);
    // An empty listing has no first build to fall back on, so the selection stays empty.
    EXPECT_EQ(controller->selectedBuildId(), std::nullopt);
    EXPECT_EQ(fake->calls("getRecentBuildSummaries").back().arguments["platform"], "MAC_OS");
}

TEST_F(TestFlightControllerTest, TheBlockerTakesTheFirstRuleThatApplies) {
    struct Case {
        std::string appStoreId;
        Builds builds;
        std::optional<std::string> selected;
        bool tickGroup;
        std::optional<std::string> expected;
    };
    // Row one has an id of blanks, which counts as no link. Row two breaks two rules, no valid
    // build and no build picked, and the first is reported. In the next three rows the valid build
    // v stands beside the selected one, so that the rule about having no valid build can't answer
    // first; a missing state reads as "not valid". The last two rows differ only in the ticked
    // group.
    const Case cases[] = {
        {" \t ",
         {buildSummary("b", "VALID")},
         "b",
         true,
         "This app isn't linked to an App Store Connect entry yet."},
        {"100", {}, std::nullopt, true, "No VALID build yet. Upload one with the Release button first."},
        {"100",
         {buildSummary("v", "VALID"), buildSummary("p", "PROCESSING")},
         "p",
         true,
         "Selected build is Processing — wait for Apple to finish processing."},
        {"100",
         {buildSummary("v", "VALID"), buildSummary("f", "FAILED")},
         "f",
         true,
         "Selected build is Failed — wait for Apple to finish processing."},
        {"100",
         {buildSummary("v", "VALID"), buildSummary("x", std::nullopt)},
         "x",
         true,
         "Selected build is not valid — wait for Apple to finish processing."},
        {"100", {buildSummary("v", "VALID")}, "v", false, "Pick at least one beta group."},
        {"100", {buildSummary("v", "VALID")}, "v", true, std::nullopt},
    };
    for (const auto& each : cases) {
        // A new fake for each row, so that an answer left unused by one row can't be handed to the
        // next.
        fake = std::make_shared<FakeASCClient>();
        answer(each.builds, {betaGroup("a", "Alpha", false)});
        auto controller = makeController(testFlightApp(each.appStoreId));
        // Set before the refresh, so that the preselection finds a choice and leaves p, f or x in
        // place instead of taking v.
        controller->setSelectedBuildId(each.selected);
        refreshAndWait(*controller);
        // Alpha is external and so not preselected, which means this toggle ticks it and doesn't
        // untick it.
        if (each.tickGroup)
            controller->toggleGroup("a");
        EXPECT_EQ(controller->submitBlocker(), each.expected) << each.expected.value_or("none");
    }
}

TEST_F(TestFlightControllerTest, WhileLoadingOrSubmittingTheBlockerSaysSo) {
    // This latch holds back the build listing and the next one the attachment, so the loading and
    // submitting states last until the test has looked at them.
    Latch listing;
    Latch attach;
    fake->setHandler<Builds>("getRecentBuildSummaries", [&](const JSON&) {
        listing.wait();
        return Builds{buildSummary("v", "VALID")};
    });
    fake->setHandler<Groups>("listBetaGroups",
                             [](const JSON&) { return Groups{betaGroup("a", "Alpha", true)}; });
    fake->setHandler<void>("attachBuildToBetaGroup", [&](const JSON&) { attach.wait(); });
    auto controller = makeController();
    const OpenOnExit release{{&listing, &attach}};
    bool refreshed = false;
    controller->refresh(nullptr, [&] { refreshed = true; });
    // No events have been pumped since the call, so refresh must set the loading status before it
    // returns.
    EXPECT_EQ(controller->status(), Status::loading("Loading TestFlight state…"));
    EXPECT_EQ(controller->submitBlocker(), "Loading App Store Connect state…");
    listing.open();
    ASSERT_TRUE(processUntil([&] { return refreshed; }));
    EXPECT_EQ(controller->status(), Status::idle());

    // A submission starts while a refresh is out; the refresh's end leaves the submission's status.
    Latch second;
    fake->setHandler<Builds>("getRecentBuildSummaries", [&](const JSON&) {
        second.wait();
        return Builds{buildSummary("v", "VALID")};
    });
    const OpenOnExit releaseSecond{{&second}};
    refreshed = false;
    controller->refresh(nullptr, [&] { refreshed = true; });
    // Waiting for the handler to be entered makes sure the refresh is really under way when the
    // submission starts.
    ASSERT_TRUE(processUntil([&] { return second.reached(); }));
    bool submitted = false;
    // The build and the ticked group from the first refresh are still in place, so there is
    // something to submit, and a refresh that is still loading doesn't hold the submission back.
    controller->submit([&] { submitted = true; });
    ASSERT_TRUE(processUntil([&] { return attach.reached(); }));
    EXPECT_EQ(controller->submitBlocker(), "Submission in progress…");
    second.open();
    ASSERT_TRUE(processUntil([&] { return refreshed; }));
    // Just the kind is compared, because the message changes with the step the run has reached.
    EXPECT_EQ(controller->status().kind, Status::Kind::submitting);

    // A refresh started during the submission shows its loading; the submission still blocks another.
    fake->setHandler<Builds>("getRecentBuildSummaries",
                             [](const JSON&) { return Builds{buildSummary("v", "VALID")}; });
    refreshed = false;
    controller->refresh(nullptr, [&] { refreshed = true; });
    ASSERT_TRUE(processUntil([&] { return refreshed; }));
    EXPECT_EQ(controller->submitBlocker(), "Submission in progress…");
    bool refused = false;
    controller->submit([&] { refused = true; });
    // The refused call runs its completion before it returns, since no events are pumped in
    // between. A caller that waits for the completion therefore isn't left hanging.
    EXPECT_TRUE(refused);
    // The refusal leaves no outcome behind, and the first run, still held at the latch, has none
    // yet.
    EXPECT_FALSE(controller->outcome());
    attach.open();
    ASSERT_TRUE(processUntil([&] { return submitted; }));
    EXPECT_EQ(controller->status(), Status::idle());
    ASSERT_TRUE(controller->outcome());
    EXPECT_TRUE(controller->outcome()->success);
    // One attachment in all: the refused call sent no request of its own.
    EXPECT_EQ(fake->callCount("attachBuildToBetaGroup"), 1u);
}

TEST_F(TestFlightControllerTest, ARefreshStartedForAnotherPlatformOrSupersededLandsNothing) {
    Latch first;
    // Just the iOS listing waits, so a macOS refresh can pass while the iOS one is held.
    fake->setHandler<Builds>("getRecentBuildSummaries", [&](const JSON& arguments) {
        if (arguments["platform"] == "IOS")
            first.wait();
        // The id carries the platform, as in "IOS-build", so a list that landed under the wrong
        // platform could be told apart.
        return Builds{buildSummary(arguments["platform"].get<std::string>() + "-build", "VALID")};
    });
    fake->setHandler<Groups>("listBetaGroups",
                             [](const JSON&) { return Groups{betaGroup("a", "Alpha", true)}; });
    auto controller = makeController();
    const OpenOnExit release{{&first}};
    bool iosDone = false;
    controller->refresh(nullptr, [&] { iosDone = true; });
    ASSERT_TRUE(processUntil([&] { return first.reached(); }));

    // The switch lands while the iOS listing is out; the iOS builds must never show under macOS.
    controller->setPlatform(ASCPlatform::macOS);
    first.open();
    // A refresh whose result is dropped still calls its completion.
    ASSERT_TRUE(processUntil([&] { return iosDone; }));
    EXPECT_TRUE(controller->builds().empty());
    // The groups belong to the app and would fit either platform, yet they are dropped with the
    // builds: the result of a refresh lands as a whole or not at all.
    EXPECT_TRUE(controller->groups().empty());
    EXPECT_EQ(controller->status(), Status::idle());

    // A newer refresh wins over an older one that ends after it.
    Latch older;
    const OpenOnExit releaseOlder{{&older}};
    // The count sits behind a shared pointer because a lambda's captures are const in its call,
    // and so that copies of the handler share one number. The second call starts after the first
    // has reached its latch, and so after the first increment.
    fake->setHandler<Builds>("getRecentBuildSummaries", [&, calls = std::make_shared<int>(0)](const JSON&) {
        if (++*calls == 1) {
            older.wait();
            return Builds{buildSummary("stale", "VALID")};
        }
        return Builds{buildSummary("fresh", "VALID")};
    });
    bool olderDone = false;
    controller->refresh(nullptr, [&] { olderDone = true; });
    ASSERT_TRUE(processUntil([&] { return older.reached(); }));
    // Runs to its end while the older listing still blocks a worker, so the pool must have another
    // one free.
    refreshAndWait(*controller);
    EXPECT_EQ(controller->selectedBuildId(), "fresh");
    older.open();
    ASSERT_TRUE(processUntil([&] { return olderDone; }));
    // Checked once more after the older refresh has ended, since that is when its stale build
    // could overwrite the list.
    ASSERT_EQ(controller->builds().size(), 1u);
    EXPECT_EQ(controller->builds()[0].build.id, "fresh");
    EXPECT_EQ(controller->status(), Status::idle());
}

TEST_F(TestFlightControllerTest, AFailedRefreshKeepsTheListsAndSaysWhy) {
    answer({buildSummary("v", "VALID")}, {betaGroup("a", "Alpha", true)});
    auto controller = makeController();
    refreshAndWait(*controller);

    fake->enqueueFailure("getRecentBuildSummaries", ASCError::networkFailure("The network is down."));
    fake->enqueueAnswer("listBetaGroups", Groups{betaGroup("b", "Beta", true)});
    refreshAndWait(*controller);
    // The group listing succeeded with b, but the build listing failed, so neither list is
    // replaced.
    EXPECT_EQ(idsOf(controller->groups()), std::vector<std::string>{"a"});
    ASSERT_EQ(controller->builds().size(), 1u);
    // A failure doesn't show in the status; it is kept apart in loadError, and the controller is
    // ready for the next refresh.
    EXPECT_EQ(controller->status(), Status::idle());
    ASSERT_TRUE(controller->loadError());
    // Finding the text at position 0, with the search limited to that position, is a test for a
    // prefix.
    EXPECT_EQ(controller->loadError()->rfind("Couldn't load TestFlight state: ", 0), 0u);
    EXPECT_NE(controller->loadError()->find("The network is down."), std::string::npos);

    // No key: the same notice, with the loader's description; the next good refresh clears it.
    TestFlightController::Services failing{.pool = WorkerPool::shared()};
    // Here the failure comes from asking for the client, before any listing, and must end in
    // loadError just as a failed request does.
    failing.clients = [](const std::string&) -> std::shared_ptr<const ASCClientProtocol> {
        throw ASCError::missingCredentials();
    };
    TestFlightController keyless(testFlightApp(), std::move(failing));
    bool done = false;
    keyless.refresh(nullptr, [&] { done = true; });
    ASSERT_TRUE(processUntil([&] { return done; }));
    EXPECT_EQ(keyless.loadError(),
              "Couldn't load TestFlight state: " + ASCError::missingCredentials().description());

    // Back to the first controller, which still carries the network failure.
    answer({buildSummary("v", "VALID")}, {betaGroup("a", "Alpha", true)});
    refreshAndWait(*controller);
    EXPECT_EQ(controller->loadError(), std::nullopt);
}

TEST_F(TestFlightControllerTest, AStoppedRefreshEndsQuietlyAndACompletionOfAGoneContextIsDropped) {
    Latch latch;
    fake->setHandler<Builds>("getRecentBuildSummaries", [&](const JSON&) {
        latch.wait();
        return Builds{buildSummary("v", "VALID")};
    });
    auto controller = makeController();
    const OpenOnExit release{{&latch}};
    int completions = 0;
    auto context = std::make_unique<QObject>();
    controller->refresh(context.get(), [&] { ++completions; });
    bool ended = false;
    // This refresh has no context, so its completion still arrives and tells the test when to stop
    // waiting.
    controller->refresh(nullptr, [&] { ended = true; });
    ASSERT_TRUE(processUntil([&] { return latch.reached(); }));
    // The latch is still closed, so the context goes before the held listing can end and deliver a
    // completion.
    context.reset();
    controller->stopRefresh();
    latch.open();
    // Waits for the status as well as the completion, so the test doesn't depend on which of the
    // two comes first.
    ASSERT_TRUE(processUntil([&] { return ended && controller->status() == Status::idle(); }));
    EXPECT_EQ(completions, 0);
    // A stop that was asked for isn't reported as a load failure.
    EXPECT_EQ(controller->loadError(), std::nullopt);
}

TEST(TestFlightTextsTest, BuildLabelsAndRowLabels) {
    struct Case {
        ASCBuildSummary summary;
        std::string label;
        std::string row;
    };
    // An empty marketing version must read like a missing one: "v8", not "v (8)".
    ASCBuildSummary noMarketing = buildSummary("abcdef123456", "VALID", "8", "");
    // Without a build number the label falls back to the first eight characters of the id, so
    // "abcdef123456" gives "abcdef12" and "abc" stays whole. The row label doesn't use the id and
    // puts a question mark for the number. A missing state and one that isn't recognised both read
    // "Unknown".
    const Case cases[] = {
        {buildSummary("abcdef123456", "VALID", "8"), "v8", "v8 · Ready"},
        {noMarketing, "v8", "v8 · Ready"},
        {buildSummary("abcdef123456", "PROCESSING", "8", "1.4"), "v1.4 (8)", "v1.4 (8) · Processing"},
        {buildSummary("abcdef123456", std::nullopt, std::nullopt, "1.4"), "abcdef12", "v1.4 (?) · Unknown"},
        {buildSummary("abc", "WEIRD", std::nullopt), "abc", "v? · Unknown"},
    };
    for (const auto& each : cases) {
        EXPECT_EQ(TestFlightSubmission::buildLabel(each.summary), each.label);
        EXPECT_EQ(TestFlightSheetTexts::buildRowLabel(each.summary), each.row);
    }
    ASCBuildSummary uploaded = buildSummary("b", "VALID", "88", "1.4");
    // This date has no milliseconds, so the row shows its first ten characters and the expected
    // text doesn't depend on the locale.
    uploaded.build.attributes.uploadedDate = "2025-03-03T10:11:12-08:00";
    EXPECT_EQ(TestFlightSheetTexts::buildRowLabel(uploaded), "v1.4 (88) · Ready · 2025-03-03");
}

TEST(TestFlightTextsTest, TheUploadDateIsTheMediumDateWhenItHasMillisecondsAndAnOffset) {
    // ICU's defaults are the process locale and zone; noon UTC is the same day in every zone.
    const std::string medium = TestFlightSheetTexts::uploadedDateText("2025-03-03T12:00:00.000+00:00");
    // The exact wording depends on the locale, so the test asks for the year and for a text that
    // differs from the plain date.
    EXPECT_NE(medium.find("2025"), std::string::npos) << medium;
    EXPECT_NE(medium, "2025-03-03");
    // The day isn't checked: 10:11 at -08:00 is 18:11 UTC, which is already 4 March in a zone six
    // hours ahead of UTC.
    EXPECT_EQ(TestFlightSheetTexts::uploadedDateText("2025-03-03T10:11:12.000-08:00").empty(), false);
    // Without milliseconds, or in the next line without an offset, the text isn't parsed as a date
    // and its first ten characters are used. A shorter text comes back whole.
    EXPECT_EQ(TestFlightSheetTexts::uploadedDateText("2025-03-03T10:11:12-08:00"), "2025-03-03");
    EXPECT_EQ(TestFlightSheetTexts::uploadedDateText("2025-03-03T10:11:12.000"), "2025-03-03");
    EXPECT_EQ(TestFlightSheetTexts::uploadedDateText("2025"), "2025");
    EXPECT_EQ(TestFlightSheetTexts::uploadedDateText(""), "");
}

TEST(TestFlightClassifyTest, EachRuleAndTheFallbacks) {
    using API = ASCError::APIError;
    // Wraps the errors as an exception pointer, the form in which classify takes a failure.
    const auto api = [](std::vector<API> errors) {
        return std::make_exception_ptr(ASCError::apiErrors(errors));
    };
    struct Case {
        std::exception_ptr error;
        std::string messageStart;
        bool newBuild;
    };
    // The rejection row has its telling word in the second error, so the rules must look past the
    // first. In the FORBIDDEN row code, title and detail are joined by dashes, the error without
    // any text is left out, the empty code is skipped, and a blank line parts the two that remain.
    // An empty error list gets a fixed sentence, and other exceptions give their own text.
    const Case cases[] = {
        {api({{"409", "ENTITY_ERROR.RELATIONSHIP.INVALID.DUPLICATE", std::nullopt, std::nullopt}}),
         "Build v8 is already on TestFlight for the selected group(s).", true},
        // "already" in any letter case, before the internal-group rule.
        {api({{std::nullopt, "X", "Build ALREADY there", "cannot add internal group"}}),
         "Build v8 is already on TestFlight", true},
        {api({{std::nullopt, "X", std::nullopt, "Cannot add internal group to a build"}}),
         "TestFlight already routes this build", true},
        {api({{std::nullopt, "NOPE", "Odd", std::nullopt},
              {std::nullopt, std::nullopt, std::nullopt, "The build was Rejected earlier"}}),
         "Build v8 was rejected by Apple's Beta App Review earlier", true},
        {api({{std::nullopt, "ENTITY_STATE_INVALID", std::nullopt, std::nullopt}}),
         "Apple is blocking this build because export-compliance hasn't been declared.", false},
        {api({{"403", "FORBIDDEN", "Not allowed", "Role"},
              {std::nullopt, std::nullopt, std::nullopt, std::nullopt},
              {std::nullopt, "", "Only a title", std::nullopt}}),
         "FORBIDDEN — Not allowed — Role\n\nOnly a title", false},
        {api({}), "App Store Connect rejected the submission.", false},
        {std::make_exception_ptr(ASCError::networkFailure("Offline.")),
         ASCError::networkFailure("Offline.").description(), false},
        {std::make_exception_ptr(std::runtime_error("Plain.")), "Plain.", false},
    };
    for (const auto& each : cases) {
        // The label goes in as a finished text and is placed in those messages that name the
        // build.
        const auto [message, newBuild] = TestFlightSubmission::classify(each.error, "v8");
        EXPECT_EQ(message.rfind(each.messageStart, 0), 0u) << message;
        EXPECT_EQ(newBuild, each.newBuild) << message;
    }
}

}  // namespace
}  // namespace vantrel::app::testing
