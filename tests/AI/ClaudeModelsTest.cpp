/*
 * Checks the AI service's data types: how a reply is read from JSON and written back, how a
 * request is written, and how errors read and compare. Reply tests feed text through one decoding
 * helper and look at the resulting ClaudeResponse, its joined text and its token counts. Error
 * tests run from a table that pairs an error with the text a user sees. The tests share no mutable
 * state and need no network, so their order does not matter.
 */
#include <gtest/gtest.h>

#include "Core/AI/ClaudeError.hpp"
#include "Core/AI/ClaudeModels.hpp"

namespace vantrel {
namespace {

// Catches nothing, so a JSONDecodeError reaches the EXPECT_THROW around the call.
ClaudeResponse decodeResponse(const std::string& text) {
    return JSONReader(parseJSON(text)).as<ClaudeResponse>();
}

TEST(ClaudeResponseTest, CombinedTextJoinsEveryBlockThatHasText) {
    ClaudeResponse response;
    // The block's type plays no part in the joining: the "tool_use" block adds its text, and the
    // block without text adds nothing, not even a separator.
    response.content = {{"text", "Hello, "}, {"text", std::nullopt}, {"tool_use", "world"}};
    EXPECT_EQ(response.combinedText(), "Hello, world");

    response.content = {{"text", std::nullopt}};
    EXPECT_EQ(response.combinedText(), "");
    response.content = {{"text", " \n "}};
    EXPECT_EQ(response.combinedText(), " \n ");  // callers decide that this counts as empty
}

TEST(ClaudeResponseTest, DecodesOptionalsAsAbsentAndRoundTrips) {
    // A null stopReason and a missing text must both read as absent, and the unknown member
    // "extra" must not make the decoding fail.
    const auto response = decodeResponse(
        R"({"id":"r1","type":"message","model":"m","stopReason":null,"content":[{"type":"text"}],)"
        R"("usage":{"inputTokens":3,"outputTokens":4},"extra":true})");
    EXPECT_EQ(response.stopReason, std::nullopt);
    ASSERT_EQ(response.content.size(), 1u);
    EXPECT_EQ(response.content[0].text, std::nullopt);
    EXPECT_EQ(response.usage, (ClaudeResponse::Usage{3, 4}));

    const JSON encoded = toJSON(response);
    // Absent optionals are left out and not written as null. The encoded object therefore differs
    // from the input text but still decodes to an equal value.
    EXPECT_FALSE(encoded.contains("stopReason"));
    EXPECT_FALSE(encoded["content"][0].contains("text"));
    EXPECT_EQ(JSONReader(encoded).as<ClaudeResponse>(), response);
}

TEST(ClaudeResponseTest, MissingOrMistypedRequiredMembersFail) {
    const std::string usage = R"("usage":{"inputTokens":1,"outputTokens":2})";
    // In order: usage is missing, a content block has no type, a token count is a string, and the
    // id is a number.
    for (
        const std::string& text : {
            // The list needs one element type. Concatenation already makes strings of the second
            // and fourth entries, so the plain literals are wrapped by hand.
            std::string(R"({"id":"r","type":"message","model":"m","content":[]})"),
            R"({"id":"r","type":"message","model":"m","content":[{"text":"x"}],)" + usage + "}",
            std::string(
                R"({"id":"r","type":"message","model":"m","content":[],"usage":{"inputTokens":"1","outputTokens":2}})"),
            R"({"id":7,"type":"message","model":"m","content":[],)" + usage + "}",
        }) {
        EXPECT_THROW(decodeResponse(text), JSONDecodeError) << text;
    }
}

TEST(ClaudeResponseTest, TokenCountsOutOfRangeReadAsUnknown) {
    const auto usage = [](const std::string& input) {
        return decodeResponse(
                   R"({"id":"r","type":"message","model":"m","content":[],"usage":{"inputTokens":)" + input +
                   R"(,"outputTokens":2}})")
            .usage;
    };
    // Ten million is the highest accepted count, and 10000001 below is the first one past it.
    EXPECT_EQ(usage("10000000"), (ClaudeResponse::Usage{10'000'000, 2}));
    // Besides the two range errors, the list has 2^64, which is one more than an unsigned 64-bit
    // integer holds, a huge float and a fraction. None of them may throw or wrap round to a
    // plausible count.
    for (const char* count : {"-2000000", "10000001", "18446744073709551616", "1e300", "7.5"}) {
        EXPECT_EQ(usage(count).inputTokens, ClaudeResponse::Usage::unknownCount) << count;
        // One unknown count is enough: outputTokens is a valid 2 here.
        EXPECT_FALSE(usage(count).isKnown()) << count;
    }
    // A usage made by hand is judged by the same rule.
    EXPECT_FALSE((ClaudeResponse::Usage{-2'000'000, -1'000'000}).isKnown());
    // Zero is a real count and must not be confused with unknown.
    EXPECT_TRUE((ClaudeResponse::Usage{0, 0}).isKnown());
}

TEST(ClaudeRequestTest, EncodesOnlyPresentOptionals) {
    ClaudeRequest request{"m",          10,          std::nullopt, {ClaudeRequest::Message::user("Hi")},
                          std::nullopt, std::nullopt};
    // Comparing the whole object also catches an absent optional that is written as null.
    EXPECT_EQ(toJSON(request),
              JSON::parse(R"({"model":"m","maxTokens":10,"messages":[{"role":"user","content":"Hi"}]})"));

    request.system = "S";
    request.temperature = 0.3;
    request.responseFormat = "json_object";
    const JSON full = toJSON(request);
    EXPECT_EQ(full["system"], "S");
    EXPECT_EQ(full["temperature"], 0.3);
    EXPECT_EQ(full["responseFormat"], "json_object");
}

struct ErrorTextCase {
    ClaudeError error;
    std::string text;
};

class ClaudeErrorTextTest : public ::testing::TestWithParam<ErrorTextCase> {};

TEST_P(ClaudeErrorTextTest, DescriptionIsTheUserText) {
    EXPECT_EQ(GetParam().error.description(), GetParam().text);
    // Code that catches a std::exception reads what(), so it must carry the same text as
    // description().
    EXPECT_STREQ(GetParam().error.what(), GetParam().text.c_str());
}

// Seconds are cut and not rounded: 2.9 gives "2s" and 0.4 gives "0s". An absent server message
// leaves out the colon, while an empty one keeps it, so "Kestrio 503" and "Kestrio 503: " are
// different results.
INSTANTIATE_TEST_SUITE_P(
    Cases, ClaudeErrorTextTest,
    ::testing::Values(
        ErrorTextCase{ClaudeError::unauthorized("bad token"), "Kestrio is not available: bad token"},
        ErrorTextCase{ClaudeError::rateLimited(std::nullopt), "Kestrio rate-limited."},
        ErrorTextCase{ClaudeError::rateLimited(2.9), "Kestrio rate-limited. Retry in 2s."},
        ErrorTextCase{ClaudeError::rateLimited(0.4), "Kestrio rate-limited. Retry in 0s."},
        ErrorTextCase{ClaudeError::serverError(503, std::nullopt), "Kestrio 503"},
        ErrorTextCase{ClaudeError::serverError(503, ""), "Kestrio 503: "},
        ErrorTextCase{ClaudeError::serverError(500, "down"), "Kestrio 500: down"},
        ErrorTextCase{ClaudeError::apiError(400, ""), "Kestrio 400: "},
        ErrorTextCase{ClaudeError::decoding("bad"), "Failed to decode Kestrio response: bad"},
        ErrorTextCase{ClaudeError::network("refused"), "Network failure talking to Kestrio: refused"},
        ErrorTextCase{ClaudeError::emptyResponse(), "Kestrio returned an empty response."},
        ErrorTextCase{ClaudeError::notConfigured("VANTREL_AI_PROXY_URL is not set."),
                      "The AI service is not configured: VANTREL_AI_PROXY_URL is not set."}));

TEST(ClaudeErrorTest, EqualityComparesCaseAndPayload) {
    EXPECT_EQ(ClaudeError::rateLimited(2.0), ClaudeError::rateLimited(2.0));
    // An absent payload is not the same as a zero or empty one, which matters because the two also
    // give different texts.
    EXPECT_FALSE(ClaudeError::rateLimited(std::nullopt) == ClaudeError::rateLimited(0.0));
    EXPECT_FALSE(ClaudeError::serverError(503, std::nullopt) == ClaudeError::serverError(503, ""));
    EXPECT_FALSE(ClaudeError::network("x") == ClaudeError::decoding("x"));
}

}  // namespace
}  // namespace vantrel
