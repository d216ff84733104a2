/*
 * Checks which single hint the sidebar shows for a given set of release facts. Each test starts
 * from sample facts for an App Store state, changes the fields it is about, and compares the hint
 * that SidebarHint::make returns. The rules are tried in order and the first that holds wins: a
 * running pull, then a missing context, then the state of the version with its pending edits, and
 * for an editable version the length limits, missing texts and the build. The tables are laid out
 * so that neighbouring rows differ in what decides between two rules.
 */
#include "Vantrel/Release/SidebarHint.hpp"

#include <gtest/gtest.h>

#include "tests/Vantrel/Release/ReleaseFactsSample.hpp"

namespace vantrel::app {
namespace {

using testing::factsIn;

using Tint = SidebarHint::Tint;
using Action = SidebarHint::Action;

struct HintCase {
    std::string state;
    // Number of local edits not yet pushed. It can change the hint for the same state, so several
    // states appear in the table with and without edits.
    int pending;
    std::string icon;
    std::string title;
    Tint tint;
    // None where the user has nothing to do from the sidebar, for example while Apple is
    // reviewing.
    std::optional<Action> action;
};

class SidebarHintRows : public ::testing::TestWithParam<HintCase> {};

// The sample facts carry version 2.0, which is where "v2.0" in the expected titles comes from.
TEST_P(SidebarHintRows, TheFirstRowThatHoldsGivesTheHint) {
    const auto& row = GetParam();
    const SidebarHint hint = SidebarHint::make(factsIn(row.state, row.pending));
    EXPECT_EQ(hint.icon, row.icon);
    EXPECT_EQ(hint.title, row.title);
    EXPECT_EQ(hint.tint, row.tint);
    EXPECT_EQ(hint.action, row.action);
}

// Pending edits matter in some states and not in others. WAITING_FOR_REVIEW keeps its hint with 2
// edits, but PENDING_CONTRACT changes from "Pending contract" to "v2.0 is locked" with a bump,
// since the edits need a new version to go to. In PREPARE_FOR_SUBMISSION 2 edits ask for a push,
// and submitting is offered once there are 0. The last row stands for a state the rules do not
// know: it gets a neutral hint and no action.
INSTANTIATE_TEST_SUITE_P(
    States, SidebarHintRows,
    ::testing::Values(
        HintCase{"REJECTED", 0, "exclamationmark.triangle.fill", "v2.0 was rejected", Tint::warning,
                 Action::openHistory},
        // The rejection wins over pending edits.
        HintCase{"METADATA_REJECTED", 3, "exclamationmark.triangle.fill", "v2.0 was rejected", Tint::warning,
                 Action::openHistory},
        HintCase{"INVALID_BINARY", 0, "exclamationmark.triangle.fill", "v2.0 was rejected", Tint::warning,
                 Action::openHistory},
        HintCase{"WAITING_FOR_REVIEW", 2, "hourglass", "v2.0 is waiting for review", Tint::info,
                 std::nullopt},
        HintCase{"READY_FOR_REVIEW", 0, "tray.full", "v2.0 is ready for review", Tint::accent,
                 Action::submit},
        HintCase{"IN_REVIEW", 0, "eye", "v2.0 is in review", Tint::info, std::nullopt},
        HintCase{"WAITING_FOR_EXPORT_COMPLIANCE", 0, "lock.doc", "v2.0 needs export compliance",
                 Tint::warning, std::nullopt},
        HintCase{"PROCESSING_FOR_APP_STORE", 0, "checkmark.circle", "v2.0 was approved", Tint::success,
                 std::nullopt},
        HintCase{"ACCEPTED", 1, "checkmark.circle", "v2.0 was approved", Tint::success, std::nullopt},
        HintCase{"READY_FOR_SALE", 1, "arrow.up.circle", "v2.0 is live", Tint::info, Action::bump},
        HintCase{"READY_FOR_DISTRIBUTION", 0, "checkmark.seal.fill", "v2.0 is live", Tint::success,
                 Action::bump},
        HintCase{"PENDING_CONTRACT", 2, "lock", "v2.0 is locked", Tint::info, Action::bump},
        HintCase{"PENDING_APPLE_RELEASE", 1, "lock", "v2.0 is locked", Tint::info, Action::bump},
        HintCase{"PREPARE_FOR_SUBMISSION", 2, "arrow.up.circle.fill", "Push 2 changes to ASC", Tint::accent,
                 Action::push},
        HintCase{"DEVELOPER_REMOVED_FROM_SALE", 1, "arrow.up.circle.fill", "Push 1 change to ASC",
                 Tint::accent, Action::push},
        HintCase{"PREPARE_FOR_SUBMISSION", 0, "paperplane.fill", "Submit v2.0 for review", Tint::accent,
                 Action::submit},
        // Taken out of review by the developer: no rejection, ready to go again.
        HintCase{"DEVELOPER_REJECTED", 0, "paperplane.fill", "Submit v2.0 for review", Tint::accent,
                 Action::submit},
        HintCase{"DEVELOPER_REJECTED", 1, "arrow.up.circle.fill", "Push 1 change to ASC", Tint::accent,
                 Action::push},
        HintCase{"PENDING_DEVELOPER_RELEASE", 0, "hand.tap", "Release v2.0 manually", Tint::accent,
                 std::nullopt},
        HintCase{"PENDING_APPLE_RELEASE", 0, "clock", "v2.0 is scheduled", Tint::info, std::nullopt},
        HintCase{"PENDING_CONTRACT", 0, "doc.text", "Pending contract", Tint::warning, std::nullopt},
        HintCase{"REMOVED_FROM_SALE", 0, "pause.circle", "Removed from sale", Tint::warning, std::nullopt},
        HintCase{"SOMETHING_QUITE_NEW", 0, "info.circle", "v2.0", Tint::info, std::nullopt}));

TEST(SidebarHint, BodiesInsertTheVersionAndTheEditCounts) {
    // One edit takes the singular, "1 local edit", and three the plural below. The two bodies also
    // differ because a version on sale and one merely past editing are explained in different
    // words.
    EXPECT_EQ(
        SidebarHint::make(factsIn("READY_FOR_SALE", 1)).body,
        "You have 1 local edit but v2.0 is locked. Use Bump… to start a new editable version, then push.");
    EXPECT_EQ(
        SidebarHint::make(factsIn("PENDING_CONTRACT", 3)).body,
        "You have 3 local edits but v2.0 is past the editable stage. Bump to a new version to push these.");
    EXPECT_EQ(SidebarHint::make(factsIn("PREPARE_FOR_SUBMISSION", 2)).body,
              "Local edits aren't on App Store Connect yet. Open Metadata → Push to update v2.0.");
    EXPECT_EQ(SidebarHint::make(factsIn("WAITING_FOR_REVIEW", 0, "")).title,
              "this version is waiting for review");
    // A state nobody names is spelled out word by word.
    EXPECT_EQ(SidebarHint::make(factsIn("SOMETHING_QUITE_NEW")).body, "Something Quite New");
}

// A pull in progress hides even a rejection, since the state on display is about to be replaced.
// Without a context there is no state to judge, so fetching one is the remaining step.
TEST(SidebarHint, APullWinsAndWithoutAContextThePullIsOffered) {
    ReleaseFacts facts = factsIn("REJECTED");
    // Having a pullingMessage at all is what marks a pull as running, so the rejection is not
    // shown and no action is offered.
    facts.pullingMessage = "";
    SidebarHint hint = SidebarHint::make(facts);
    EXPECT_EQ(hint.title, "Pulling Acme");
    EXPECT_EQ(hint.body, "Fetching the current App Store Connect state…");
    EXPECT_EQ(hint.action, std::nullopt);
    facts.pullingMessage = "Pulling iOS v2.0…";
    EXPECT_EQ(SidebarHint::make(facts).body, "Pulling iOS v2.0…");

    // The pull has to be cleared first. As it wins over the other rules, the missing context would
    // otherwise not be reached.
    facts.pullingMessage.reset();
    facts.context.reset();
    hint = SidebarHint::make(facts);
    // Compares the complete hint, so a change to the icon, tint or action shows up here as well as
    // one to the texts.
    EXPECT_EQ(hint, (SidebarHint{"arrow.down.circle", "Pull Acme",
                                 "Click Pull to fetch the current App Store state for this app.", Tint::info,
                                 Action::pull}));
}

struct SubmissionCase {
    int locales;
    bool nameEmpty;
    bool descriptionEmpty;
    // Three-valued: ready, not ready, or not yet checked. The last must not be read as false, or
    // the hint would ask for an upload before the answer is known.
    std::optional<bool> buildReady;
    std::string title;
    std::string body;
    std::optional<Action> action;
};

class SubmissionRule : public ::testing::TestWithParam<SubmissionCase> {};

// No edits are pending here, so the push rule stays out of the way and the submission rules
// decide. Missing source texts come before a missing build.
TEST_P(SubmissionRule, MissingSourceTextsThenTheBuildDecide) {
    const auto& row = GetParam();
    ReleaseFacts facts = factsIn("PREPARE_FOR_SUBMISSION");
    facts.localeCount = row.locales;
    facts.sourceNameEmpty = row.nameEmpty;
    facts.sourceDescriptionEmpty = row.descriptionEmpty;
    facts.buildReady = row.buildReady;
    const SidebarHint hint = SidebarHint::make(facts);
    EXPECT_EQ(hint.title, row.title);
    EXPECT_EQ(hint.body, row.body);
    EXPECT_EQ(hint.action, row.action);
    // The tint is accent throughout this table: these are next steps, not warnings.
    EXPECT_EQ(hint.tint, Tint::accent);
}

// The first row has a ready build and the second has none, yet both ask for the listing, so the
// texts are looked at before the build. The body names just the fields that are empty. With zero
// locales both empty flags are set but ignored, and the missing build decides instead.
INSTANTIATE_TEST_SUITE_P(
    Cases, SubmissionRule,
    ::testing::Values(
        SubmissionCase{
            1, true, true, true, "Write the en-US listing",
            "The name and description for en-US are empty. Apple won't accept a submission without "
            "them — fill them in on the Metadata tab.",
            std::nullopt},
        SubmissionCase{
            1, false, true, false, "Write the en-US listing",
            "The description for en-US is empty. Apple won't accept a submission without them — fill "
            "them in on the Metadata tab.",
            std::nullopt},
        // Without locales the missing check is skipped.
        SubmissionCase{0, true, true, false, "Upload a build for v2.0",
                       "Metadata looks ready. Click Release… to archive + upload a build, then Submit.",
                       Action::release},
        // Not yet known counts as ready.
        SubmissionCase{1, false, false, std::nullopt, "Submit v2.0 for review",
                       "Build is attached and metadata is clean. Open Metadata → Submit to send to Apple.",
                       Action::submit}));

struct LimitCase {
    // Total number of pending edits, including those counted as over the limit in the next field.
    int pending;
    int overLimitPending;
    // Counts fields of the listing that are too long whether or not they have a pending edit, so
    // it can be above zero while pending is 0.
    int overLimitCells;
    int missingCells;
    std::string title;
    Tint tint;
    std::optional<Action> action;
};

class SidebarHintLimits : public ::testing::TestWithParam<LimitCase> {};

// The remaining counts are set on top of the sample facts, so that limits, missing texts and the
// build compete within one editable version.
TEST_P(SidebarHintLimits, OffersOnlyWhatCanBeSentAndSubmitsOnlyACleanListing) {
    const auto& row = GetParam();
    ReleaseFacts facts = factsIn("PREPARE_FOR_SUBMISSION", row.pending);
    facts.overLimitPendingCount = row.overLimitPending;
    facts.overLimitCount = row.overLimitCells;
    facts.missingCount = row.missingCells;
    // The build is missing in every row, so its hint appears only in the last one, where nothing
    // needs pushing, trimming or filling in.
    facts.buildReady = false;
    const SidebarHint hint = SidebarHint::make(facts);
    EXPECT_EQ(hint.title, row.title);
    EXPECT_EQ(hint.tint, row.tint);
    EXPECT_EQ(hint.action, row.action);
}

// What Push can send is the pending edits less those over their limit: 3 - 1 = 2 gives "Push 2
// changes", while 1 - 1 = 0 leaves nothing to send and asks for trimming instead. Sendable edits
// win over a field that is too long, so the second row offers the push although one field still
// needs shortening.
INSTANTIATE_TEST_SUITE_P(
    Cases, SidebarHintLimits,
    ::testing::Values(
        // The only edit is over its limit: there is nothing Push can send.
        LimitCase{1, 1, 1, 0, "Trim 1 field over the limit", Tint::warning, std::nullopt},
        LimitCase{3, 1, 1, 0, "Push 2 changes to ASC", Tint::accent, Action::push},
        LimitCase{0, 0, 2, 0, "Trim 2 fields over the limit", Tint::warning, std::nullopt},
        // Empty in a locale besides the source one.
        LimitCase{0, 0, 0, 2, "Fill in 2 missing fields", Tint::accent, std::nullopt},
        LimitCase{0, 0, 0, 0, "Upload a build for v2.0", Tint::accent, Action::release}));

TEST(SidebarHint, TrimmingNamesWhyAndWhere) {
    ReleaseFacts facts = factsIn("PREPARE_FOR_SUBMISSION", 1);
    facts.overLimitPendingCount = 1;
    // The names arrive ready for display, as locale and field joined by a middle dot, and are put
    // into the sentence as they are. With one name the sentence is in the singular.
    facts.overLimitPendingFields = {"de-DE \u00B7 Description"};
    EXPECT_EQ(
        SidebarHint::make(facts).body,
        "de-DE \u00B7 Description is longer than App Store Connect allows: Push leaves it out and Apple "
        "won't accept it. Shorten it on the Metadata tab.");
    // Starts again from new sample facts, so the pending edit and its field name from the first
    // part do not leak into this one.
    facts = factsIn("PREPARE_FOR_SUBMISSION");
    // At most three names are written out and the rest is counted: 5 - 3 gives "and 2 more". Here
    // nothing is pending, so the names come from overLimitFields and not from the pending list.
    facts.overLimitCount = 5;
    facts.overLimitFields = {"de-DE \u00B7 Name", "fr-FR \u00B7 Name", "ja \u00B7 Name", "ko \u00B7 Name",
                             "ru \u00B7 Name"};
    EXPECT_EQ(SidebarHint::make(facts).body,
              "de-DE \u00B7 Name, fr-FR \u00B7 Name, ja \u00B7 Name and 2 more are longer than App Store "
              "Connect allows: Push leaves them out and Apple won't accept them. Shorten them on the "
              "Metadata tab.");
    facts = factsIn("PREPARE_FOR_SUBMISSION");
    // The source locale's own texts are not marked empty, so the body speaks of a locale besides
    // en-US and cannot say which field is missing.
    facts.missingCount = 1;
    EXPECT_EQ(SidebarHint::make(facts).body,
              "A name or description is empty in a locale besides en-US. Apple won't accept a submission "
              "without them — fill them in on the Metadata tab.");
}

// A locale of nothing but whitespace would leave a gap in texts such as "Write the en-US listing",
// so it resolves to en-US, while a real code like de-DE passes through unchanged.
TEST(SidebarHint, ASourceLocaleOfOnlySpacesIsTheDefault) {
    EXPECT_EQ(ReleaseFacts::resolvedSourceLocale(" \t "), "en-US");
    EXPECT_EQ(ReleaseFacts::resolvedSourceLocale(""), "en-US");
    EXPECT_EQ(ReleaseFacts::resolvedSourceLocale("de-DE"), "de-DE");
}

}  // namespace
}  // namespace vantrel::app
