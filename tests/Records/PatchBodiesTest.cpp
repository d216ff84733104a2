/*
 * Pins the JSON that the PATCH request bodies encode to. Each table row encodes a value with
 * toJSON, either a whole envelope with its type and id or a bare attributes struct, and stores the
 * result beside the expected text. The one parameterized test parses that text and compares the
 * two as JSON values. The rows also fix how optional fields behave: an unset field leaves no key,
 * an empty string is sent as an empty string, and an envelope with nothing set still carries an
 * empty object.
 */
#include "Core/Records/PatchBodies.hpp"

#include <gtest/gtest.h>

namespace vantrel {
namespace {

// encoded is filled while googletest builds the parameter list, so toJSON has already run before
// the test body starts. An exception thrown there would not show up as the failure of a single
// row.
struct BodyCase {
    const char* name;
    JSON encoded;
    const char* expected;
};

class PatchBodyTest : public ::testing::TestWithParam<BodyCase> {};

// Parsing the expected text makes spaces and line breaks in the raw literals irrelevant. Equality
// covers the whole value, so an extra key fails just as a missing one does.
TEST_P(PatchBodyTest, EncodesExactly) {
    EXPECT_EQ(GetParam().encoded, parseJSON(GetParam().expected));
}

// Builds the relationship value for one category id. It encodes with a data wrapper:
// category("GAMES") becomes {"data": {"type": "appCategories", "id": "GAMES"}}.
ASCRelationshipBox category(std::string id) {
    return {{"appCategories", std::move(id)}};
}

// Several rows fill structs by position, so they depend on member order: in
// VersionLocalizationAllTexts the W must land in whatsNew and the S in supportUrl. Swapping two
// string members would still compile and appear here as a changed body. The lambda at the end
// turns name into part of the test name, so names must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Senders, PatchBodyTest,
    ::testing::Values(
        BodyCase{"VersionLocalizationKeywordsOnly",
                 toJSON(ASCPatchEnvelope<VersionLocalizationPatchAttributes>{
                     {"appStoreVersionLocalizations", "loc1", {.keywords = "pond,fish"}}}),
                 R"({"data": {"type": "appStoreVersionLocalizations", "id": "loc1",
                              "attributes": {"keywords": "pond,fish"}}})"},
        BodyCase{"VersionLocalizationAllTexts",
                 toJSON(VersionLocalizationPatchAttributes{"D", "K", "P", "W", "S", "M"}),
                 R"({"description": "D", "keywords": "K", "promotionalText": "P", "whatsNew": "W",
                     "supportUrl": "S", "marketingUrl": "M"})"},
        BodyCase{"EmptyTextBlanksAField", toJSON(VersionLocalizationPatchAttributes{.promotionalText = ""}),
                 R"({"promotionalText": ""})"},
        BodyCase{
            "AppInfoLocalization",
            toJSON(ASCPatchEnvelope<AppInfoLocalizationPatchAttributes>{
                {"appInfoLocalizations", "il", {.name = "Pond", .subtitle = ""}}}),
            R"({"data": {"type": "appInfoLocalizations", "id": "il", "attributes": {"name": "Pond", "subtitle": ""}}})"},
        BodyCase{"AppInfoLocalizationPrivacy",
                 toJSON(ASCPatchEnvelope<AppInfoLocalizationPrivacyPatchAttributes>{
                     {"appInfoLocalizations", "il", {"https://e/p", std::nullopt, "Text"}}}),
                 R"({"data": {"type": "appInfoLocalizations", "id": "il",
                              "attributes": {"privacyPolicyUrl": "https://e/p", "privacyPolicyText": "Text"}}})"},
        BodyCase{"PrivacyAllThree", toJSON(AppInfoLocalizationPrivacyPatchAttributes{"U", "C", "T"}),
                 R"({"privacyPolicyUrl": "U", "privacyChoicesUrl": "C", "privacyPolicyText": "T"})"},
        BodyCase{"BetaBuildLocalizationWithoutNotes",
                 toJSON(ASCPatchEnvelope<BetaBuildLocalizationPatchAttributes>{
                     {"betaBuildLocalizations", "bl", {}}}),
                 R"({"data": {"type": "betaBuildLocalizations", "id": "bl", "attributes": {}}})"},
        BodyCase{"BetaBuildLocalizationNotes", toJSON(BetaBuildLocalizationPatchAttributes{"New"}),
                 R"({"whatsNew": "New"})"},
        BodyCase{
            "ReleaseType",
            toJSON(ASCPatchEnvelope<AppStoreVersionPatchAttributes>{
                {"appStoreVersions", "v", {"AFTER_APPROVAL"}}}),
            R"({"data": {"type": "appStoreVersions", "id": "v", "attributes": {"releaseType": "AFTER_APPROVAL"}}})"},
        BodyCase{
            "ScreenshotCommit",
            toJSON(ASCPatchEnvelope<AppScreenshotPatchAttributes>{{"appScreenshots", "s", {true, "md5"}}}),
            R"({"data": {"type": "appScreenshots", "id": "s",
                              "attributes": {"uploaded": true, "sourceFileChecksum": "md5"}}})"},
        BodyCase{"PhasedRelease",
                 toJSON(ASCPatchEnvelope<PhasedReleasePatchAttributes>{
                     {"appStoreVersionPhasedReleases", "p", {"ACTIVE"}}}),
                 R"({"data": {"type": "appStoreVersionPhasedReleases", "id": "p",
                              "attributes": {"phasedReleaseState": "ACTIVE"}}})"},
        BodyCase{
            "SubmitReviewSubmission",
            toJSON(ASCPatchEnvelope<ReviewSubmissionPatchAttributes>{{"reviewSubmissions", "r", {true}}}),
            R"({"data": {"type": "reviewSubmissions", "id": "r", "attributes": {"submitted": true}}})"},
        BodyCase{
            "BothCategories",
            toJSON(AppInfoCategoryPatchEnvelope{{"appInfos", "i", {category("GAMES"), category("PUZZLE")}}}),
            R"({"data": {"type": "appInfos", "id": "i", "relationships": {
                        "primaryCategory": {"data": {"type": "appCategories", "id": "GAMES"}},
                        "secondaryCategory": {"data": {"type": "appCategories", "id": "PUZZLE"}}}}})"},
        BodyCase{
            "PrimaryCategoryOnly",
            toJSON(AppInfoCategoryPatchEnvelope{{"appInfos", "i", {.primaryCategory = category("GAMES")}}}),
            R"({"data": {"type": "appInfos", "id": "i", "relationships": {
                        "primaryCategory": {"data": {"type": "appCategories", "id": "GAMES"}}}}})"},
        BodyCase{"NoCategory", toJSON(AppInfoCategoryPatchEnvelope{{"appInfos", "i", {}}}),
                 R"({"data": {"type": "appInfos", "id": "i", "relationships": {}}})"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vantrel
