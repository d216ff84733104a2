/*
 * Checks the build and TestFlight records: how they decode, the labels made from them and the JSON
 * sent back to change a build. The decoding tests follow full, empty and wrongly typed objects.
 * The rest go from a raw processing state to its enum value, from there to a label, and then to
 * the summary line that joins version, build number and state. The last test covers the patch
 * body.
 */
#include "Core/Records/BuildRecords.hpp"

#include <gtest/gtest.h>

#include "Core/Records/PatchBodies.hpp"
#include "tests/Records/Decode.hpp"

namespace vantrel {
namespace {

using testing::decode;
using testing::failingPath;

TEST(BuildRecords, FullFixturesDecodeEveryField) {
    // minOsVersion has no counterpart in the expected record, so a member the record does not know
    // is ignored and not refused.
    EXPECT_EQ(decode<BuildAttributes>(R"({"processingState": "VALID", "version": "9",
                                          "uploadedDate": "2024-03-01T10:00:00-08:00", "expired": false,
                                          "usesNonExemptEncryption": true, "minOsVersion": "17.0"})"),
              (BuildAttributes{"VALID", "9", "2024-03-01T10:00:00-08:00", false, true}));
    EXPECT_EQ(decode<PreReleaseVersionAttributes>(R"({"version": "2.4.4", "platform": "IOS"})"),
              (PreReleaseVersionAttributes{"2.4.4", "IOS"}));
    EXPECT_EQ(decode<BuildBetaDetailAttributes>(R"({"internalBuildState": "IN_BETA_TESTING",
                                                    "externalBuildState": "READY_FOR_BETA_SUBMISSION",
                                                    "autoNotifyEnabled": true})"),
              (BuildBetaDetailAttributes{"IN_BETA_TESTING", "READY_FOR_BETA_SUBMISSION", true}));
    // feedbackEnabled is likewise ignored. The link limit and the flag that enables it are
    // separate members, so a limit can be present while it is switched off.
    EXPECT_EQ(decode<BetaGroupAttributes>(
                  R"({"name": "Friends", "isInternalGroup": false, "publicLinkEnabled": true,
                                              "publicLinkLimit": 100, "publicLinkLimitEnabled": true,
                                              "createdDate": "2024-01-01T00:00:00Z", "hasAccessToAllBuilds": false,
                                              "feedbackEnabled": true})"),
              (BetaGroupAttributes{"Friends", false, true, 100, true, "2024-01-01T00:00:00Z", false}));
    EXPECT_EQ(decode<BetaBuildLocalizationAttributes>(R"({"locale": "en-US", "whatsNew": "Try it"})"),
              (BetaBuildLocalizationAttributes{"en-US", "Try it"}));
    EXPECT_EQ(decode<BetaAppReviewSubmissionAttributes>(R"({"betaReviewState": "WAITING_FOR_REVIEW"})"),
              BetaAppReviewSubmissionAttributes{"WAITING_FOR_REVIEW"});
}

// No member is required here, not even the locale of a beta build localization, unlike the
// localizations of apps and versions.
TEST(BuildRecords, EmptyAttributesGiveEveryMemberAbsent) {
    EXPECT_EQ(decode<BuildAttributes>("{}"), BuildAttributes{});
    EXPECT_EQ(decode<PreReleaseVersionAttributes>("{}"), PreReleaseVersionAttributes{});
    EXPECT_EQ(decode<BuildBetaDetailAttributes>("{}"), BuildBetaDetailAttributes{});
    EXPECT_EQ(decode<BetaGroupAttributes>("{}"), BetaGroupAttributes{});
    EXPECT_EQ(decode<BetaBuildLocalizationAttributes>("{}"), BetaBuildLocalizationAttributes{});
    EXPECT_EQ(decode<BetaAppReviewSubmissionAttributes>("{}"), BetaAppReviewSubmissionAttributes{});
    // Empty text counts as present, so this record differs from the default one.
    EXPECT_NE(decode<BetaBuildLocalizationAttributes>(R"({"whatsNew": ""})"),
              BetaBuildLocalizationAttributes{});
}

// Text is not read as a number or boolean, nor 9 as text, nor 1 as true.
TEST(BuildRecords, WrongTypesFail) {
    EXPECT_EQ(failingPath<BetaGroupAttributes>(R"({"publicLinkLimit": "100"})"), "$.publicLinkLimit");
    EXPECT_EQ(failingPath<BuildAttributes>(R"({"expired": "false"})"), "$.expired");
    EXPECT_EQ(failingPath<BuildAttributes>(R"({"version": 9})"), "$.version");
    EXPECT_EQ(failingPath<BuildBetaDetailAttributes>(R"({"autoNotifyEnabled": 1})"), "$.autoNotifyEnabled");
    // No path means decoding succeeded: null is allowed here and leaves the state absent.
    EXPECT_EQ(failingPath<BetaAppReviewSubmissionAttributes>(R"({"betaReviewState": null})"), std::nullopt);
}

struct ProcessingCase {
    std::optional<std::string> processingState;
    // Absent when the raw text names no known state.
    std::optional<BuildProcessingState> state;
};

class ProcessingStateTest : public ::testing::TestWithParam<ProcessingCase> {};

// Only the first member is given, so this relies on processingState staying first in
// BuildAttributes.
TEST_P(ProcessingStateTest, ReadsOnlyTheFourRawValues) {
    EXPECT_EQ(BuildAttributes{GetParam().processingState}.state(), GetParam().state);
}

// Matching is exact: "processing" in lower case, empty text and an absent value all give no state,
// without an error.
INSTANTIATE_TEST_SUITE_P(Cases, ProcessingStateTest,
                         ::testing::Values(ProcessingCase{"PROCESSING", BuildProcessingState::processing},
                                           ProcessingCase{"FAILED", BuildProcessingState::failed},
                                           ProcessingCase{"INVALID", BuildProcessingState::invalid},
                                           ProcessingCase{"VALID", BuildProcessingState::valid},
                                           ProcessingCase{"processing", std::nullopt},
                                           ProcessingCase{"", std::nullopt},
                                           ProcessingCase{std::nullopt, std::nullopt}));

// Each row is checked from enum to raw text and back. Only processing is not terminal; failed and
// invalid end the wait just as valid does.
TEST(BuildProcessingState, LabelsAndTerminalStates) {
    struct Row {
        BuildProcessingState state;
        const char* raw;
        const char* label;
        bool terminal;
    };
    // The label of valid is "Ready", so labels cannot be derived from the raw values.
    for (const auto& row : {Row{BuildProcessingState::processing, "PROCESSING", "Processing", false},
                            Row{BuildProcessingState::failed, "FAILED", "Failed", true},
                            Row{BuildProcessingState::invalid, "INVALID", "Invalid", true},
                            Row{BuildProcessingState::valid, "VALID", "Ready", true}}) {
        EXPECT_EQ(rawValue(row.state), row.raw);
        EXPECT_EQ(buildProcessingStateFromRawValue(row.raw), row.state);
        EXPECT_EQ(humanLabel(row.state), row.label);
        EXPECT_EQ(isTerminal(row.state), row.terminal);
    }
}

struct LabelCase {
    const char* state;
    const char* label;
};

class BetaReviewLabelTest : public ::testing::TestWithParam<LabelCase> {};

// Known states have fixed wording, while any other text is turned into title case.
TEST_P(BetaReviewLabelTest, DisplayName) {
    EXPECT_EQ(BetaReviewState::displayName(GetParam().state), GetParam().label);
}

// "in_review" is not the known "IN_REVIEW", so it becomes "In Review" and not "In Beta review". In
// the fallback each underscore becomes a space, so "__" gives two spaces. A tab is kept and starts
// a new word, and later letters are lowered: "a\tbC" gives "A\tBc".
INSTANTIATE_TEST_SUITE_P(
    Cases, BetaReviewLabelTest,
    ::testing::Values(LabelCase{"WAITING_FOR_REVIEW", "Waiting for Beta review"},
                      LabelCase{"IN_REVIEW", "In Beta review"}, LabelCase{"APPROVED", "Approved"},
                      LabelCase{"REJECTED", "Rejected"}, LabelCase{"in_review", "In Review"},
                      LabelCase{"PENDING_DEVELOPER_RELEASE", "Pending Developer Release"},
                      LabelCase{"a\tbC", "A\tBc"}, LabelCase{"__", "  "}, LabelCase{"", ""}));

// These four texts are the ones that get fixed wording in the label test above; a change here
// would send them to the title-case fallback.
TEST(BetaReviewState, Constants) {
    EXPECT_EQ(BetaReviewState::waitingForReview, "WAITING_FOR_REVIEW");
    EXPECT_EQ(BetaReviewState::inReview, "IN_REVIEW");
    EXPECT_EQ(BetaReviewState::approved, "APPROVED");
    EXPECT_EQ(BetaReviewState::rejected, "REJECTED");
}

struct SummaryCase {
    std::optional<std::string> version;
    std::optional<std::string> processingState;
    // Kept apart from the build's own version, and may be absent or empty.
    std::optional<std::string> marketingVersion;
    const char* label;
};

class BuildSummaryLabelTest : public ::testing::TestWithParam<SummaryCase> {};

TEST_P(BuildSummaryLabelTest, DisplayLabel) {
    const auto& row = GetParam();
    // The nested braces fill the build first and the marketing version last. Inside the attributes
    // the processing state comes before the version, the reverse of the order in SummaryCase.
    const ASCBuildSummary summary{{"b", "builds", {row.processingState, row.version}}, row.marketingVersion};
    EXPECT_EQ(summary.displayLabel(), row.label);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BuildSummaryLabelTest,
    ::testing::Values(SummaryCase{"9", "VALID", "2.4.4", "v2.4.4 (9) \u00B7 Ready"},
                      SummaryCase{"9", "VALID", std::nullopt, "v9 \u00B7 Ready"},
                      SummaryCase{"9", "VALID", "", "v9 \u00B7 Ready"},
                      SummaryCase{std::nullopt, std::nullopt, std::nullopt, "v? \u00B7 Unknown"},
                      SummaryCase{"3", "STUCK", std::nullopt, "v3 \u00B7 Unknown"},
                      SummaryCase{std::nullopt, "PROCESSING", "1.0", "v1.0 (?) \u00B7 Processing"},
                      SummaryCase{"4", "FAILED", "1.0", "v1.0 (4) \u00B7 Failed"}));

// False must be written out and not left off as a default, since a patch without the member would
// carry no answer at all.
TEST(BuildPatchAttributes, FlagIsAlwaysWritten) {
    EXPECT_EQ(toJSON(BuildPatchAttributes{false}), parseJSON(R"({"usesNonExemptEncryption": false})"));
    // The envelope takes the type before the id, and toJSON wraps both with the attributes under
    // "data".
    EXPECT_EQ(
        toJSON(ASCPatchEnvelope<BuildPatchAttributes>{{"builds", "b", {true}}}),
        parseJSON(
            R"({"data": {"type": "builds", "id": "b", "attributes": {"usesNonExemptEncryption": true}}})"));
}

}  // namespace
}  // namespace vantrel
