/*
 * Checks how a review transition is worded and when it is held back because it was told before.
 * The wording cases call the notification builder directly, while the others run whole notifiers
 * against a fake notification server. What was told is remembered only as a list of keys in the
 * settings file, and each run opens that file afresh, so anything that holds across runs has gone
 * through it. A new review cycle drops the version's old keys, which lets the same states be
 * announced again.
 */
#include "Vantrel/Release/ReviewNotifier.hpp"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "Vantrel/Release/ReviewNotificationTexts.hpp"
#include "Vantrel/Release/ReviewStateMonitoring.hpp"
#include "tests/support/CapturedLog.hpp"
#include "tests/support/FakeDesktopNotifications.hpp"

namespace vantrel::app {
namespace {

using ReviewTransitions::Change;
using vantrel::testing::CapturedLog;
using vantrel::testing::FakeDesktopNotifications;
using Urgency = DesktopNotifications::Urgency;

// The old state is IN_REVIEW unless a test sets another. change("IN_REVIEW") thus has equal old
// and new states and is still shown: the notifier doesn't compare the two to filter changes out.
// Tests about cycles must set oldState themselves.
Change change(std::string state, ASCPlatform platform = ASCPlatform::iOS, std::string version = "2.1") {
    return {"0a1b2c3d-0000-4000-8000-00000000abcd",
            "Acme",
            platform,
            std::move(version),
            "IN_REVIEW",
            std::move(state)};
}

// The sound has no field, as it follows from the urgency.
struct WordingCase {
    std::string state;
    ASCPlatform platform;
    std::string title;
    std::string body;
    Urgency urgency;
};

class ReviewNotificationWordingTest : public ::testing::TestWithParam<WordingCase> {};

TEST_P(ReviewNotificationWordingTest, WordsTheNotificationByTheNewState) {
    const auto& param = GetParam();
    const auto notification = ReviewNotifier::notification(change(param.state, param.platform));
    EXPECT_EQ(notification.title.toStdString(), param.title);
    EXPECT_EQ(notification.body.toStdString(), param.body);
    EXPECT_EQ(notification.urgency, param.urgency);
    EXPECT_EQ(notification.soundName,
              param.urgency == Urgency::critical ? "dialog-warning" : "message-new-instant");
    // The ID is passed on in its own lower case; only the transition key turns it to upper case.
    EXPECT_EQ(notification.appID, "0a1b2c3d-0000-4000-8000-00000000abcd");
}

const auto iOS = ASCPlatform::iOS;
const auto normal = Urgency::normal;
const auto critical = Urgency::critical;

// Of these states only the three rejections by Apple are critical. INVALID_BINARY and REJECTED
// differ in title but share a body. A state without a sentence of its own gets "<platform> version
// moved to <words>.", with the words that also end the title, as the tvOS case shows.
INSTANTIATE_TEST_SUITE_P(
    States, ReviewNotificationWordingTest,
    ::testing::Values(
        WordingCase{"WAITING_FOR_REVIEW", ASCPlatform::tvOS, "Acme 2.1 · waiting for review",
                    "tvOS version moved to waiting for review.", normal},
        WordingCase{"IN_REVIEW", iOS, "Acme 2.1 · in review",
                    "An App Review specialist has the iOS build open now.", normal},
        WordingCase{"ACCEPTED", ASCPlatform::visionOS, "Acme 2.1 · approved",
                    "Apple approved the visionOS version and is processing it for the store.", normal},
        WordingCase{"PENDING_DEVELOPER_RELEASE", iOS, "Acme 2.1 · approved — release it",
                    "Approved. It goes live when you press Release on App Store Connect.", normal},
        WordingCase{"PENDING_APPLE_RELEASE", ASCPlatform::macOS, "Acme 2.1 · approved — scheduled",
                    "macOS version moved to approved — scheduled.", normal},
        WordingCase{"READY_FOR_DISTRIBUTION", iOS, "Acme 2.1 · live on the App Store",
                    "The iOS version is live.", normal},
        // Taken out of review by the developer: no verdict of Apple's, nothing urgent.
        WordingCase{"DEVELOPER_REJECTED", iOS, "Acme 2.1 · removed from review",
                    "The iOS version was removed from review. Submit it again when it's ready.", normal},
        WordingCase{"INVALID_BINARY", iOS, "Acme 2.1 · binary rejected",
                    "Apple rejected the iOS version. Open Resolution Center for the reviewer's note.",
                    critical},
        WordingCase{
            "METADATA_REJECTED", iOS, "Acme 2.1 · metadata rejected",
            "Apple rejected the metadata — fix the flagged field and push, the binary isn't re-reviewed.",
            critical},
        WordingCase{"REJECTED", iOS, "Acme 2.1 · rejected",
                    "Apple rejected the iOS version. Open Resolution Center for the reviewer's note.",
                    critical},
        WordingCase{"WAITING_FOR_EXPORT_COMPLIANCE", iOS, "Acme 2.1 · needs export compliance",
                    "Answer the encryption questionnaire on App Store Connect to continue.", normal},
        WordingCase{"DEVELOPER_REMOVED_FROM_SALE", iOS, "Acme 2.1 · removed from sale",
                    "iOS version moved to removed from sale.", normal},
        // Without an entry: the state's words in lower case.
        WordingCase{"PROCESSING_FOR_DISTRIBUTION", iOS, "Acme 2.1 · processing for distribution",
                    "iOS version moved to processing for distribution.", normal}));

TEST(ReviewNotificationTexts, KeysATransitionByUpperCaseAppPlatformVersionAndNewState) {
    auto first = change("IN_REVIEW", ASCPlatform::macOS, "1.1");
    EXPECT_EQ(ReviewNotificationTexts::transitionKey(first),
              "0A1B2C3D-0000-4000-8000-00000000ABCD|MAC_OS|1.1|IN_REVIEW");
    // The old state isn't part of the key. A version that reaches IN_REVIEW from another state, or
    // from none known, still counts as the same transition.
    auto fromElsewhere = first;
    fromElsewhere.oldState = std::nullopt;
    EXPECT_EQ(ReviewNotificationTexts::transitionKey(fromElsewhere),
              ReviewNotificationTexts::transitionKey(first));
    // The platform is part of it, so the iOS and macOS versions of one app numbered 1.1 are told
    // separately.
    EXPECT_NE(ReviewNotificationTexts::transitionKey(change("IN_REVIEW", ASCPlatform::iOS, "1.1")),
              ReviewNotificationTexts::transitionKey(first));
}

class ReviewNotifierTest : public ::testing::Test {
protected:
    // Each call destroys the settings object of the call before, so a reference from an earlier
    // call must not be used after the next one.
    AppSettings& freshSettings() {
        settings_ = std::make_unique<AppSettings>(folder_.filePath("settings.ini"));
        return *settings_;
    }
    // One run with settings read afresh from the file, as after a restart.
    bool notify(const std::vector<Change>& changes) {
        ReviewNotifier notifier(freshSettings(), notifications_);
        // Returned without running an event loop, so true also means that the notifier reported
        // its end before notify() returned.
        bool done = false;
        notifier.notify(changes, [&] { done = true; });
        return done;
    }
    QStringList storedKeys() {
        // A list that was never written reads as an empty one.
        return freshSettings()
            .stringListValue(ReviewMonitorKeys::notifiedTransitions)
            .value_or(QStringList{});
    }

    // Declared before the settings, so the settings object is gone before the directory with its
    // file is removed.
    QTemporaryDir folder_;
    std::unique_ptr<AppSettings> settings_;
    // Shared by all runs of a test, so the shown count adds up across them.
    FakeDesktopNotifications notifications_;
};

TEST_F(ReviewNotifierTest, ShowsEachTransitionOnceAcrossRuns) {
    const auto inReview = change("IN_REVIEW");
    ASSERT_TRUE(notify({inReview}));
    ASSERT_EQ(notifications_.shown.size(), 1u);
    EXPECT_EQ(storedKeys(),
              QStringList{QString::fromStdString(ReviewNotificationTexts::transitionKey(inReview))});

    // The same version back in review later: already told.
    auto again = inReview;
    again.oldState = "WAITING_FOR_REVIEW";
    // One known and one new transition in the same call: the first is left out, the macOS one is
    // shown, and the count goes from 1 to 2.
    ASSERT_TRUE(notify({again, change("IN_REVIEW", ASCPlatform::macOS)}));
    ASSERT_EQ(notifications_.shown.size(), 2u);
    EXPECT_EQ(notifications_.shown[1].body.toStdString(),
              "An App Review specialist has the macOS build open now.");
    EXPECT_EQ(storedKeys().size(), 2);

    // Nothing new: the server is not even asked.
    const int checks = notifications_.availabilityChecks;
    ASSERT_TRUE(notify({again}));
    EXPECT_EQ(notifications_.availabilityChecks, checks);
}

// The shown flag says whether this step adds a notification, given the steps before it.
struct CycleStep {
    std::string oldState;
    std::string newState;
    bool shown;
};

// A step from outside the review into WAITING_FOR_REVIEW or IN_REVIEW starts a new cycle and
// forgets the version's keys. That is why the fourth step is shown although the first recorded the
// same key, and why the second REJECTED is told too. Going from IN_REVIEW back to the queue keeps
// the keys, so steps six and seven stay silent. Ten of the twelve steps are shown.
TEST_F(ReviewNotifierTest, EachReviewCycleOfAVersionIsToldOnceAcrossRuns) {
    const std::vector<CycleStep> steps = {
        {"PREPARE_FOR_SUBMISSION", "WAITING_FOR_REVIEW", true},
        {"WAITING_FOR_REVIEW", "IN_REVIEW", true},
        {"IN_REVIEW", "REJECTED", true},
        {"REJECTED", "WAITING_FOR_REVIEW", true},  // resubmitted as it stands: a new cycle
        {"WAITING_FOR_REVIEW", "IN_REVIEW", true},
        {"IN_REVIEW", "WAITING_FOR_REVIEW", false},  // put back in the queue: the same cycle
        {"WAITING_FOR_REVIEW", "IN_REVIEW", false},
        {"IN_REVIEW", "REJECTED", true},
        {"REJECTED", "PREPARE_FOR_SUBMISSION", true},
        {"PREPARE_FOR_SUBMISSION", "IN_REVIEW", true},  // its wait in the queue fell between two checks
        {"IN_REVIEW", "DEVELOPER_REJECTED", true},
        {"DEVELOPER_REJECTED", "WAITING_FOR_REVIEW", true},
    };
    std::size_t shown = 0;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.oldState + " → " + step.newState);
        auto next = change(step.newState, ASCPlatform::iOS, "1.1");
        next.oldState = step.oldState;
        ASSERT_TRUE(notify({next}));
        shown += step.shown ? 1 : 0;
        // Compared after each step, so a wrong one is named by its trace and can't be evened out
        // by a later one.
        ASSERT_EQ(notifications_.shown.size(), shown);
    }
    // Another version's keys are left alone.
    auto other = change("IN_REVIEW", ASCPlatform::iOS, "1.10");
    ASSERT_TRUE(notify({other}));
    auto back = change("PREPARE_FOR_SUBMISSION", ASCPlatform::iOS, "1.1");
    back.oldState = "WAITING_FOR_REVIEW";
    ASSERT_TRUE(notify({back}));
    // 1.1 is also the start of 1.10. Keys picked by the text "|IOS|1.1" without the closing bar
    // would take this one along.
    EXPECT_TRUE(storedKeys().contains(QString::fromStdString(ReviewNotificationTexts::transitionKey(other))));
}

// Forgetting must not wait for a server. If the old IN_REVIEW key survived the resubmission, the
// second review of 1.1 would be taken for one already told.
TEST_F(ReviewNotifierTest, ANewCycleForgetsTheOldKeysEvenWhenNothingCanBeShown) {
    ASSERT_TRUE(notify({change("IN_REVIEW", ASCPlatform::iOS, "1.1")}));
    notifications_.available = false;
    auto resubmitted = change("WAITING_FOR_REVIEW", ASCPlatform::iOS, "1.1");
    resubmitted.oldState = "REJECTED";
    ASSERT_TRUE(notify({resubmitted}));
    // The old key is gone, and the resubmission, which nobody saw, has left none of its own.
    EXPECT_TRUE(storedKeys().isEmpty());

    notifications_.available = true;
    ASSERT_TRUE(notify({change("IN_REVIEW", ASCPlatform::iOS, "1.1")}));
    EXPECT_EQ(notifications_.shown.size(), 2u);
}

TEST_F(ReviewNotifierTest, KeepsTheNewest500Keys) {
    // 498 old keys and 5 new ones make 503, so the three oldest, KEY0 to KEY2, are dropped and
    // KEY3 comes first. New keys go to the end, which keeps the list in order of age.
    QStringList stored;
    for (int i = 0; i < 498; ++i)
        stored.push_back(QStringLiteral("OLD|IOS|1.0|KEY%1").arg(i));
    freshSettings().setValue(ReviewMonitorKeys::notifiedTransitions, stored);
    std::vector<Change> changes;
    for (int i = 0; i < 5; ++i)
        changes.push_back(change("IN_REVIEW", ASCPlatform::iOS, "3." + std::to_string(i)));
    notifications_.refuse = true;  // recorded all the same

    ASSERT_TRUE(notify(changes));
    // The fake lists a refused notification too, so this counts the attempts.
    EXPECT_EQ(notifications_.shown.size(), 5u);
    const auto keys = storedKeys();
    ASSERT_EQ(keys.size(), 500);
    EXPECT_EQ(keys.front(), "OLD|IOS|1.0|KEY3");
    EXPECT_EQ(keys.back().toStdString(), ReviewNotificationTexts::transitionKey(changes.back()));
}

TEST_F(ReviewNotifierTest, WithoutAServerNothingIsShownOrRecorded) {
    CapturedLog log("ReviewMonitor");
    notifications_.available = false;

    ASSERT_TRUE(notify({change("IN_REVIEW"), change("IN_REVIEW", ASCPlatform::tvOS)}));
    EXPECT_TRUE(notifications_.shown.empty());
    EXPECT_TRUE(storedKeys().isEmpty());
    // One line for the whole call with the number of transitions, not one for each. As no key is
    // stored, the same transitions can still be shown once a server is there.
    EXPECT_EQ(log.lines(), std::vector<std::string>{"No notification server — 2 transition(s) not shown"});
}

}  // namespace
}  // namespace vantrel::app
