/*
 * Checks the records that requests and replies are made of: JSON values, the reading of a request,
 * the writing of responses, and the initialize reply. Parsing brings numbers to one form, so that
 * kind() tells integers from reals by value and not by spelling. readRequest() returns a whole
 * request or throws JSONDecodeError. Replies are largely compared as exact text, because the order
 * of members and the absence of unset ones are fixed too.
 */
#include <gtest/gtest.h>

#include "Protocol/JSONValue.hpp"
#include "Protocol/MCPRecords.hpp"
#include "Protocol/MCPServer.hpp"

namespace vantrel::mcp {
namespace {

struct NumberCase {
    std::string text;
    JSONValue::Kind kind;
};

void PrintTo(const NumberCase& c, std::ostream* os) {
    *os << c.text;
}

class JSONValueNumberTest : public ::testing::TestWithParam<NumberCase> {};

TEST_P(JSONValueNumberTest, ReadsIntegralNumbersThatFitAsIntegers) {
    EXPECT_EQ(JSONValue::parse(GetParam().text).kind(), GetParam().kind) << GetParam().text;
}

// An integral value is an integer however it is written, as long as it fits in signed 64 bits: 1e3
// is 1000. The largest that fits is 2^63 - 1, about 9.22e18, so 2^63 and 9.3e18 become reals.
INSTANTIATE_TEST_SUITE_P(
    Cases, JSONValueNumberTest,
    ::testing::Values(NumberCase{"7", JSONValue::Kind::integer},
                      NumberCase{"7.0", JSONValue::Kind::integer},  // integral, so an int
                      NumberCase{"7.5", JSONValue::Kind::real},
                      NumberCase{"-9223372036854775808", JSONValue::Kind::integer},
                      NumberCase{"9223372036854775807", JSONValue::Kind::integer},
                      NumberCase{"9223372036854775808", JSONValue::Kind::real},  // 2^63
                      NumberCase{"9.3e18", JSONValue::Kind::real},
                      NumberCase{"1e3", JSONValue::Kind::integer},
                      NumberCase{"true", JSONValue::Kind::boolean}, NumberCase{"null", JSONValue::Kind::null},
                      NumberCase{"\"7\"", JSONValue::Kind::string}));

TEST(JSONValueTest, NormalFormReachesNestedValuesAndKeepsNestedNull) {
    const auto value = JSONValue::parse(R"({"a":[1.0,null,{"b":2.5,"c":null}]})");
    // The 1.0 inside the array comes out as 1, and both nulls stay where they were.
    EXPECT_EQ(value.compactText(), R"({"a":[1,null,{"b":2.5,"c":null}]})");
    // The stored value must be an integer itself, not a real that merely prints without a
    // fraction.
    EXPECT_TRUE(value.json()["a"][0].is_number_integer());
}

TEST(JSONValueTest, NonFiniteDoubleCannotBeWritten) {
    // JSON has no spelling for infinity, so writing it has to fail rather than give altered text.
    EXPECT_THROW(JSONValue(JSON(std::numeric_limits<double>::infinity())).compactText(), JSONEncodeError);
}

TEST(RequestTest, ReadsIdsOfEveryKindAndTreatsNullAsAbsent) {
    EXPECT_EQ(readRequest(R"({"jsonrpc":"2.0","id":7,"method":"ping"})").id->kind(),
              JSONValue::Kind::integer);
    EXPECT_EQ(readRequest(R"({"jsonrpc":"2.0","id":7.5,"method":"ping"})").id->kind(), JSONValue::Kind::real);
    EXPECT_EQ(readRequest(R"({"jsonrpc":"2.0","id":"a","method":"ping"})").id->kind(),
              JSONValue::Kind::string);
    // Reading keeps even a boolean id; it is the writing of the initialize reply that turns such
    // an id into null.
    EXPECT_EQ(readRequest(R"({"jsonrpc":"2.0","id":true,"method":"ping"})").id->kind(),
              JSONValue::Kind::boolean);
    // Null and missing mean the same for id and params, so a request with a null id looks like a
    // notification.
    EXPECT_FALSE(readRequest(R"({"jsonrpc":"2.0","id":null,"method":"ping"})").id);
    EXPECT_FALSE(readRequest(R"({"jsonrpc":"2.0","method":"ping"})").id);
    EXPECT_FALSE(readRequest(R"({"jsonrpc":"2.0","id":1,"method":"ping","params":null})").params);
    // The version is only read, not compared with 2.0, and the unknown member is ignored. Params
    // may be an array as well as an object.
    const auto request = readRequest(R"({"jsonrpc":"1.0","id":1,"method":"x","params":[1,2],"extra":{}})");
    EXPECT_EQ(request.jsonrpc, "1.0");
    EXPECT_EQ(request.method, "x");
    EXPECT_TRUE(request.params->isArray());
}

class BadRequestTest : public ::testing::TestWithParam<std::string> {};

// One bad member is enough to throw, so a caller never gets a request with gaps in it.
TEST_P(BadRequestTest, FailsAsAWhole) {
    EXPECT_THROW(readRequest(GetParam()), JSONDecodeError) << GetParam();
}

// Both jsonrpc and method must be there and be strings. A null method fails as a missing one does,
// while null is accepted for id and params.
INSTANTIATE_TEST_SUITE_P(Cases, BadRequestTest,
                         ::testing::Values("", "\r", "[1]", "\"ping\"", R"({"id":1,"method":"ping"})",
                                           R"({"jsonrpc":"2.0","id":1})",
                                           R"({"jsonrpc":2,"id":1,"method":"p"})",
                                           R"({"jsonrpc":"2.0","id":1,"method":5})",
                                           R"({"jsonrpc":"2.0","method":null})", R"({"jsonrpc":"2.0",)"));

TEST(ResponseTest, WritesMembersInOrderAndLeavesOutAbsentOnes) {
    // Here jsonrpc comes before id, an order that sorting the members by name would not give.
    EXPECT_EQ(encodeResultResponse(JSONValue(JSON(3)), JSON::object()),
              R"({"jsonrpc":"2.0","id":3,"result":{}})");
    // A null result is still written: a response without the member would not show that the call
    // succeeded.
    EXPECT_EQ(encodeResultResponse(JSONValue(JSON("a")), JSON()),
              R"({"jsonrpc":"2.0","id":"a","result":null})");
    // An empty id is written as null, but the unset last field of the error leaves no member
    // behind.
    EXPECT_EQ(encodeErrorResponse(JSONValue(), JSONRPCError{-32601, "Method not found: x", std::nullopt}),
              R"({"jsonrpc":"2.0","id":null,"error":{"code":-32601,"message":"Method not found: x"}})");
    // With isError unset the member is left out altogether, not written as false or null.
    ToolCallResult success{{{"text", "ok"}}, std::nullopt};
    EXPECT_EQ(toJSON(success).dump(), R"({"content":[{"text":"ok","type":"text"}]})");
    ToolCallResult failure{{{"text", "no"}}, true};
    EXPECT_EQ(toJSON(failure)["isError"], true);
}

TEST(InitializeTest, ReplyBytesAreFixedAndEchoTheVersion) {
    // Without params the default version is used. The text is compared byte for byte, with result
    // first and id last.
    EXPECT_EQ(MCPServer::initializeReply(JSONValue(JSON(1)), std::nullopt),
              R"({"result":{"protocolVersion":"2025-06-18","capabilities":{"tools":{"listChanged":true}},)"
              R"("serverInfo":{"name":"vantrel-mcp","version":"0.1.0"}},"jsonrpc":"2.0","id":1})");
    const auto echoed = MCPServer::initializeReply(JSONValue(JSON("a\"b")),
                                                   JSONValue::parse(R"({"protocolVersion":"2024-11-05"})"));
    EXPECT_NE(echoed.find(R"("protocolVersion":"2024-11-05")"), std::string::npos);
    EXPECT_NE(echoed.find(R"("id":"a\"b"})"), std::string::npos);
    // An empty version, one that is not a string, and params that are not an object all fall back
    // to the default instead of failing.
    for (const char* params : {R"({"protocolVersion":""})", R"({"protocolVersion":5})", "[1]"}) {
        EXPECT_NE(MCPServer::initializeReply(JSONValue(JSON(true)), JSONValue::parse(params))
                      .find(R"("protocolVersion":"2025-06-18")"),
                  std::string::npos)
            << params;
    }
    // A boolean cannot serve as an id in the reply, so null is written in its place.
    EXPECT_TRUE(MCPServer::initializeReply(JSONValue(JSON(true)), std::nullopt).ends_with(R"("id":null})"));
}

TEST(InitializeTest, EscapesTextAndEncodesIds) {
    EXPECT_EQ(MCPServer::escapeJSONString("a\tb\nc\rd\"e\\f/g\x01h\x7f\xc3\xa9"),
              "a\\tb\\nc\\rd\\\"e\\\\f/g\\u0001h\x7f\xc3\xa9");
    EXPECT_EQ(MCPServer::escapeJSONString(""), "");
    // The result is JSON text ready to be put into a reply, so a string id brings its own quotes
    // and escapes.
    EXPECT_EQ(MCPServer::encodeIDAsJSON(JSONValue(JSON(3))), "3");
    EXPECT_EQ(MCPServer::encodeIDAsJSON(JSONValue(JSON(7.5))), "7.5");
    EXPECT_EQ(MCPServer::encodeIDAsJSON(JSONValue(JSON("x\"y"))), "\"x\\\"y\"");
    // An array is no usable id and is written as null, the same as an empty value.
    EXPECT_EQ(MCPServer::encodeIDAsJSON(JSONValue(JSON::array())), "null");
    EXPECT_EQ(MCPServer::encodeIDAsJSON(JSONValue()), "null");
}

}  // namespace
}  // namespace vantrel::mcp
