/*
 * Checks the rules that decide whether pull, push, submit, bump and screenshot push are allowed,
 * and the text that explains a disabled one, as plain functions over a MetadataFacts value. The
 * parameterized suites share one path: ready() builds facts for an iOS app, the case changes a
 * field or two, and the permission and the reason are then compared separately. The suggested next
 * version, the live context and the English expansion are tested the same way, without a
 * controller or network. Expected texts are compared whole, so a change of wording in the rules
 * has to be repeated here.
 */
#include <gtest/gtest.h>

#include "Vantrel/Metadata/MetadataAvailability.hpp"
#include "tests/support/TemporaryHome.hpp"

namespace vantrel::app {
namespace {

namespace fs = std::filesystem;
namespace rules = MetadataAvailability;

// Takes the state before the version, while the PlatformContext it fills holds the version before
// the state; both are strings, so swapped arguments would still compile. The id comes from the
// platform alone, so every iOS context built here has the same id and the contexts differ only in
// class, state and version.
PlatformContext context(ASCPlatform platform, AppStoreVersionStateClass stateClass, std::string state,
                        std::string version) {
    return {platform, stateClass, std::move(version), std::move(state),
            "ver-" + std::string(rawValue(platform))};
}

// These contexts are initialised from top to bottom at program start, and the case tables further
// down call their methods to build expected texts, so they must stay above those tables.
const auto iosNext =
    context(ASCPlatform::iOS, AppStoreVersionStateClass::editable, "PREPARE_FOR_SUBMISSION", "1.5");
// Editable by class but already in review: it separates the submit rule's check of the exact state
// from a mere check of the state class.
const auto iosInReview = context(ASCPlatform::iOS, AppStoreVersionStateClass::editable, "IN_REVIEW", "1.5");
const auto iosLive = context(ASCPlatform::iOS, AppStoreVersionStateClass::live, "READY_FOR_SALE", "1.4");
const auto macNext =
    context(ASCPlatform::macOS, AppStoreVersionStateClass::editable, "PREPARE_FOR_SUBMISSION", "2.0");

MetadataFacts ready() {
    MetadataFacts facts;
    facts.hasFolder = true;
    facts.appStoreId = "100";
    facts.bundleId = "com.example.notes";
    facts.selected = iosNext;
    facts.contexts = {iosNext, iosLive};
    return facts;
}

// One change to the facts and what must follow from it. The permission and the reason are
// independent: a reason can be given although the action is allowed (a pull without an App Store
// ID), and an action can be refused without a reason (a push without a selection). Hence neither
// expectation is derived from the other.
struct RuleCase {
    const char* what;
    std::function<void(MetadataFacts&)> change;
    bool can;
    std::optional<std::string> reason;
};

class PullRuleTest : public ::testing::TestWithParam<RuleCase> {};
// Either identifier is enough for a pull. With the App Store ID blank and the bundle id present,
// canPull is true while the reason is still given; with both empty the same reason comes with a
// refusal. A single space counts as empty.
TEST_P(PullRuleTest, PullNeedsIdleFolderAndAnIdentifier) {
    auto facts = ready();
    GetParam().change(facts);
    EXPECT_EQ(rules::canPull(facts), GetParam().can) << GetParam().what;
    EXPECT_EQ(rules::pullDisabledReason(facts), GetParam().reason) << GetParam().what;
}
INSTANTIATE_TEST_SUITE_P(
    Cases, PullRuleTest,
    ::testing::Values(
        RuleCase{"ready", [](MetadataFacts&) {}, true, std::nullopt},
        RuleCase{"busy", [](MetadataFacts& f) { f.busy = true; }, false, "Another operation is running."},
        // a screenshot pull only reads, as this pull does
        RuleCase{"beside a screenshot pull",
                 [](MetadataFacts& f) { f.busy = f.busyOnlyPullingScreenshots = true; }, true, std::nullopt},
        // the pull heals the id by bundle id, while the help text still names the empty id
        RuleCase{"no id", [](MetadataFacts& f) { f.appStoreId = " "; }, true,
                 "App Store ID is empty — set it in the app's identity."},
        RuleCase{"no ids", [](MetadataFacts& f) { f.appStoreId = f.bundleId = ""; }, false,
                 "App Store ID is empty — set it in the app's identity."},
        RuleCase{"no folder", [](MetadataFacts& f) { f.hasFolder = false; }, false,
                 "Metadata folder bookmark could not be resolved."},
        RuleCase{"unresolved bookmark",
                 [](MetadataFacts& f) {
                     // With a specific folder problem recorded, that text is shown instead of the
                     // general bookmark message that the previous case expects for the same
                     // missing folder.
                     f.hasFolder = false;
                     f.folderProblem = "The folder /Volumes/X/Notes can't be found.";
                 },
                 false, "The folder /Volumes/X/Notes can't be found."}));

class PushRuleTest : public ::testing::TestWithParam<RuleCase> {};
TEST_P(PushRuleTest, PushNeedsPendingEditsOfAnEditableContext) {
    auto facts = ready();
    // Set before the case's change runs, so that "nothing pending" can put it back to 0. After the
    // change it would overwrite that case.
    facts.pendingCount = 2;
    GetParam().change(facts);
    EXPECT_EQ(rules::canPush(facts), GetParam().can) << GetParam().what;
    EXPECT_EQ(rules::pushDisabledReason(facts), GetParam().reason) << GetParam().what;
}
INSTANTIATE_TEST_SUITE_P(
    Cases, PushRuleTest,
    ::testing::Values(
        RuleCase{"ready", [](MetadataFacts&) {}, true, std::nullopt},
        RuleCase{"busy", [](MetadataFacts& f) { f.busy = true; }, false, "Another operation is running."},
        RuleCase{"live", [](MetadataFacts& f) { f.selected = iosLive; }, false,
                 iosLive.lockReason().value_or(iosLive.shortBadge() + " is read-only.")},
        RuleCase{"nothing pending", [](MetadataFacts& f) { f.pendingCount = 0; }, false,
                 "No pending changes — local matches the last-pulled ASC snapshot."},
        RuleCase{"no selection", [](MetadataFacts& f) { f.selected.reset(); }, false, std::nullopt}));

class SubmitRuleTest : public ::testing::TestWithParam<RuleCase> {};
// The unchanged facts are refused here, because the build check has no answer yet. Most of the
// refused cases leave it unanswered too and still expect their own text, which fixes the order of
// precedence: unpushed edits, a missing ID, a missing selection and a locked state are all
// reported before the unknown build.
TEST_P(SubmitRuleTest, SubmissionNeedsPushedEditsAndAnAnsweredBuildCheck) {
    auto facts = ready();
    GetParam().change(facts);
    EXPECT_EQ(rules::canSubmitForReview(facts), GetParam().can) << GetParam().what;
    EXPECT_EQ(rules::submitDisabledReason(facts), GetParam().reason) << GetParam().what;
}
// Begins with the full stop that ends the counted sentence, so a case supplies only "1 unpushed
// local edit" or "2 unpushed local edits" and the singular and plural are both checked.
const std::string pushAdvice =
    ". Push to App Store Connect first, then submit — Apple validates the submitted metadata, not what's on "
    "your "
    "disk.";
INSTANTIATE_TEST_SUITE_P(
    Cases, SubmitRuleTest,
    ::testing::Values(
        RuleCase{"build unknown", [](MetadataFacts&) {}, false,
                 "Checking the builds of v1.5 on App Store Connect…"},
        RuleCase{"build check failed",
                 [](MetadataFacts& f) { f.buildCheckFailure = "The API key was rejected (401)"; }, false,
                 "Couldn't check the builds of v1.5 on App Store Connect: The API key was rejected (401). "
                 "Once that is fixed, Pull to check again."},
        RuleCase{"build ready", [](MetadataFacts& f) { f.buildReady = true; }, true, std::nullopt},
        RuleCase{
            "no build", [](MetadataFacts& f) { f.buildReady = false; }, false,
            "No VALID build is attached to v1.5 yet. Use Ship… to upload one, or wait for the current upload "
            "to finish App Store processing (typically 5–30 min)."},
        RuleCase{"one edit", [](MetadataFacts& f) { f.pendingCount = 1; }, false,
                 "You have 1 unpushed local edit" + pushAdvice},
        RuleCase{"two edits", [](MetadataFacts& f) { f.pendingCount = 2; }, false,
                 "You have 2 unpushed local edits" + pushAdvice},
        RuleCase{"no id", [](MetadataFacts& f) { f.appStoreId = ""; }, false,
                 "App Store ID is empty — set it in the app's identity."},
        RuleCase{"no selection", [](MetadataFacts& f) { f.selected.reset(); }, false,
                 "Pick a version context first (run Pull)."},
        RuleCase{"in review", [](MetadataFacts& f) { f.selected = iosInReview; }, false,
                 iosInReview.lockReason().value_or(iosInReview.shortBadge() +
                                                   " can't be submitted in its current state.")}));

class BumpRuleTest : public ::testing::TestWithParam<RuleCase> {};
TEST_P(BumpRuleTest, OneUnreleasedVersionPerPlatform) {
    auto facts = ready();
    // Starts from a platform with only a live version, which is when a bump makes sense. The macOS
    // 2.0 context is there to prove that the search for an unreleased version looks at the
    // selected platform and not at the whole list.
    facts.selected = iosLive;
    facts.contexts = {iosLive, macNext};
    GetParam().change(facts);
    EXPECT_EQ(rules::canBumpVersion(facts), GetParam().can) << GetParam().what;
    EXPECT_EQ(rules::bumpDisabledReason(facts), GetParam().reason) << GetParam().what;
}
INSTANTIATE_TEST_SUITE_P(
    Cases, BumpRuleTest,
    ::testing::Values(
        RuleCase{"another platform's next version does not block", [](MetadataFacts&) {}, true, std::nullopt},
        RuleCase{"busy", [](MetadataFacts& f) { f.busy = true; }, false, "Another operation is running."},
        RuleCase{"no id", [](MetadataFacts& f) { f.appStoreId = " "; }, false,
                 "App Store ID is empty — set it in the app's identity."},
        RuleCase{"no selection", [](MetadataFacts& f) { f.selected.reset(); }, false,
                 "Pick a platform first (run Pull)."},
        RuleCase{
            "next version exists",
            [](MetadataFacts& f) {
                // The selection stays on iOS 1.4, so the block comes from the list of contexts: it
                // now holds iOS 1.5, and the message names that version and not the selected one.
                f.contexts = {iosNext, iosLive};
            },
            false,
            "iOS already has v1.5 (" + iosNext.friendlyStateLabel().value_or(iosNext.appStoreState) +
                "). Apple allows one unreleased version per platform — ship or remove that one first."}));

class ScreenshotRuleTest : public ::testing::TestWithParam<RuleCase> {};
// The ready case passes with no pending text edits set, since screenshots are not part of that
// count. The missing ID and the missing selection have shorter texts here than in the other
// suites, so these strings cannot be shared with them.
TEST_P(ScreenshotRuleTest, ScreenshotPushNeedsAnEditableContext) {
    auto facts = ready();
    GetParam().change(facts);
    EXPECT_EQ(rules::canPushScreenshots(facts), GetParam().can) << GetParam().what;
    EXPECT_EQ(rules::screenshotsPushDisabledReason(facts), GetParam().reason) << GetParam().what;
}
INSTANTIATE_TEST_SUITE_P(
    Cases, ScreenshotRuleTest,
    ::testing::Values(RuleCase{"ready", [](MetadataFacts&) {}, true, std::nullopt},
                      RuleCase{"busy", [](MetadataFacts& f) { f.busy = true; }, false,
                               "Another operation is running."},
                      RuleCase{"no id", [](MetadataFacts& f) { f.appStoreId = ""; }, false,
                               "Set the app's App Store ID first."},
                      RuleCase{"no selection", [](MetadataFacts& f) { f.selected.reset(); }, false,
                               "Pick a context first."},
                      RuleCase{"live", [](MetadataFacts& f) { f.selected = iosLive; }, false,
                               iosLive.shortBadge() + " is read-only — switch to a Next context."}));

// An empty live value stands for an app without a live version, which is different from a version
// string that cannot be parsed: the first gives "1.0.0", the second comes back unchanged.
struct VersionCase {
    std::optional<std::string> live;
    std::string expected;
};
class NextVersionTest : public ::testing::TestWithParam<VersionCase> {};
// Up to three numbers are read, the last one is raised and the rest is filled with zeros: "1.4"
// has 4 as its last number and becomes "1.5.0", while "1.4.9" becomes "1.4.10" with no carry. Four
// parts are returned as they are. A number one below the 64-bit limit is still raised; at the
// limit it stays, though missing parts are still filled in.
TEST_P(NextVersionTest, RaisesTheLastOfUpToThreeNumbers) {
    std::optional<PlatformContext> live;
    // Without a value the context stays empty, so the rule itself has to handle the missing live
    // version.
    if (GetParam().live)
        live = context(ASCPlatform::iOS, AppStoreVersionStateClass::live, "READY_FOR_SALE", *GetParam().live);
    EXPECT_EQ(rules::suggestedNextVersion(live), GetParam().expected);
}
INSTANTIATE_TEST_SUITE_P(Cases, NextVersionTest,
                         ::testing::Values(VersionCase{std::nullopt, "1.0.0"}, VersionCase{"2", "3.0.0"},
                                           VersionCase{"1.4", "1.5.0"}, VersionCase{"1.4.9", "1.4.10"},
                                           VersionCase{"1.2.3.4", "1.2.3.4"},
                                           VersionCase{"1.0b", "2.0.0"},  // only the piece 1 parses
                                           VersionCase{"01.2", "1.3.0"}, VersionCase{"beta", "beta"},
                                           // a part at the 64-bit limit is kept, never wrapped
                                           VersionCase{"9223372036854775807", "9223372036854775807.0.0"},
                                           VersionCase{"1.9223372036854775807", "1.9223372036854775807.0"},
                                           VersionCase{"1.2.9223372036854775807", "1.2.9223372036854775807"},
                                           VersionCase{"1.9223372036854775806", "1.9223372036854775807.0"}));

// The facts list iOS 1.5 and iOS 1.4, so the first check also proves that the editable context is
// passed over. With macOS selected the iOS live context must not be used in its place, and without
// a selection there is no platform to search for.
TEST(LiveContextTest, IsTheLiveOneOfTheSelectedPlatformOnly) {
    auto facts = ready();
    EXPECT_EQ(rules::liveContext(facts), iosLive);
    facts.selected = macNext;
    EXPECT_EQ(rules::liveContext(facts), std::nullopt);
    facts.selected.reset();
    EXPECT_EQ(rules::liveContext(facts), std::nullopt);
}

// en-US is the source. The three steps cover: every locale filled, so nothing to do; en-CA empty,
// so there is a target; en-US empty as well, so there is a target but nothing to expand from.
TEST(ExpandEnglishRuleTest, NeedsSourceKeywordsAndAnEnglishLocaleWithout) {
    vantrel::testing::TemporaryFolder folder;
    const MetadataFolder root(folder.path());
    for (const char* locale : {"en-US", "en-GB", "en-AU", "en-CA"})
        root.write("one,two", locale, FieldType::keywords);
    auto facts = ready();
    auto snapshot = MetadataSnapshot::read(root);
    // The facts hold only a pointer. The later steps assign a new reading to the same variable, so
    // the rule sees it without setting the pointer again; the variable has to live as long as the
    // facts are used.
    facts.snapshot = &snapshot;
    EXPECT_FALSE(rules::canExpandEnglish(facts));

    // An empty text counts as having no keywords; the locale itself does not have to be missing.
    root.write("", "en-CA", FieldType::keywords);
    snapshot = MetadataSnapshot::read(root);
    EXPECT_TRUE(rules::canExpandEnglish(facts));

    root.write("", "en-US", FieldType::keywords);  // the source has none to expand
    snapshot = MetadataSnapshot::read(root);
    EXPECT_FALSE(rules::canExpandEnglish(facts));
}

}  // namespace
}  // namespace vantrel::app
