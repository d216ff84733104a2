/*
 * Tests two tools that talk to App Store Connect through a fake client: one reports the state of
 * an app's versions with its customer reviews, the other posts a developer response. Each test
 * queues answers or failures under the client's method names, runs the tool, then checks the
 * returned JSON, the error text or the calls the fake recorded. Answers have to be queued before
 * the tool runs. The status tests also set the web address from which the links are built.
 */
#include <gtest/gtest.h>

#include "Core/Client/ASCError.hpp"
#include "Server/Tools/RespondToReviewTool.hpp"
#include "Server/Tools/ReviewStatusTool.hpp"
#include "tests/Server/ServerTestSupport.hpp"
#include "tests/support/FakeASCClient.hpp"
#include "tests/support/ScopedEnvironment.hpp"

namespace vantrel::mcp {
namespace {

using vantrel::testing::FakeASCClient;
using vantrel::testing::ScopedEnvironment;
using Apps = std::vector<ASCResource<ASCAppAttributes>>;
using Versions = std::vector<ASCResource<AppStoreVersionAttributes>>;
using Reviews = std::vector<ASCResource<CustomerReviewAttributes>>;
using testing::app;
using testing::errorText;
using testing::version;

// Leaves the title unset and lets the rating be absent, so that a test can see how the tool
// reports both gaps.
ASCResource<CustomerReviewAttributes> review(std::string id, std::optional<std::int64_t> rating) {
    ASCResource<CustomerReviewAttributes> r;
    r.id = std::move(id);
    r.attributes.rating = rating;
    r.attributes.body = "Nice";
    return r;
}

class ReviewStatusTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Set as a handler because some tests run the tool several times, and every run has to
        // look up the app "Notes" again.
        client_.setHandler<Apps>("getApps",
                                 [](const JSON&) { return Apps{app("100", "Notes", "com.x.notes")}; });
    }
    JSON run(const std::string& arguments = R"({"app":"Notes"})") {
        const ToolOutcome outcome = ReviewStatusTool::run(client_, JSONValue::parse(arguments));
        EXPECT_FALSE(outcome.isError());
        return JSON::parse(outcome.text);
    }
    FakeASCClient client_;
    // The address ends in a slash on purpose: the links expected below still have a single slash
    // before "apps".
    ScopedEnvironment web_{"VANTREL_ASC_WEB_BASE_URL", "https://asc.example/"};
};

TEST_F(ReviewStatusTest, ExplainsTheLatestVersionsRejectionAndLinksTheWebPages) {
    // The first entry counts as the latest version, so 2.0 decides the rejection and 1.0 is only
    // listed.
    client_.enqueueAnswer("getRecentAppStoreVersions",
                          Versions{version("v2", "MAC_OS", "2.0", "METADATA_REJECTED"),
                                   version("v1", "IOS", "1.0", "READY_FOR_SALE")});
    client_.enqueueAnswer("getCustomerReviews", Reviews{review("r1", 5), review("r2", std::nullopt)});
    const JSON document = run();
    EXPECT_EQ(document["rejection"]["type"], "METADATA_REJECTED");
    EXPECT_EQ(document["rejection"]["humanLabel"], "Metadata rejected");
    EXPECT_EQ(document["rejection"]["commonCauses"].size(), 5u);
    EXPECT_EQ(document["rejection"]["nextSteps"].size(), 3u);
    EXPECT_EQ(document["latestVersion"]["isRejected"], true);
    EXPECT_EQ(document["recentVersions"][1]["isRejected"], false);
    EXPECT_EQ(document["resolutionCenterURL"], "https://asc.example/apps/100/distribution/messages");
    EXPECT_EQ(document["ascVersionPageURL"],
              "https://asc.example/apps/100/distribution/ios/version/inflight");
    // The two gaps are reported differently: a missing rating stays null, a missing title becomes
    // an empty string.
    EXPECT_EQ(document["recentReviews"][1]["rating"], nullptr);
    EXPECT_EQ(document["recentReviews"][1]["title"], "");
    // The explanation is taken from the result itself, so its wording may change without touching
    // this test, as long as the summary repeats it word for word.
    EXPECT_EQ(
        document["summary"],
        "Notes version 2.0 is in Metadata rejected state (METADATA_REJECTED). " +
            document["rejection"]["explanation"].get<std::string>() +
            " Apple's exact message is in Resolution Center: "
            "https://asc.example/apps/100/distribution/messages. Pulled 2 recent customer review(s) for "
            "additional context.");
}

TEST_F(ReviewStatusTest, OnlyTheLatestVersionDecidesAndOnlyFifteenAreListed) {
    // 2 + 28 = 30 versions go in and 15 come out. The second one is REJECTED and flagged as such
    // in the list, but since 3.0 stands before it `rejection` stays null.
    Versions versions{version("v0", "IOS", "3.0", "WAITING_FOR_REVIEW"),
                      version("vr", "IOS", "2.9", "REJECTED")};
    for (int i = 0; i < 28; ++i)
        versions.push_back(
            version("old" + std::to_string(i), "IOS", "1." + std::to_string(i), "READY_FOR_SALE"));
    client_.enqueueAnswer("getRecentAppStoreVersions", versions);
    const JSON document = run();
    EXPECT_EQ(document["rejection"], nullptr);
    EXPECT_EQ(document["recentVersions"].size(), 15u);
    EXPECT_EQ(document["recentVersions"][1]["isRejected"], true);
    EXPECT_EQ(
        document["summary"],
        "Notes version 3.0 is in WAITING_FOR_REVIEW — no rejection. Pulled 0 recent customer review(s).");
}

TEST_F(ReviewStatusTest, NoVersionsAndAFailedReviewsReadStillAnswer) {
    // A refused read of the customer reviews costs only that part of the answer: the list is empty
    // and the call still succeeds. The versions have no such tolerance, as the next test shows.
    client_.enqueueFailure("getCustomerReviews", ASCError::httpStatus(403, std::nullopt));
    const JSON document = run();
    EXPECT_EQ(document["latestVersion"], nullptr);
    EXPECT_EQ(document["rejection"], nullptr);
    EXPECT_EQ(document["recentReviews"], JSON::array());
    EXPECT_EQ(document["summary"], "Notes has no versions on ASC.");
}

TEST_F(ReviewStatusTest, AFailedVersionsReadFailsTheCall) {
    client_.enqueueFailure("getRecentAppStoreVersions", ASCError::httpStatus(500, std::nullopt));
    EXPECT_EQ(errorText([&] { ReviewStatusTool::run(client_, JSONValue::parse(R"({"app":"Notes"})")); }),
              "ASCError: " + ASCError::httpStatus(500, std::nullopt).description());
}

TEST_F(ReviewStatusTest, ReviewLimitIsClampedAndAWrongTypeIsTheDefault) {
    // Each pair gives the argument and the limit sent to the client. 0 is raised to 1, 200 is
    // lowered to 50, 7.9 is cut to 7, and a string is ignored in favour of the default 10.
    for (const auto& [given, asked] :
         std::vector<std::pair<std::string, int>>{{"0", 1}, {"200", 50}, {"7.9", 7}, {"\"ten\"", 10}}) {
        // Without this, front() would keep returning the call of the first round.
        client_.clearCalls();
        run(R"({"app":"Notes","reviewLimit":)" + given + "}");
        EXPECT_EQ(client_.calls("getCustomerReviews").front().arguments["limit"], asked) << given;
    }
}

// Three inputs that are easy to confuse: a version its developer withdrew counts as rejected,
// while a version without a state and no version at all both give no classification.
TEST(RejectionClassifyTest, DeveloperRejectedIsARejectionAndNoStateIsNone) {
    auto pulled = version("v", "IOS", "1.0", "DEVELOPER_REJECTED");
    EXPECT_EQ(ReviewStatusTool::classify(&pulled)->label, "Pulled by you");
    auto stateless = version("v", "IOS", "1.0");
    EXPECT_FALSE(ReviewStatusTool::classify(&stateless));
    EXPECT_FALSE(ReviewStatusTool::classify(nullptr));
}

class RespondToReviewTest : public ::testing::Test {
protected:
    // `outcome_` is assigned only when the tool returns. After an error it still holds what was
    // there before, so read it only once the returned text is "(no error)".
    std::string call(const std::string& reviewId, const std::string& body) {
        return errorText([&] {
            outcome_ =
                RespondToReviewTool::run(client_, JSONValue(JSON{{"review_id", reviewId}, {"body", body}}));
        });
    }
    FakeASCClient client_;
    ToolOutcome outcome_;
};

TEST_F(RespondToReviewTest, CountsUserPerceivedCharactersAgainstTheLimit) {
    std::string emoji;
    // Each pair is two code points and eight bytes in UTF-8, so the body has 11940 code points and
    // 47760 bytes. Counting either of those would refuse a text that is exactly at the limit of
    // 5970.
    for (int i = 0; i < 5970; ++i)
        emoji += "\U0001F44D\U0001F3FD";  // thumbs up with a skin tone: one character
    EXPECT_EQ(call("review-123456", emoji), "(no error)");
    EXPECT_EQ(JSON::parse(outcome_.text)["bodyChars"], 5970);

    // Drops the call of the accepted body, so the check for no calls speaks of the refused one
    // alone.
    client_.clearCalls();
    EXPECT_EQ(
        call("review-123456", std::string(5971, 'a')),
        "Invalid argument: Response body exceeds Apple's 5970-char limit (actual: 5971). Shorten before "
        "retrying.");
    EXPECT_TRUE(client_.calls().empty());
}

TEST_F(RespondToReviewTest, SendsTheBodyUnchangedAndReportsTheState) {
    ASCResource<CustomerReviewResponseAttributes> created;
    created.id = "resp-1";
    client_.enqueueAnswer("createCustomerReviewResponse", created);
    // White space is trimmed only to decide whether the body is blank; what is sent keeps its
    // leading spaces and final line break.
    EXPECT_EQ(call("abcde", "  Thanks!\n"), "(no error)");
    EXPECT_EQ(client_.calls("createCustomerReviewResponse").front().arguments["responseBody"], "  Thanks!\n");
    const JSON document = JSON::parse(outcome_.text);
    // A response without a state gives an empty field here but a question mark in the summary.
    EXPECT_EQ(document["state"], "");
    EXPECT_EQ(document["responseId"], "resp-1");
    EXPECT_TRUE(
        document["summary"].get<std::string>().starts_with("Posted response to review abcde… (state: ?)."));
    EXPECT_EQ(call("abcde", ""), "Invalid argument: missing required string 'body'");
}

// A body of spaces and line breaks, or one holding a NUL, was once posted to the public listing.
TEST_F(RespondToReviewTest, ABlankBodyOrAControlCharacterIsRefusedBeforeAnythingIsSent) {
    // U+3000, the ideographic space, counts as white space too, so an ASCII-only trim would let
    // this body through.
    EXPECT_EQ(call("abcde", " \n\t\u3000\r\n"),
              "Invalid argument: Response body is empty once white space is trimmed. Nothing was sent.");
    // The length is passed because a plain C string would end at the NUL. "Thanks" fills
    // characters 1 to 6, so the NUL is reported at 7, counting from one.
    EXPECT_EQ(call("abcde", std::string("Thanks\0!", 8)),
              "Invalid argument: Response body holds the control character U+0000 at character 7; a public "
              "text may hold tabs and line breaks only. Nothing was sent.");
    EXPECT_TRUE(client_.calls().empty());
}

TEST_F(RespondToReviewTest, OnlyADuplicateCodeBecomesTheDuplicateText) {
    using APIError = ASCError::APIError;
    // The error code selects the special text. The id in it is cut to its first eight characters,
    // 0123456789ab giving 01234567….
    client_.enqueueFailure(
        "createCustomerReviewResponse",
        ASCError::apiErrors({APIError{"409", "ENTITY_ERROR.INVALID.DUPLICATE", "t", "d"}}));
    EXPECT_EQ(
        call("0123456789ab", "Thanks"),
        "Invalid argument: Review 01234567… already has a developer response. Updating an existing response "
        "is not yet exposed via MCP — edit it from App Store Connect for now.");
    // Any other API error has to reach the caller with its own description, or a wrong id would
    // look like a duplicate response.
    const auto missing = ASCError::apiErrors({APIError{"404", "NOT_FOUND", "t", "d"}});
    client_.enqueueFailure("createCustomerReviewResponse", missing);
    EXPECT_EQ(call("0123456789ab", "Thanks"), "ASCError: " + missing.description());
}

}  // namespace
}  // namespace vantrel::mcp
