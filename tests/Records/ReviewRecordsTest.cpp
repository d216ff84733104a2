/*
 * Checks decoding of review-related API attributes and the values derived from them. The first
 * tests decode JSON fixtures into attribute structs and compare whole structs, or ask for the path
 * at which decoding fails. The contact, demo and withNotes helpers then build review details
 * without JSON, and a table feeds these to ReviewInfoReadiness to check which contact fields, demo
 * credentials and notes count as filled. The last tests cover the submission states: their display
 * labels, the constant strings and the draft check.
 */
#include "Core/Records/ReviewRecords.hpp"

#include <gtest/gtest.h>

#include "Core/Records/JSONAPIDocuments.hpp"
#include "tests/Records/Decode.hpp"

namespace vantrel {
namespace {

using testing::decode;
using testing::failingPath;

// Expected structs are filled by position, so these checks also pin the member order. Dates stay
// text exactly as received: the -07:00 offset and the date-only 2024-03-02 both come back
// unchanged.
TEST(ReviewRecords, FullFixturesDecodeEveryField) {
    EXPECT_EQ(decode<AppStoreReviewDetailAttributes>(R"({
                  "contactFirstName": "Ada", "contactLastName": "Lake", "contactPhone": "+1 555 0100",
                  "contactEmail": "ada@example.com", "demoAccountName": "demo", "demoAccountPassword": "pw",
                  "demoAccountRequired": true, "notes": "Tap twice"})"),
              (AppStoreReviewDetailAttributes{"Ada", "Lake", "+1 555 0100", "ada@example.com", "demo", "pw",
                                              true, "Tap twice"}));
    EXPECT_EQ(decode<ReviewSubmissionAttributes>(R"({"platform": "IOS", "submitted": false,
                                                     "submittedDate": "2024-03-01T10:00:00Z", "state": "READY_FOR_REVIEW"})"),
              (ReviewSubmissionAttributes{"IOS", false, "2024-03-01T10:00:00Z", "READY_FOR_REVIEW"}));
    EXPECT_EQ(decode<ReviewSubmissionItemAttributes>(
                  R"({"state": "READY_FOR_REVIEW", "removed": false, "resolved": true})"),
              (ReviewSubmissionItemAttributes{"READY_FOR_REVIEW", false, true}));
    EXPECT_EQ(decode<CustomerReviewAttributes>(R"({"rating": 5, "title": "Great", "body": "Love it",
                                                   "reviewerNickname": "fish", "createdDate": "2024-03-01T10:00:00-07:00",
                                                   "territory": "USA"})"),
              (CustomerReviewAttributes{5, "Great", "Love it", "fish", "2024-03-01T10:00:00-07:00", "USA"}));
    EXPECT_EQ(decode<CustomerReviewResponseAttributes>(
                  R"({"responseBody": "Thanks", "lastModifiedDate": "2024-03-02",
                                                           "state": "PENDING_PUBLISH"})"),
              (CustomerReviewResponseAttributes{"Thanks", "2024-03-02", "PENDING_PUBLISH"}));
}

// Every attribute in these five types may be absent; {} decodes to a default-constructed struct
// instead of failing. An explicit null rating counts as absent too.
TEST(ReviewRecords, EmptyAttributesAndNulls) {
    EXPECT_EQ(decode<AppStoreReviewDetailAttributes>("{}"), AppStoreReviewDetailAttributes{});
    EXPECT_EQ(decode<ReviewSubmissionAttributes>("{}"), ReviewSubmissionAttributes{});
    EXPECT_EQ(decode<ReviewSubmissionItemAttributes>("{}"), ReviewSubmissionItemAttributes{});
    EXPECT_EQ(decode<CustomerReviewAttributes>("{}"), CustomerReviewAttributes{});
    EXPECT_EQ(decode<CustomerReviewResponseAttributes>("{}"), CustomerReviewResponseAttributes{});
    EXPECT_EQ(decode<CustomerReviewAttributes>(R"({"rating": null})"), CustomerReviewAttributes{});
    EXPECT_EQ(decode<ReviewSubmissionAttributes>(R"({"submitted": true})"),
              (ReviewSubmissionAttributes{std::nullopt, true}));
    // An empty string is a present value and stays distinct from a missing key.
    EXPECT_NE(decode<CustomerReviewResponseAttributes>(R"({"responseBody": ""})"),
              CustomerReviewResponseAttributes{});
}

// No conversion is attempted between JSON types: the text "5" is not a rating, 0 is not a false,
// and 4.5 is neither rounded nor cut to an integer. failingPath gives the JSON path of the
// offending field, with $ as the document root.
TEST(ReviewRecords, WrongTypesFail) {
    EXPECT_EQ(failingPath<CustomerReviewAttributes>(R"({"rating": "5"})"), "$.rating");
    EXPECT_EQ(failingPath<CustomerReviewAttributes>(R"({"rating": 4.5})"), "$.rating");
    EXPECT_EQ(failingPath<AppStoreReviewDetailAttributes>(R"({"demoAccountRequired": "true"})"),
              "$.demoAccountRequired");
    EXPECT_EQ(failingPath<ReviewSubmissionItemAttributes>(R"({"removed": 0})"), "$.removed");
    EXPECT_EQ(failingPath<CustomerReviewResponseAttributes>(R"({"state": false})"), "$.state");
}

// Included resources are decoded strictly along with the main data: one bad field in an included
// response makes the whole document fail, even when the reviews themselves are well formed.
TEST(ReviewRecords, AFailingIncludedResponseFailsTheReviews) {
    using Reviews =
        ASCResponseWithIncluded<std::vector<ASCResource<CustomerReviewAttributes>>,
                                ASCResource<CustomerReviewResponseAttributes>, "customerReviewResponses">;
    const auto fine = decode<Reviews>(R"({
        "data": [{"id": "r", "type": "customerReviews", "attributes": {"rating": 4},
                  "relationships": {"response": {"data": {"type": "customerReviewResponses", "id": "p"}}}}],
        "included": [{"id": "p", "type": "customerReviewResponses", "attributes": {"responseBody": "Thanks"}}]})");
    // ASSERT stops the test here when included is absent; the next line would otherwise
    // dereference an empty optional.
    ASSERT_TRUE(fine.included);
    EXPECT_EQ((*fine.included)[0].attributes.responseBody, "Thanks");
    EXPECT_EQ(failingPath<Reviews>(R"({
        "data": [{"id": "r", "type": "customerReviews", "attributes": {}}],
        "included": [{"id": "p", "type": "customerReviewResponses", "attributes": {"responseBody": 1}}]})"),
              "$.included[0].attributes.responseBody");
}

// Sets just the first four members, which the positional initializer maps to the contact fields.
// The demo account fields and notes stay empty.
AppStoreReviewDetailAttributes contact(std::optional<std::string> first, std::optional<std::string> last,
                                       std::optional<std::string> phone, std::optional<std::string> email) {
    return {std::move(first), std::move(last), std::move(phone), std::move(email)};
}

AppStoreReviewDetailAttributes fullContact() {
    return contact("Ada", "Lake", "555", "ada@example.com");
}

// Starts from a full contact so that missingContactFields stays empty and a demo row varies the
// demo fields alone.
AppStoreReviewDetailAttributes demo(std::optional<bool> required, std::optional<std::string> name,
                                    std::optional<std::string> password) {
    auto detail = fullContact();
    detail.demoAccountRequired = required;
    detail.demoAccountName = std::move(name);
    detail.demoAccountPassword = std::move(password);
    return detail;
}

AppStoreReviewDetailAttributes withNotes(std::optional<std::string> notes) {
    auto detail = fullContact();
    detail.notes = std::move(notes);
    return detail;
}

// missing lists labels such as "first name", not JSON keys, and the comparison is ordered, so
// their sequence matters. required, demoMissing and notes are the expected flags.
struct ReadinessCase {
    const char* name;
    std::optional<AppStoreReviewDetailAttributes> detail;
    std::vector<std::string> missing;
    bool required;
    bool demoMissing;
    bool notes;
};

class ReadinessTest : public ::testing::TestWithParam<ReadinessCase> {};

TEST_P(ReadinessTest, Derives) {
    const auto& row = GetParam();
    const ReviewInfoReadiness readiness(row.detail);
    EXPECT_EQ(readiness.missingContactFields, row.missing);
    // Completeness has no column of its own: it must hold exactly when no contact field is
    // missing.
    EXPECT_EQ(readiness.contactComplete(), row.missing.empty());
    EXPECT_EQ(readiness.demoAccountRequired, row.required);
    EXPECT_EQ(readiness.demoAccountMissing, row.demoMissing);
    EXPECT_EQ(readiness.hasNotes, row.notes);
}

const std::vector<std::string> kAllFour{"first name", "last name", "phone", "email"};

// Blank text counts as missing, but surrounding spaces don't make a value blank. The demo account
// is missing only when it is required and its name or password is blank: demo(true, "\t", "pw")
// gives true, demo(true, " demo ", " pw ") gives false, and with required false or unset nothing
// is reported even when both are absent.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadinessTest,
    ::testing::Values(
        ReadinessCase{"NoDetail", std::nullopt, kAllFour, false, false, false},
        ReadinessCase{"EmptyDetail", AppStoreReviewDetailAttributes{}, kAllFour, false, false, false},
        // Spaces, tabs, line ends, a no-break space, an ideographic space, a line separator and NEL.
        ReadinessCase{"WhiteSpaceOnly", contact(" \t", "\n\r", "\u00A0\u3000", "\u2028\u0085"), kAllFour,
                      false, false, false},
        ReadinessCase{"AllFilled", fullContact(), {}, false, false, false},
        ReadinessCase{"OnlyPhoneBlank", contact("Ada", "Lake", " ", "a@e"), {"phone"}, false, false, false},
        ReadinessCase{"FirstAndEmailMissing",
                      contact(std::nullopt, "Lake", "555", ""),
                      {"first name", "email"},
                      false,
                      false,
                      false},
        ReadinessCase{"DemoNotRequiredNothingGiven",
                      demo(std::nullopt, std::nullopt, std::nullopt),
                      {},
                      false,
                      false,
                      false},
        ReadinessCase{
            "DemoNotRequiredFalse", demo(false, std::nullopt, std::nullopt), {}, false, false, false},
        ReadinessCase{"DemoPasswordAbsent", demo(true, "demo", std::nullopt), {}, true, true, false},
        ReadinessCase{"DemoPasswordBlank", demo(true, "demo", "  "), {}, true, true, false},
        ReadinessCase{"DemoNameBlank", demo(true, "\t", "pw"), {}, true, true, false},
        ReadinessCase{"DemoBothFilled", demo(true, " demo ", " pw "), {}, true, false, false},
        ReadinessCase{"NotesNewlineOnly", withNotes("\n"), {}, false, false, false},
        ReadinessCase{"NotesGiven", withNotes(" Tap twice "), {}, false, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Having no detail record and having one with no fields lead to the same readiness. The second
// check keeps that from passing through an equality that is true for all values.
TEST(ReviewInfoReadiness, DecodedEmptyDetailEqualsNoDetail) {
    EXPECT_EQ(ReviewInfoReadiness(decode<AppStoreReviewDetailAttributes>("{}")),
              ReviewInfoReadiness(std::nullopt));
    EXPECT_NE(ReviewInfoReadiness(fullContact()), ReviewInfoReadiness(std::nullopt));
}

struct LabelCase {
    const char* state;
    const char* label;
};

class SubmissionLabelTest : public ::testing::TestWithParam<LabelCase> {};

TEST_P(SubmissionLabelTest, DisplayName) {
    EXPECT_EQ(ReviewSubmissionState::displayName(GetParam().state), GetParam().label);
}

// Known states match by exact case: IN_REVIEW gives "In review", while in_review misses and gets a
// title-cased form, "In Review". PENDING_DEVELOPER_RELEASE has no constant in the test below and
// shows the same word-by-word form. No name generator is passed, so googletest numbers these rows
// from 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, SubmissionLabelTest,
    ::testing::Values(LabelCase{"READY_FOR_REVIEW", "Ready to submit"},
                      LabelCase{"WAITING_FOR_REVIEW", "Waiting for review"},
                      LabelCase{"IN_REVIEW", "In review"},
                      LabelCase{"UNRESOLVED_ISSUES", "Unresolved issues"},
                      LabelCase{"CANCELING", "Canceling"}, LabelCase{"COMPLETE", "Complete"},
                      LabelCase{"COMPLETING", "Completing"},
                      LabelCase{"PENDING_DEVELOPER_RELEASE", "Pending Developer Release"},
                      LabelCase{"in_review", "In Review"}, LabelCase{"", ""}));

TEST(ReviewSubmissionState, ConstantsAndDraft) {
    EXPECT_EQ(ReviewSubmissionState::editable, "READY_FOR_REVIEW");
    EXPECT_EQ(ReviewSubmissionState::waitingForReview, "WAITING_FOR_REVIEW");
    EXPECT_EQ(ReviewSubmissionState::inReview, "IN_REVIEW");
    EXPECT_EQ(ReviewSubmissionState::unresolvedIssues, "UNRESOLVED_ISSUES");
    EXPECT_EQ(ReviewSubmissionState::canceling, "CANCELING");
    EXPECT_EQ(ReviewSubmissionState::complete, "COMPLETE");
    EXPECT_EQ(ReviewSubmissionState::completing, "COMPLETING");

    EXPECT_TRUE(ReviewSubmissionState::isDraft("READY_FOR_REVIEW"));
    // The draft check is case-sensitive, and an empty state is no draft. Streaming state into the
    // message tells which value failed, as the loop shares one line.
    for (const char* state : {"ready_for_review", "WAITING_FOR_REVIEW", ""}) {
        EXPECT_FALSE(ReviewSubmissionState::isDraft(state)) << state;
    }
}

}  // namespace
}  // namespace vantrel
