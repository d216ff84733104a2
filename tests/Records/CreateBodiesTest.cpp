/*
 * Pins down the exact JSON that the request bodies encode to. Each table entry pairs a value that
 * toJSON has already encoded with the text it must equal, and one parameterised test parses that
 * text and compares the two. The encoding runs while the table is built, before a test body
 * starts, so the test body itself sees finished JSON. Some entries encode a whole envelope, others
 * just an attributes or relationships record, to show what happens to optional fields. The last
 * test looks at number and boolean types, which the comparison alone does not settle.
 */
#include "Core/Records/CreateBodies.hpp"

#include <gtest/gtest.h>

namespace vantrel {
namespace {

// The outer braces fill the box and the inner ones the type and id it wraps, which is why the
// encoded form has a "data" level. For example box("apps", "a") encodes as {"data": {"type":
// "apps", "id": "a"}}. Both strings are taken by value and moved on, so literals and temporaries
// can be passed alike.
ASCRelationshipBox box(std::string type, std::string id) {
    return {{std::move(type), std::move(id)}};
}

// A body as the senders build it, with its encoding written out whole: comparing parsed JSON checks the
// exact key set at every level, that nothing is null and that "" stays.
struct BodyCase {
    // Becomes the last part of the test's name, so it must be unique within the table and consist
    // of letters, digits and underscores; GoogleTest refuses other names when it registers the
    // tests.
    const char* name;
    // Stored as finished JSON and not as the record, because the table mixes many record types and
    // a single struct has to hold them all. A change in a record's toJSON therefore shows up here
    // without any change to the test body.
    JSON encoded;
    // Parsed by the test before comparing, so line breaks and indentation inside the raw literal
    // have no effect and long bodies can be wrapped freely. The struct keeps a bare pointer, so
    // the text must outlive the test run, as a string literal does.
    const char* expected;
};

// Carries no state of its own; it exists to give TEST_P its parameter type, and each case gets a
// fresh instance whose GetParam() returns that case's entry.
class CreateBodyTest : public ::testing::TestWithParam<BodyCase> {};

TEST_P(CreateBodyTest, EncodesExactly) {
    // Compares two parsed values, not two strings. An attribute that should have been left out but
    // was written as null makes the sides differ, and so does a relationship nested one level too
    // deep, because the comparison descends through the objects and arrays.
    EXPECT_EQ(GetParam().encoded, parseJSON(GetParam().expected));
}

// Unset optional fields vanish: a localization with just "en-US" gives {"locale": "en-US"}.
// Containers stay: no relationship gives "relationships": {}, and no build gives "data": []. An
// empty phased release creation gives {}, yet the empty patch still writes its state as "".
// Positional braces follow the field order of the record, so the all-texts cases give each field a
// different letter and the seven relationships the ids 1 to 7; a swapped pair of fields then shows
// up as a mismatch. The lambda at the end turns each entry's name into the test name.
INSTANTIATE_TEST_SUITE_P(
    Senders, CreateBodyTest,
    ::testing::Values(
        BodyCase{"VersionLocalization",
                 toJSON(ASCCreateEnvelope<VersionLocalizationCreateAttributes>{
                     {"appStoreVersionLocalizations",
                      {.locale = "en-US", .keywords = "", .whatsNew = "Fixes"},
                      {.appStoreVersion = box("appStoreVersions", "v1")}}}),
                 R"({"data": {"type": "appStoreVersionLocalizations",
                              "attributes": {"locale": "en-US", "keywords": "", "whatsNew": "Fixes"},
                              "relationships": {"appStoreVersion": {"data": {"type": "appStoreVersions", "id": "v1"}}}}})"},
        BodyCase{"VersionLocalizationAllTexts",
                 toJSON(VersionLocalizationCreateAttributes{"en-US", "D", "K", "P", "W", "S", "M"}),
                 R"({"locale": "en-US", "description": "D", "keywords": "K", "promotionalText": "P",
                     "whatsNew": "W", "supportUrl": "S", "marketingUrl": "M"})"},
        BodyCase{"VersionLocalizationLocaleOnly", toJSON(VersionLocalizationCreateAttributes{"en-US"}),
                 R"({"locale": "en-US"})"},
        BodyCase{
            "ScreenshotSet",
            toJSON(ASCCreateEnvelope<AppScreenshotSetCreateAttributes>{
                {"appScreenshotSets",
                 {"APP_IPHONE_67"},
                 {.appStoreVersionLocalization = box("appStoreVersionLocalizations", "loc")}}}),
            R"({"data": {"type": "appScreenshotSets", "attributes": {"screenshotDisplayType": "APP_IPHONE_67"},
                              "relationships": {"appStoreVersionLocalization":
                                  {"data": {"type": "appStoreVersionLocalizations", "id": "loc"}}}}})"},
        BodyCase{
            "ScreenshotReservation",
            toJSON(ASCCreateEnvelope<AppScreenshotCreateAttributes>{
                {"appScreenshots", {0, "shot.png"}, {.appScreenshotSet = box("appScreenshotSets", "set")}}}),
            R"({"data": {"type": "appScreenshots", "attributes": {"fileSize": 0, "fileName": "shot.png"},
                              "relationships": {"appScreenshotSet": {"data": {"type": "appScreenshotSets", "id": "set"}}}}})"},
        BodyCase{"ReviewSubmission",
                 toJSON(ASCCreateEnvelope<ReviewSubmissionCreateAttributes>{
                     {"reviewSubmissions", {"IOS"}, {.app = box("apps", "a")}}}),
                 R"({"data": {"type": "reviewSubmissions", "attributes": {"platform": "IOS"},
                              "relationships": {"app": {"data": {"type": "apps", "id": "a"}}}}})"},
        BodyCase{
            "AppStoreVersion",
            toJSON(ASCCreateEnvelope<AppStoreVersionCreateAttributes>{
                {"appStoreVersions", {"MAC_OS", "2.5"}, {.app = box("apps", "a")}}}),
            R"({"data": {"type": "appStoreVersions", "attributes": {"platform": "MAC_OS", "versionString": "2.5"},
                              "relationships": {"app": {"data": {"type": "apps", "id": "a"}}}}})"},
        BodyCase{"AppStoreVersionWithReleaseType",
                 toJSON(AppStoreVersionCreateAttributes{"IOS", "1.0", "MANUAL"}),
                 R"({"platform": "IOS", "versionString": "1.0", "releaseType": "MANUAL"})"},
        BodyCase{"CustomerReviewResponse",
                 toJSON(ASCCreateEnvelope<CustomerReviewResponseCreateAttributes>{
                     {"customerReviewResponses", {"Thanks!"}, {.review = box("customerReviews", "r")}}}),
                 R"({"data": {"type": "customerReviewResponses", "attributes": {"responseBody": "Thanks!"},
                              "relationships": {"review": {"data": {"type": "customerReviews", "id": "r"}}}}})"},
        BodyCase{
            "PhasedRelease",
            toJSON(ASCCreateEnvelope<PhasedReleaseCreateAttributes>{
                {"appStoreVersionPhasedReleases",
                 {"INACTIVE"},
                 {.appStoreVersion = box("appStoreVersions", "v")}}}),
            R"({"data": {"type": "appStoreVersionPhasedReleases", "attributes": {"phasedReleaseState": "INACTIVE"},
                              "relationships": {"appStoreVersion": {"data": {"type": "appStoreVersions", "id": "v"}}}}})"},
        BodyCase{"PhasedReleaseWithoutState", toJSON(PhasedReleaseCreateAttributes{}), "{}"},
        BodyCase{"AnalyticsReportRequest",
                 toJSON(ASCCreateEnvelope<AnalyticsReportRequestCreateAttributes>{
                     {"analyticsReportRequests", {"ONGOING"}, {.app = box("apps", "a")}}}),
                 R"({"data": {"type": "analyticsReportRequests", "attributes": {"accessType": "ONGOING"},
                              "relationships": {"app": {"data": {"type": "apps", "id": "a"}}}}})"},
        BodyCase{"AppInfoLocalization",
                 toJSON(ASCCreateEnvelope<AppInfoLocalizationCreateAttributes>{
                     {"appInfoLocalizations",
                      {.locale = "fr-FR", .name = "Étang", .privacyPolicyUrl = "https://e/p"},
                      {.appInfo = box("appInfos", "i")}}}),
                 R"({"data": {"type": "appInfoLocalizations",
                              "attributes": {"locale": "fr-FR", "name": "Étang", "privacyPolicyUrl": "https://e/p"},
                              "relationships": {"appInfo": {"data": {"type": "appInfos", "id": "i"}}}}})"},
        BodyCase{"AppInfoLocalizationAllTexts",
                 toJSON(AppInfoLocalizationCreateAttributes{"fr-FR", "N", "S", "U", "C", "T"}),
                 R"({"locale": "fr-FR", "name": "N", "subtitle": "S", "privacyPolicyUrl": "U",
                     "privacyChoicesUrl": "C", "privacyPolicyText": "T"})"},
        BodyCase{
            "NoRelationshipSet",
            toJSON(ASCCreateEnvelope<ReviewSubmissionCreateAttributes>{{"reviewSubmissions", {"IOS"}, {}}}),
            R"({"data": {"type": "reviewSubmissions", "attributes": {"platform": "IOS"}, "relationships": {}}})"},
        BodyCase{"AllSevenRelationships",
                 toJSON(ASCCreateRelationships{box("appStoreVersions", "1"), box("appInfos", "2"),
                                               box("appStoreVersionLocalizations", "3"),
                                               box("appScreenshotSets", "4"), box("apps", "5"),
                                               box("reviewSubmissions", "6"), box("customerReviews", "7")}),
                 R"({"appStoreVersion": {"data": {"type": "appStoreVersions", "id": "1"}},
                     "appInfo": {"data": {"type": "appInfos", "id": "2"}},
                     "appStoreVersionLocalization": {"data": {"type": "appStoreVersionLocalizations", "id": "3"}},
                     "appScreenshotSet": {"data": {"type": "appScreenshotSets", "id": "4"}},
                     "app": {"data": {"type": "apps", "id": "5"}},
                     "reviewSubmission": {"data": {"type": "reviewSubmissions", "id": "6"}},
                     "review": {"data": {"type": "customerReviews", "id": "7"}}})"},
        BodyCase{
            "ReviewSubmissionItem",
            toJSON(ASCRelationshipOnlyCreateEnvelope{{"reviewSubmissionItems",
                                                      {.appStoreVersion = box("appStoreVersions", "v"),
                                                       .reviewSubmission = box("reviewSubmissions", "s")}}}),
            R"({"data": {"type": "reviewSubmissionItems", "relationships": {
                        "appStoreVersion": {"data": {"type": "appStoreVersions", "id": "v"}},
                        "reviewSubmission": {"data": {"type": "reviewSubmissions", "id": "s"}}}}})"},
        BodyCase{"ReleaseRequest",
                 toJSON(ASCRelationshipOnlyCreateEnvelope{
                     {"appStoreVersionReleaseRequests", {.appStoreVersion = box("appStoreVersions", "v")}}}),
                 R"({"data": {"type": "appStoreVersionReleaseRequests", "relationships": {
                        "appStoreVersion": {"data": {"type": "appStoreVersions", "id": "v"}}}}})"},
        BodyCase{
            "BetaBuildLocalization",
            toJSON(BetaBuildLocalizationCreateEnvelope{
                {"betaBuildLocalizations", {"en-US", "Try the pond"}, {box("builds", "b")}}}),
            R"({"data": {"type": "betaBuildLocalizations", "attributes": {"locale": "en-US", "whatsNew": "Try the pond"},
                              "relationships": {"build": {"data": {"type": "builds", "id": "b"}}}}})"},
        BodyCase{"BetaBuildLocalizationWithoutNotes",
                 toJSON(BetaBuildLocalizationCreateEnvelope{
                     {"betaBuildLocalizations", {"en-US"}, {box("builds", "b")}}}),
                 R"({"data": {"type": "betaBuildLocalizations", "attributes": {"locale": "en-US"},
                              "relationships": {"build": {"data": {"type": "builds", "id": "b"}}}}})"},
        BodyCase{
            "BetaAppReviewSubmission",
            toJSON(BetaAppReviewSubmissionCreateEnvelope{{"betaAppReviewSubmissions", {box("builds", "b")}}}),
            R"({"data": {"type": "betaAppReviewSubmissions",
                              "relationships": {"build": {"data": {"type": "builds", "id": "b"}}}}})"},
        BodyCase{"BetaGroupOneBuild", toJSON(BetaGroupAddBuildsEnvelope{{{"builds", "b"}}}),
                 R"({"data": [{"type": "builds", "id": "b"}]})"},
        BodyCase{"BetaGroupNoBuild", toJSON(BetaGroupAddBuildsEnvelope{}), R"({"data": []})"},
        BodyCase{"VersionPatch", toJSON(AppStoreVersionPatchAttributes{"SCHEDULED", "2024-05-01T08:00:00Z"}),
                 R"({"releaseType": "SCHEDULED", "earliestReleaseDate": "2024-05-01T08:00:00Z"})"},
        BodyCase{"VersionPatchWithoutDate", toJSON(AppStoreVersionPatchAttributes{"MANUAL"}),
                 R"({"releaseType": "MANUAL"})"},
        BodyCase{"ScreenshotCommit", toJSON(AppScreenshotPatchAttributes{true, "abc123"}),
                 R"({"uploaded": true, "sourceFileChecksum": "abc123"})"},
        BodyCase{"PhasedReleasePatch", toJSON(PhasedReleasePatchAttributes{"PAUSED"}),
                 R"({"phasedReleaseState": "PAUSED"})"},
        BodyCase{"PhasedReleasePatchEmptyState", toJSON(PhasedReleasePatchAttributes{}),
                 R"({"phasedReleaseState": ""})"},
        BodyCase{"SubmitReviewSubmission", toJSON(ReviewSubmissionPatchAttributes{true}),
                 R"({"submitted": true})"}),
    [](const auto& info) { return std::string(info.param.name); });

// Uses at(), which throws when the key is missing, so a field dropped from the encoding fails the
// test as surely as one with the wrong type.
TEST(CreateBodies, NumbersAndFlagsKeepTheirJSONTypes) {
    // Parsed-JSON equality holds 0 and 0.0 equal, so the types are checked on their own.
    const auto reservation = toJSON(AppScreenshotCreateAttributes{0, "a.png"});
    // Zero is the value most easily mistaken for "not set", so it is the one checked: it must
    // still be written, and as a whole number. Had the size passed through a floating-point type,
    // it would be stored as 0.0 and is_number_integer() would return false.
    EXPECT_TRUE(reservation.at("fileSize").is_number_integer());
    // The size lies above 4,294,967,295, the largest unsigned 32-bit value. If it were cut to 32
    // bits on its way into the JSON, the member would read 705,032,704 (5,000,000,000 minus
    // 4,294,967,296) and the comparison would fail.
    EXPECT_TRUE(toJSON(AppScreenshotCreateAttributes{5'000'000'000, "a.png"}).at("fileSize") ==
                5'000'000'000);
    // is_boolean() accepts a JSON true or false, so an encoding as 1 or as the text "true" fails
    // here. The checksum is left empty because it plays no part in this check.
    EXPECT_TRUE(toJSON(AppScreenshotPatchAttributes{true, ""}).at("uploaded").is_boolean());
    // The same rule for the flag that submits a review submission: it has to arrive as a JSON
    // boolean, not as a number or a text.
    EXPECT_TRUE(toJSON(ReviewSubmissionPatchAttributes{true}).at("submitted").is_boolean());
}

}  // namespace
}  // namespace vantrel
