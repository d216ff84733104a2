/*
 * Sets release facts by hand, turns them into a pipeline and compares its steps, checklist items
 * and next-step hint with the expected texts and marks. The pipeline cases start from factsIn,
 * change a few facts and pass them to ReleasePipeline::make, so no network or store takes part.
 * Three tables drive the parameterized tests: one checks all six steps of a row together, one the
 * number and order of the items, one a single item per row. The last tests cover the raw names of
 * the steps and the counting of facts from a screenshot catalog and a metadata snapshot.
 */
#include "Vantrel/Release/ReleasePipeline.hpp"

#include <functional>

#include <gtest/gtest.h>

#include "tests/Vantrel/Release/ReleaseFactsSample.hpp"

namespace vantrel::app {
namespace {

using testing::factsIn;

using Kind = ReleasePipeline::Step::Kind;
using Status = ReleasePipeline::Status;
using Mark = ReleasePipeline::Item::Mark;

// The defaults describe a version with nothing left to fill in: no sign-in needed and notes
// present. The four fields are overwritten after construction, so the tests do not depend on what
// an absent answer puts in them. The flags are not checked against each other; a caller that wants
// an empty demo account passes both demoRequired and demoMissing as true.
ReviewInfoReadiness reviewInfo(std::vector<std::string> missing, bool demoRequired = false,
                               bool demoMissing = false, bool notes = true) {
    ReviewInfoReadiness info(std::nullopt);
    info.missingContactFields = std::move(missing);
    info.demoAccountRequired = demoRequired;
    info.demoAccountMissing = demoMissing;
    info.hasNotes = notes;
    return info;
}

// Searches by title because positions shift: the reviewer items come and go with the state. The
// result points into pipeline.items, so it is valid only while that pipeline lives and its list is
// unchanged. It is null when no title matches.
const ReleasePipeline::Item* itemTitled(const ReleasePipeline& pipeline, const std::string& title) {
    for (const auto& item : pipeline.items)
        if (item.title == title)
            return &item;
    return nullptr;
}

// One row: a change to the starting facts and the complete result expected from it. The list of
// steps must hold six pairs, because the test reads indexes 0 to 5 without checking the length of
// the row.
struct StepCase {
    std::string name;
    std::function<void(ReleaseFacts&)> setUp;
    std::vector<std::pair<Status, std::string>> steps;  // in step order
};

class PipelineSteps : public ::testing::TestWithParam<StepCase> {};

// A row is compared in all six steps, not just the one it is named after, so a rule that spills
// over into a neighbouring step is caught as well.
TEST_P(PipelineSteps, EachStepFollowsItsFirstRuleThatHolds) {
    const auto& row = GetParam();
    ReleaseFacts facts = factsIn("PREPARE_FOR_SUBMISSION");
    row.setUp(facts);
    const ReleasePipeline pipeline = ReleasePipeline::make(facts);
    // Fatal, because the loop indexes six steps and would read past the end of a shorter list.
    ASSERT_EQ(pipeline.steps.size(), 6u);
    for (std::size_t i = 0; i < 6; ++i) {
        // The loop reports the same source line for every row and step, so the trace adds which of
        // them failed.
        SCOPED_TRACE(row.name + " / " + std::string(rawValue(ReleasePipeline::allStepKinds[i])));
        EXPECT_EQ(pipeline.steps[i].kind, ReleasePipeline::allStepKinds[i]);
        EXPECT_EQ(pipeline.steps[i].status, row.steps[i].first);
        EXPECT_EQ(pipeline.steps[i].detail, row.steps[i].second);
    }
}

// Makes the setUp function for rows that change nothing but the App Store state. The text is
// captured by value, so the function can run long after this call has returned. It dereferences
// the context, which factsIn has filled.
const auto setState = [](std::string state) {
    return [state](ReleaseFacts& facts) { facts.context->appStoreState = state; };
};

// The pairs run from metadata through screenshots, build, submission and Apple review to live. A
// fact that a row leaves unset counts as not known yet, which differs from false or zero. For the
// build, unset reads "checking…", false reads "upload a build" and true reads "ready"; an unset
// catalog reads "not pulled".
INSTANTIATE_TEST_SUITE_P(
    Cases, PipelineSteps,
    ::testing::
        Values(StepCase{"notPulled",
                        [](ReleaseFacts& f) {
                            // No locale on disk leaves the metadata to do, yet the build is done
                            // because it is judged on its own. The submission still waits, since a
                            // ready build is not enough without finished metadata.
                            f.localeCount = 0;
                            f.buildReady = true;
                        },
                        {{Status::todo, "not pulled"},
                         {Status::todo, "not pulled"},
                         {Status::done, "ready"},
                         {Status::todo, "after build"},
                         {Status::todo, "after submit"},
                         {Status::todo, "after review"}}},
               StepCase{"rejectedWinsOverLimits",
                        [](ReleaseFacts& f) {
                            // Two findings compete for the metadata step here. The rejection wins,
                            // so "2 over limit" does not appear, and it blocks the submission and
                            // review steps too.
                            f.context->appStoreState = "METADATA_REJECTED";
                            f.overLimitCount = 2;
                        },
                        {{Status::blocked, "rejected by Apple"},
                         {Status::todo, "not pulled"},
                         {Status::todo, "checking…"},
                         {Status::blocked, "resubmit needed"},
                         {Status::blocked, "rejected"},
                         {Status::todo, "after review"}}},
               StepCase{"oneOverLimit",
                        [](ReleaseFacts& f) { f.overLimitCount = 1; },
                        {{Status::blocked, "1 over limit"},
                         {Status::todo, "not pulled"},
                         {Status::todo, "checking…"},
                         {Status::todo, "after build"},
                         {Status::todo, "after submit"},
                         {Status::todo, "after review"}}},
               StepCase{"pendingOnly",
                        [](ReleaseFacts& f) {
                            f.pendingCount = 2;
                            f.buildReady = true;
                            // Zero counts mean the catalog was looked at and holds nothing, so the
                            // step is current with "none uploaded". Leaving the catalog unset
                            // would give "not pulled" instead.
                            f.catalog = ReleaseFacts::CatalogCounts{0, 0};
                        },
                        {{Status::now, "2 unpushed edits"},
                         {Status::now, "none uploaded"},
                         {Status::done, "ready"},
                         {Status::todo, "after build"},
                         {Status::todo, "after submit"},
                         {Status::todo, "after review"}}},
               // The edits do not hide the empty names and descriptions.
               StepCase{"pendingBesideMissing",
                        [](ReleaseFacts& f) {
                            // With both counts above zero the detail joins them, and "2 unpushed
                            // edits" from the row before shortens to "2 edits" to make room for "1
                            // missing".
                            f.pendingCount = 2;
                            f.missingCount = 1;
                            f.buildReady = true;
                            f.catalog = ReleaseFacts::CatalogCounts{0, 0};
                        },
                        {{Status::now, "2 edits · 1 missing"},
                         {Status::now, "none uploaded"},
                         {Status::done, "ready"},
                         {Status::todo, "after build"},
                         {Status::todo, "after submit"},
                         {Status::todo, "after review"}}},
               StepCase{"missingOnly",
                        [](ReleaseFacts& f) {
                            // Missing texts alone make the metadata step current rather than
                            // blocked; of the counts in this table, fields over a limit are what
                            // block it.
                            f.missingCount = 1;
                            f.catalog = ReleaseFacts::CatalogCounts{1, 1};
                        },
                        {{Status::now, "1 missing"},
                         {Status::done, "1 size · 1 locale"},
                         {Status::todo, "checking…"},
                         {Status::todo, "after build"},
                         {Status::todo, "after submit"},
                         {Status::todo, "after review"}}},
               StepCase{"readyToSubmit",
                        [](ReleaseFacts& f) {
                            // Both conditions for submitting hold here, clean metadata and a ready
                            // build, so the submission becomes the current step. The counts above
                            // one also bring out the plural forms, "3 locales" and "2 sizes".
                            f.buildReady = true;
                            f.localeCount = 3;
                            f.catalog = ReleaseFacts::CatalogCounts{2, 2};
                        },
                        {{Status::done, "3 locales · clean"},
                         {Status::done, "2 sizes · 2 locales"},
                         {Status::done, "ready"},
                         {Status::now, "ready to submit"},
                         {Status::todo, "after submit"},
                         {Status::todo, "after review"}}},
               StepCase{"removedFromReviewIsReadyToSubmitAgain",
                        [](ReleaseFacts& f) {
                            f.context->appStoreState = "DEVELOPER_REJECTED";
                            // The catalog stays unset, so the screenshots read "not pulled", and
                            // the submission is open all the same: it depends on metadata and
                            // build. DEVELOPER_REJECTED means the version was withdrawn by its own
                            // developer, so unlike METADATA_REJECTED it blocks nothing.
                            f.buildReady = true;
                        },
                        {{Status::done, "1 locale · clean"},
                         {Status::todo, "not pulled"},
                         {Status::done, "ready"},
                         {Status::now, "ready to submit again"},
                         {Status::todo, "removed from review"},
                         {Status::todo, "after review"}}},
               StepCase{"noBuild",
                        [](ReleaseFacts& f) { f.buildReady = false; },
                        {{Status::done, "1 locale · clean"},
                         {Status::todo, "not pulled"},
                         {Status::now, "upload a build"},
                         {Status::todo, "after build"},
                         {Status::todo, "after submit"},
                         {Status::todo, "after review"}}},
               StepCase{"waitingForReview",
                        setState("WAITING_FOR_REVIEW"),
                        {{Status::done, "1 locale · clean"},
                         {Status::todo, "not pulled"},
                         {Status::done, "attached"},
                         {Status::done, "sent to Apple"},
                         {Status::now, "waiting in queue"},
                         {Status::todo, "after review"}}},
               StepCase{"inReview",
                        setState("IN_REVIEW"),
                        {{Status::done, "1 locale · clean"},
                         {Status::todo, "not pulled"},
                         {Status::done, "attached"},
                         {Status::done, "sent to Apple"},
                         {Status::now, "in review now"},
                         {Status::todo, "after review"}}},
               StepCase{"readyForReviewCountsAsSubmitted",
                        setState("READY_FOR_REVIEW"),
                        {{Status::done, "1 locale · clean"},
                         {Status::todo, "not pulled"},
                         {Status::done, "attached"},
                         {Status::done, "sent to Apple"},
                         {Status::todo, "after submit"},
                         {Status::todo, "after review"}}},
               StepCase{"exportCompliance",
                        setState("WAITING_FOR_EXPORT_COMPLIANCE"),
                        {{Status::done, "1 locale · clean"},
                         {Status::todo, "not pulled"},
                         {Status::done, "attached"},
                         {Status::done, "sent to Apple"},
                         {Status::blocked, "export compliance"},
                         {Status::todo, "after review"}}},
               StepCase{"pendingDeveloperRelease",
                        setState("PENDING_DEVELOPER_RELEASE"),
                        {{Status::done, "1 locale · clean"},
                         {Status::todo, "not pulled"},
                         {Status::done, "attached"},
                         {Status::done, "sent to Apple"},
                         {Status::done, "approved"},
                         {Status::now, "release manually"}}},
               StepCase{"pendingAppleRelease",
                        setState("PENDING_APPLE_RELEASE"),
                        {{Status::done, "1 locale · clean"},
                         {Status::todo, "not pulled"},
                         {Status::done, "attached"},
                         {Status::done, "sent to Apple"},
                         {Status::done, "approved"},
                         {Status::now, "scheduled"}}},
               StepCase{
                   "pendingContractIsNotSubmitted",
                   [](ReleaseFacts& f) {
                       // The name resembles the two pending release states above, but this state
                       // does not count as submitted. In the submitted rows the build reads
                       // "attached" although buildReady is unset, because the state itself implies
                       // a build. Here the build fact still decides, and false gives "upload a
                       // build".
                       f.context->appStoreState = "PENDING_CONTRACT";
                       f.buildReady = false;
                   },
                   {{Status::done, "1 locale · clean"},
                    {Status::todo, "not pulled"},
                    {Status::now, "upload a build"},
                    {Status::todo, "after build"},
                    {Status::todo, "after submit"},
                    {Status::todo, "after review"}}},
               StepCase{"processingForDistribution",
                        setState("PROCESSING_FOR_DISTRIBUTION"),
                        {{Status::done, "1 locale · clean"},
                         {Status::todo, "not pulled"},
                         {Status::done, "attached"},
                         {Status::done, "sent to Apple"},
                         {Status::done, "approved"},
                         {Status::now, "going live"}}},
               StepCase{"live",
                        setState("READY_FOR_SALE"),
                        {{Status::done, "1 locale · clean"},
                         {Status::todo, "not pulled"},
                         {Status::done, "attached"},
                         {Status::done, "sent to Apple"},
                         {Status::done, "approved"},
                         {Status::done, "on the App Store"}}}),
    [](const auto& info) { return info.param.name; });

// Without a selected version there is nothing to judge, so the checklist is empty. The six steps
// remain, all with the same status and text, and the hint asks for a pull.
TEST(ReleasePipeline, WithoutAContextEveryStepWaitsForAPull) {
    ReleaseFacts facts = factsIn("PREPARE_FOR_SUBMISSION");
    facts.context.reset();
    const ReleasePipeline pipeline = ReleasePipeline::make(facts);
    EXPECT_FALSE(pipeline.context);
    EXPECT_TRUE(pipeline.items.empty());
    ASSERT_EQ(pipeline.steps.size(), 6u);
    for (const auto& step : pipeline.steps) {
        EXPECT_EQ(step.status, Status::todo);
        EXPECT_EQ(step.detail, "pull first");
    }
    EXPECT_EQ(pipeline.next.action, SidebarHint::Action::pull);
    // A pipeline reflects the facts at the moment of make, so the changed facts need a new one.
    // With a pulling message set, the hint's title reports the running pull and names the app.
    facts.pullingMessage = "";
    EXPECT_EQ(ReleasePipeline::make(facts).next.title, "Pulling Acme");
}

// One row: the App Store state, the review information, or nullopt while it is not known, and the
// number of checklist items the two should give.
struct CountCase {
    std::string name;
    std::string state;
    std::optional<ReviewInfoReadiness> review;
    std::size_t items;
};

class PipelineItemCount : public ::testing::TestWithParam<CountCase> {};

// Ten items are there in every row. Known review information adds the notes item before a
// submission, giving 11, and a required sign-in adds one more, giving 12. After a submission both
// are left out: the "submitted" row has a required and empty demo account and still counts 10.
TEST_P(PipelineItemCount, TheReviewerItemsComeOnlyBeforeASubmission) {
    ReleaseFacts facts = factsIn(GetParam().state);
    facts.reviewInfo = GetParam().review;
    const ReleasePipeline pipeline = ReleasePipeline::make(facts);
    EXPECT_EQ(pipeline.items.size(), GetParam().items);
    // Grouped by step, in step order.
    for (std::size_t i = 1; i < pipeline.items.size(); ++i)
        EXPECT_LE(pipeline.items[i - 1].step, pipeline.items[i].step);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PipelineItemCount,
    ::testing::Values(CountCase{"noReviewInfo", "PREPARE_FOR_SUBMISSION", std::nullopt, 10},
                      CountCase{"submitted", "WAITING_FOR_REVIEW", reviewInfo({}, true, true), 10},
                      CountCase{"notesOnly", "PREPARE_FOR_SUBMISSION", reviewInfo({}), 11},
                      CountCase{"demoRequired", "PREPARE_FOR_SUBMISSION", reviewInfo({}, true), 12}),
    [](const auto& info) { return info.param.name; });

// One row checks one item: the title selects it, and the detail and mark are what it must show.
// The rest of the checklist is not looked at, so several rows can share the same setUp and pick
// different titles.
struct ItemCase {
    std::string name;
    std::function<void(ReleaseFacts&)> setUp;
    std::string title;
    std::string detail;
    Mark mark;
};

class PipelineItems : public ::testing::TestWithParam<ItemCase> {};

TEST_P(PipelineItems, EachItemReadsItsFinding) {
    const auto& row = GetParam();
    ReleaseFacts facts = factsIn("PREPARE_FOR_SUBMISSION");
    row.setUp(facts);
    const ReleasePipeline pipeline = ReleasePipeline::make(facts);
    const auto* item = itemTitled(pipeline, row.title);
    // Fatal, because the next lines dereference the item. Rows about the sign-in or the notes must
    // supply review information in setUp, or their item is not in the list.
    ASSERT_NE(item, nullptr) << row.title;
    EXPECT_EQ(item->detail, row.detail);
    EXPECT_EQ(item->mark, row.mark);
}

// For rows that check what the starting facts give by themselves.
const auto nothing = [](ReleaseFacts&) {};
// Edits exist although no locale has been pulled. The edits item still reports "2 changes waiting
// for Push", but its mark is unknown; the oneEdit row, with a locale on disk, gets now. The limits
// item is unknown as well, where a clean pulled locale would have something to measure.
const auto notPulled = [](ReleaseFacts& f) {
    f.localeCount = 0;
    f.pendingCount = 2;
};

// Texts and marks are checked together because one text can serve two marks. The buildReady and
// buildUnknown rows both read "Apple has finished processing it", and the mark alone tells a
// confirmed build (ok) from one not yet looked up (unknown).
INSTANTIATE_TEST_SUITE_P(
    Cases, PipelineItems,
    ::testing::Values(
        ItemCase{"notPulledFirst", notPulled, "All locales pulled", "Click Pull to fetch App Store Connect",
                 Mark::todo},
        ItemCase{"notPulledLimits", notPulled, "Nothing over a character limit",
                 "Name 30 · Subtitle 30 · Promo 170 · Keywords 100", Mark::unknown},
        ItemCase{"notPulledEdits", notPulled, "Local edits pushed", "2 changes waiting for Push",
                 Mark::unknown},
        ItemCase{"oneLocale", nothing, "All locales pulled", "1 locales on disk", Mark::ok},
        ItemCase{"oneOverLimit", [](ReleaseFacts& f) { f.overLimitCount = 1; },
                 "Nothing over a character limit", "1 field to trim before Push", Mark::blocked},
        ItemCase{"oneEdit", [](ReleaseFacts& f) { f.pendingCount = 1; }, "Local edits pushed",
                 "1 change waiting for Push", Mark::now},
        ItemCase{"clean", nothing, "Local edits pushed", "Local matches App Store Connect", Mark::ok},
        ItemCase{"noCatalog", nothing, "Screenshots on App Store Connect", "Open Screenshots → Pull to check",
                 Mark::unknown},
        ItemCase{"emptyCatalog",
                 [](ReleaseFacts& f) {
                     // A catalog that was fetched and found empty asks for action now. In the
                     // noCatalog row above nothing was fetched, so the mark is unknown and the
                     // text asks for a pull to find out.
                     f.catalog = ReleaseFacts::CatalogCounts{0, 0};
                 },
                 "Screenshots on App Store Connect", "Pull or design a set, then Push", Mark::now},
        ItemCase{"catalog",
                 [](ReleaseFacts& f) {
                     f.catalog = ReleaseFacts::CatalogCounts{1, 1};
                 },
                 "Screenshots on App Store Connect", "1 locale sets across 1 display sizes", Mark::ok},
        ItemCase{"noBuild", [](ReleaseFacts& f) { f.buildReady = false; }, "A processed build is attached",
                 "Click Release to archive, export and upload", Mark::now},
        ItemCase{"buildReady", [](ReleaseFacts& f) { f.buildReady = true; }, "A processed build is attached",
                 "Apple has finished processing it", Mark::ok},
        ItemCase{"buildUnknown", nothing, "A processed build is attached", "Apple has finished processing it",
                 Mark::unknown},
        ItemCase{"submittedBuild", setState("IN_REVIEW"), "A processed build is attached",
                 "Apple has finished processing it", Mark::ok},
        ItemCase{"complianceSubmitted", setState("WAITING_FOR_REVIEW"), "Export compliance answered",
                 "Declared — Apple accepted the submission", Mark::ok},
        ItemCase{"complianceUnknown", nothing, "Export compliance answered",
                 "Checked once a processed build exists", Mark::unknown},
        ItemCase{"complianceAnswered", [](ReleaseFacts& f) { f.complianceAnswered = true; },
                 "Export compliance answered", "Declared on the processed build", Mark::ok},
        ItemCase{"complianceMissing", [](ReleaseFacts& f) { f.complianceAnswered = false; },
                 "Export compliance answered",
                 "Missing — answer the encryption question on the build in App Store Connect, or set "
                 "ITSAppUsesNonExemptEncryption in Info.plist",
                 Mark::blocked},
        ItemCase{"contactSubmitted", setState("WAITING_FOR_REVIEW"), "Review contact filled in",
                 "Apple has it", Mark::ok},
        ItemCase{"contactUnknown", nothing, "Review contact filled in", "Checking App Store Connect…",
                 Mark::unknown},
        ItemCase{"contactComplete", [](ReleaseFacts& f) { f.reviewInfo = reviewInfo({}); },
                 "Review contact filled in", "Name, phone and email are on the version", Mark::ok},
        ItemCase{"contactMissing",
                 [](ReleaseFacts& f) {
                     // The missing names are joined with a comma in the order given, so "phone"
                     // and "email" become "Missing phone, email", followed by the place to fill
                     // them in. An empty list gives the ok text of the contactComplete row.
                     f.reviewInfo = reviewInfo({"phone", "email"});
                 },
                 "Review contact filled in",
                 "Missing phone, email — App Store Connect → version → App Review Information",
                 Mark::blocked},
        ItemCase{"demoMissing", [](ReleaseFacts& f) { f.reviewInfo = reviewInfo({}, true, true, false); },
                 "Sign-in details for the reviewer",
                 "Sign-in is marked required but the demo account is empty — the most common avoidable "
                 "rejection",
                 Mark::blocked},
        ItemCase{"demoProvided", [](ReleaseFacts& f) { f.reviewInfo = reviewInfo({}, true); },
                 "Sign-in details for the reviewer", "Demo account provided", Mark::ok},
        ItemCase{"notesProvided", [](ReleaseFacts& f) { f.reviewInfo = reviewInfo({}); },
                 "Notes for the reviewer", "Provided", Mark::ok},
        ItemCase{"notesMissing", [](ReleaseFacts& f) { f.reviewInfo = reviewInfo({}, true, true, false); },
                 "Notes for the reviewer",
                 "Optional — worth a line if anything needs explaining (hardware, paid features, region)",
                 Mark::unknown},
        ItemCase{"submitted", setState("WAITING_FOR_REVIEW"), "Submitted for review",
                 "Submission is with Apple", Mark::ok},
        ItemCase{"rejected", setState("REJECTED"), "Submitted for review",
                 "Fix what Apple flagged, then submit again", Mark::blocked},
        ItemCase{"removedFromReview",
                 [](ReleaseFacts& f) {
                     f.context->appStoreState = "DEVELOPER_REJECTED";
                     f.buildReady = true;
                 },
                 "Submitted for review",
                 "Removed from review — open Metadata → Submit again when Metadata and Build are green",
                 Mark::now},
        ItemCase{"readyToSubmit", [](ReleaseFacts& f) { f.buildReady = true; }, "Submitted for review",
                 "Open Metadata → Submit when Metadata and Build are green", Mark::now},
        ItemCase{"notReadyToSubmit", nothing, "Submitted for review",
                 "Open Metadata → Submit when Metadata and Build are green", Mark::todo},
        ItemCase{"review", setState("IN_REVIEW"), "Apple review", "in review now", Mark::now},
        ItemCase{"released", setState("PENDING_DEVELOPER_RELEASE"), "Released",
                 "Apple approved it — press Release on App Store Connect", Mark::now},
        ItemCase{"live", setState("READY_FOR_SALE"), "Released", "on the App Store", Mark::ok}),
    [](const auto& info) { return info.param.name; });

// The stepper and the hint under it read the same facts: "Metadata looks ready" never stands under a
// metadata step that is not done.
TEST(ReleasePipeline, TheNextStepMovesOnToTheBuildOnlyOnceTheMetadataStepIsDone) {
    // Three of the cases hold the metadata step back and the last does not, so both outcomes are
    // covered. In the first, missingCount is raised while the flags for the source locale's name
    // and description stay untouched; a hint that looked at those flags alone would move on too
    // early.
    const std::vector<std::pair<std::string, std::function<void(ReleaseFacts&)>>> cases = {
        {"two empty fields in other locales", [](ReleaseFacts& f) { f.missingCount = 2; }},
        {"a field over its limit", [](ReleaseFacts& f) { f.overLimitCount = 1; }},
        {"the only edit over its limit",
         [](ReleaseFacts& f) {
             // The three counts describe one and the same edit: it is pending, over its limit, and
             // so counted as both. Taking 1 from 1 leaves no edit fit to push, yet the metadata is
             // not finished, and the hint must not move on to the build.
             f.pendingCount = 1;
             f.overLimitPendingCount = 1;
             f.overLimitCount = 1;
         }},
        {"clean", [](ReleaseFacts&) {}}};
    for (const auto& [name, setUp] : cases) {
        SCOPED_TRACE(name);
        ReleaseFacts facts = factsIn("PREPARE_FOR_SUBMISSION");
        // Known to be absent rather than unknown, so uploading a build is the next thing to do as
        // soon as the metadata allows it.
        facts.buildReady = false;
        setUp(facts);
        const ReleasePipeline pipeline = ReleasePipeline::make(facts);
        // Index 0 is the metadata step. Comparing the hint with this one boolean tests both
        // directions: it must offer the release when the step is done, and must not when it is
        // not.
        const bool metadataDone = pipeline.steps[0].status == Status::done;
        EXPECT_EQ(pipeline.next.action == SidebarHint::Action::release, metadataDone) << pipeline.next.title;
        EXPECT_EQ(pipeline.next.body.find("looks ready") != std::string::npos, metadataDone);
    }
}

TEST(ReleasePipeline, ItemsOfOneStepKeepTheirOrderAndIds) {
    ReleaseFacts facts = factsIn("PREPARE_FOR_SUBMISSION");
    facts.reviewInfo = reviewInfo({}, true);
    const auto items = ReleasePipeline::make(facts).itemsFor(Kind::submit);
    // Fatal, because indexes 0 and 3 are read below. The required sign-in set above is needed to
    // reach four items; the contact comes first and the submission itself last.
    ASSERT_EQ(items.size(), 4u);
    // An id is the raw value of the step, a slash and the title. It does not contain the position,
    // so it stays the same when optional items come or go, but rewording a title changes it.
    EXPECT_EQ(items[0].id(), "submit/Review contact filled in");
    EXPECT_EQ(items[3].id(), "submit/Submitted for review");
    EXPECT_TRUE(ReleasePipeline::make(facts).itemsFor(Kind::live).size() == 1);
}

TEST(ReleasePipeline, StepKindsReadFromTheirRawValuesOnly) {
    // Going to text and back for each kind also shows that no two kinds share a raw value, since
    // one of them would then come back as the other.
    for (const Kind kind : ReleasePipeline::allStepKinds)
        EXPECT_EQ(stepKindFromRawValue(rawValue(kind)), kind);
    // Matching is exact and minds the case. Raw values such as "submit" are lower case while
    // stepName gives a capitalised word, so a displayed name cannot be used to look up a kind.
    EXPECT_EQ(stepKindFromRawValue("Metadata"), std::nullopt);
    EXPECT_EQ(stepName(Kind::screenshots), "Screenshots");
}

TEST(ReleaseFacts, TheCatalogCountsLocalesWithSetsAndDistinctSizes) {
    ScreenshotsCatalog catalog;
    catalog.sets["en-US"]["APP_IPHONE_67"] = {};
    catalog.sets["en-US"]["APP_IPAD_PRO_3GEN_129"] = {};
    catalog.sets["de-DE"]["APP_IPHONE_67"] = {};
    // A locale without sets is not counted, which leaves en-US and de-DE: 2 locales. The iPhone
    // size appears in both but counts once, and with the iPad size that makes 2 sizes. The sets
    // themselves are empty, so a set counts by being present, whatever it holds.
    catalog.sets["fr-FR"] = {};
    EXPECT_EQ(ReleaseFacts::countCatalog(catalog), (ReleaseFacts::CatalogCounts{2, 2}));
}

TEST(ReleaseFacts, TheSnapshotCountsOverLimitAndMissingCellsOfEveryLocale) {
    using Cell = MetadataSnapshot::Cell;
    using CellStatus = MetadataSnapshot::CellStatus;
    // Sets nothing but the status, which is enough for the counts below.
    const auto cell = [](CellStatus status) {
        Cell c;
        c.status = status;
        return c;
    };
    // Over the limit are the en-US keywords and the de-DE subtitle, so 2. Missing are the en-US
    // description and the de-DE name, also 2; the de-DE description is not pulled and is left out.
    // A field absent from a locale's map, such as the en-US subtitle, adds to neither count.
    const MetadataSnapshot snapshot({"en-US", "de-DE"},
                                    {{"en-US",
                                      {{FieldType::name, cell(CellStatus::ok)},
                                       {FieldType::description, cell(CellStatus::empty)},
                                       {FieldType::keywords, cell(CellStatus::overLimit)}}},
                                     {"de-DE",
                                      {{FieldType::name, cell(CellStatus::empty)},
                                       {FieldType::subtitle, cell(CellStatus::overLimit)},
                                       {FieldType::description, cell(CellStatus::notPulled)}}}});
    // Starts from plain facts instead of factsIn, so that the locale count can come from
    // countSnapshot alone.
    ReleaseFacts facts;
    facts.countSnapshot(snapshot);
    EXPECT_EQ(facts.localeCount, 2);
    EXPECT_EQ(facts.overLimitCount, 2);
    EXPECT_EQ(facts.missingCount, 2);
    // These two flags look at one locale only. The results match en-US, whose name is ok and whose
    // description is empty.
    EXPECT_FALSE(facts.sourceNameEmpty);
    EXPECT_TRUE(facts.sourceDescriptionEmpty);
    facts.sourceLocale = "de-DE";
    // Counting again must set the flags afresh for the new source locale: the name goes from false
    // to true, and the description from true back to false.
    facts.countSnapshot(snapshot);
    EXPECT_TRUE(facts.sourceNameEmpty);
    EXPECT_FALSE(facts.sourceDescriptionEmpty);  // not pulled is not missing
}

}  // namespace
}  // namespace vantrel::app
