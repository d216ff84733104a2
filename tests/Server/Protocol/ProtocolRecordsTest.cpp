/*
 * Checks how a request line is read and how replies are written. readRequest separates text that
 * cannot be read, which throws JSONDecodeError, from readable JSON that is not a valid request,
 * which throws InvalidRequestError with the id to answer to. The reply tests compare whole
 * strings, so the order of members and the digits of an id count as well as the values.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "Server/Foundation/JSONValue.hpp"
#include "Server/Protocol/MCPRecords.hpp"
#include "Server/Protocol/MCPServer.hpp"

namespace vantrel::mcp {
namespace {

TEST(RequestTest, ReadsStringAndIntegerIdsExactlyAndTreatsNullAsAbsent) {
    // Pastes the id into the line as raw JSON, so a test controls its exact spelling, quotes
    // included.
    const auto idOf = [](const std::string& id) {
        return readRequest(R"({"jsonrpc":"2.0","id":)" + id + R"(,"method":"ping"})").id;
    };
    EXPECT_EQ(idOf("7")->kind(), JSONValue::Kind::integer);
    EXPECT_EQ(idOf("\"a\"")->kind(), JSONValue::Kind::string);
    EXPECT_EQ(idOf("7.0")->compactText(), "7");
    // Beyond 2^53 and beyond the signed range, an id must come back digit for digit.
    for (const char* big : {"9007199254740993", "-9223372036854775808", "18446744073709551615"}) {
        EXPECT_EQ(idOf(big)->compactText(), big);
        EXPECT_EQ(MCPServer::encodeIDAsJSON(*idOf(big)), big);
    }
    EXPECT_FALSE(idOf("null"));
    EXPECT_FALSE(readRequest(R"({"jsonrpc":"2.0","method":"ping"})").id);
    EXPECT_FALSE(readRequest(R"({"jsonrpc":"2.0","id":1,"method":"ping","params":null})").params);
    // Reading does not check the version value, ignores members it does not know and lets params
    // be an array.
    const auto request = readRequest(R"({"jsonrpc":"1.0","id":1,"method":"x","params":[1,2],"extra":{}})");
    EXPECT_EQ(request.jsonrpc, "1.0");
    EXPECT_EQ(request.method, "x");
    EXPECT_TRUE(request.params->isArray());
}

class UnreadableLineTest : public ::testing::TestWithParam<std::string> {};

// These lines are not complete JSON, so there is no request to take an id from.
TEST_P(UnreadableLineTest, FailsToParse) {
    EXPECT_THROW(readRequest(GetParam()), JSONDecodeError) << GetParam();
}

// Named by index because the lines themselves hold characters that a test name may not have.
INSTANTIATE_TEST_SUITE_P(Cases, UnreadableLineTest,
                         ::testing::Values("", "\r", R"({"jsonrpc":"2.0",)", "{oops"),
                         [](const auto& info) { return "Line" + std::to_string(info.index); });

struct SurrogateCase {
    std::string name;
    std::string written;   // the text's JSON, escapes as sent
    std::string expected;  // the text read
};

class LoneSurrogateTest : public ::testing::TestWithParam<SurrogateCase> {};

// Half of a surrogate pair has no UTF-8 form, so it becomes U+FFFD, the bytes EF BF BD, and the
// rest of the text is kept.
TEST_P(LoneSurrogateTest, IsReadAsReplacementCharacterAndPairsStayWhole) {
    const auto request = readRequest(R"({"method":"m","params":{"t":")" + GetParam().written +
                                     R"("},"jsonrpc":"2.0","id":1})");
    EXPECT_EQ(request.params->json()["t"], GetParam().expected);
}

// In TwoHighs the first half is replaced, while the second joins the low half after it into one
// emoji. In EscapedBackslash the two backslashes stand for one, so "ud83d" is plain text and
// stays. The LowAlone literal is split because a "b" right after \xBD would be read as another hex
// digit.
INSTANTIATE_TEST_SUITE_P(
    Cases, LoneSurrogateTest,
    ::testing::Values(SurrogateCase{"CutEmoji", R"(Great app \ud83d)", "Great app \xEF\xBF\xBD"},
                      SurrogateCase{"UpperCase", R"(\uD83D!)", "\xEF\xBF\xBD!"},
                      SurrogateCase{"LowAlone", R"(\ude00b)",
                                    "\xEF\xBF\xBD"
                                    "b"},
                      SurrogateCase{"TwoHighs", R"(\ud83d\ud83d\ude00)", "\xEF\xBF\xBD\xF0\x9F\x98\x80"},
                      SurrogateCase{"Pair", R"(\ud83d\ude00)", "\xF0\x9F\x98\x80"},
                      SurrogateCase{"EscapedBackslash", R"(\\ud83d)", "\\ud83d"},
                      SurrogateCase{"OtherEscapes", R"(\u00e9\n\\)", "\xC3\xA9\n\\"}),
    [](const auto& info) { return info.param.name; });

// The byte FF never occurs in valid UTF-8. A message that quoted it would be invalid text itself.
TEST(ParseErrorTest, InvalidUTF8IsAParseErrorThatQuotesNoBytes) {
    try {
        readRequest("{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"p\xff\"}");
        FAIL() << "no error";
    } catch (const JSONDecodeError& error) {
        const std::string text = error.what();
        EXPECT_NE(text.find("not valid UTF-8"), std::string::npos) << text;
        EXPECT_EQ(text.find('\xff'), std::string::npos);
    }
}

// The largest double is about 1.8e308, so 1e309 has no finite value and is refused rather than
// read as infinity.
TEST(ParseErrorTest, ANumberTooLargeForADoubleIsAParseErrorThatSaysSo) {
    try {
        readRequest(R"({"method":"m","params":{"limit":1e309},"jsonrpc":"2.0","id":1})");
        FAIL() << "no error";
    } catch (const JSONDecodeError& error) {
        EXPECT_EQ(std::string(error.what()), "$: the data holds a number too large to read");
    }
}

struct InvalidRequestCase {
    std::string name;
    std::string line;
    std::string replyID;  // compact JSON of the id the refusal carries
};

void PrintTo(const InvalidRequestCase& c, std::ostream* os) {
    *os << c.line;
}

class InvalidRequestTest : public ::testing::TestWithParam<InvalidRequestCase> {};

// The refusal carries the id when it is a string or an integer, so that the client can match it to
// its request; otherwise it carries null.
TEST_P(InvalidRequestTest, IsRefusedWithTheIdWhenItIsUsable) {
    try {
        readRequest(GetParam().line);
        FAIL() << "no error";
    } catch (const InvalidRequestError& error) {
        EXPECT_EQ(error.id().compactText(), GetParam().replyID);
    }
}

// A batch is refused as a whole with a null id, even though its one element has id 1. The value
// 1e30 is whole but far beyond 64 bits, so it is no more usable than 7.5, true, an array or an
// object.
INSTANTIATE_TEST_SUITE_P(
    Cases, InvalidRequestTest,
    ::testing::Values(InvalidRequestCase{"Batch", R"([{"jsonrpc":"2.0","id":1,"method":"ping"}])", "null"},
                      InvalidRequestCase{"Text", "\"ping\"", "null"},
                      InvalidRequestCase{"NoJsonrpc", R"({"id":1,"method":"ping"})", "1"},
                      InvalidRequestCase{"NoMethod", R"({"jsonrpc":"2.0","id":"a"})", "\"a\""},
                      InvalidRequestCase{"NumericJsonrpc", R"({"jsonrpc":2,"id":1,"method":"p"})", "1"},
                      InvalidRequestCase{"NumericMethod", R"({"jsonrpc":"2.0","id":1,"method":5})", "1"},
                      InvalidRequestCase{"NullMethod", R"({"jsonrpc":"2.0","method":null})", "null"},
                      InvalidRequestCase{"FractionId", R"({"jsonrpc":"2.0","id":7.5,"method":"ping"})",
                                         "null"},
                      InvalidRequestCase{"HugeId", R"({"jsonrpc":"2.0","id":1e30,"method":"ping"})", "null"},
                      InvalidRequestCase{"BoolId", R"({"jsonrpc":"2.0","id":true,"method":"ping"})", "null"},
                      InvalidRequestCase{"ArrayId", R"({"jsonrpc":"2.0","id":[1],"method":"ping"})", "null"},
                      InvalidRequestCase{"ObjectId", R"({"jsonrpc":"2.0","id":{},"method":"ping"})", "null"}),
    [](const auto& info) { return info.param.name; });

// A null result is still written, because a reply needs its result member, whereas an isError
// without a value is left out.
TEST(ResponseTest, WritesMembersInOrderAndLeavesOutAbsentOnes) {
    EXPECT_EQ(encodeResultResponse(JSONValue(JSON(3)), JSON::object()),
              R"({"jsonrpc":"2.0","id":3,"result":{}})");
    EXPECT_EQ(encodeResultResponse(JSONValue(JSON("a")), JSON()),
              R"({"jsonrpc":"2.0","id":"a","result":null})");
    EXPECT_EQ(encodeErrorResponse(JSONValue(), JSONRPCError{-32601, "Method not found: x", std::nullopt}),
              R"({"jsonrpc":"2.0","id":null,"error":{"code":-32601,"message":"Method not found: x"}})");
    ToolCallResult success{{{"text", "ok"}}, std::nullopt};
    EXPECT_EQ(toJSON(success).dump(), R"({"content":[{"text":"ok","type":"text"}]})");
    ToolCallResult failure{{{"text", "no"}}, true};
    EXPECT_EQ(toJSON(failure)["isError"], true);
}

TEST(InitializeTest, ReplyBytesAreFixedAndNegotiateTheVersion) {
    // Here result comes before jsonrpc and id, unlike in encodeResultResponse. Comparing parsed
    // JSON would not notice a change in that order.
    EXPECT_EQ(MCPServer::initializeReply(JSONValue(JSON(1)), std::nullopt),
              R"({"result":{"protocolVersion":"2025-11-25","capabilities":{"tools":{"listChanged":true}},)"
              R"("serverInfo":{"name":"vantrel-mcp","version":"0.1.0"}},"jsonrpc":"2.0","id":1})");
    // The quote inside the id must be escaped, or it would end the string early and break the
    // reply.
    EXPECT_NE(MCPServer::initializeReply(JSONValue(JSON("a\"b")), std::nullopt).find(R"("id":"a\"b"})"),
              std::string::npos);
    const auto answer = [](const char* params) {
        return std::string(MCPServer::negotiatedVersion(JSONValue::parse(params)));
    };
    for (const char* known : {"2024-11-05", "2025-03-26", "2025-06-18", "2025-11-25"}) {
        EXPECT_EQ(answer((std::string(R"({"protocolVersion":")") + known + "\"}").c_str()), known);
    }
    // A version the server does not speak is never echoed: the newest it does speak goes back.
    for (const char* params : {R"({"protocolVersion":"banana"})", R"({"protocolVersion":"2024-10-07"})",
                               R"({"protocolVersion":"2099-01-01"})", R"({"protocolVersion":""})",
                               R"({"protocolVersion":5})", "[1]"}) {
        EXPECT_EQ(answer(params), "2025-11-25") << params;
    }
    // A client that sends no params gets the newest version too.
    EXPECT_EQ(MCPServer::negotiatedVersion(std::nullopt), "2025-11-25");
}

// Encodes strings and numbers and turns other kinds into null. The fraction 7.5 is written as it
// is here, although readRequest refuses it as an id.
TEST(InitializeTest, EncodesIds) {
    EXPECT_EQ(MCPServer::encodeIDAsJSON(JSONValue(JSON(3))), "3");
    EXPECT_EQ(MCPServer::encodeIDAsJSON(JSONValue(JSON(7.5))), "7.5");
    EXPECT_EQ(MCPServer::encodeIDAsJSON(JSONValue(JSON("x\"y"))), "\"x\\\"y\"");
    EXPECT_EQ(MCPServer::encodeIDAsJSON(JSONValue(JSON::array())), "null");
    EXPECT_EQ(MCPServer::encodeIDAsJSON(JSONValue::unsignedInteger(18446744073709551615u)),
              "18446744073709551615");
    EXPECT_EQ(MCPServer::encodeIDAsJSON(JSONValue()), "null");
}

}  // namespace
}  // namespace vantrel::mcp
