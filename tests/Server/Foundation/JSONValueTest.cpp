/*
 * Checks which kind JSONValue gives to parsed values and what it writes back. Integral numbers
 * become integers however they are spelled, as long as they fit in 64 signed bits.
 */
#include <gtest/gtest.h>

#include <limits>

#include "Server/Foundation/JSONValue.hpp"

namespace vantrel::mcp {
namespace {

struct NumberCase {
    std::string text;
    JSONValue::Kind kind;
};

// GoogleTest finds this by argument-dependent lookup and shows the JSON text instead of the raw
// bytes of the struct.
void PrintTo(const NumberCase& c, std::ostream* os) {
    *os << c.text;
}

class JSONValueNumberTest : public ::testing::TestWithParam<NumberCase> {};

TEST_P(JSONValueNumberTest, ReadsIntegralNumbersThatFitAsIntegers) {
    EXPECT_EQ(JSONValue::parse(GetParam().text).kind(), GetParam().kind) << GetParam().text;
}

// The limits are tested on both sides: 9223372036854775807 is the largest integer, and one more
// becomes real. 9.3e18 is integral too but lies beyond that limit, while 1e3 is simply 1000.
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
    // 1.0 is written as 1 although it sits inside an array, 2.5 stays as it is, and null survives
    // both as an element and as a member.
    EXPECT_EQ(value.compactText(), R"({"a":[1,null,{"b":2.5,"c":null}]})");
    EXPECT_TRUE(value.json()["a"][0].is_number_integer());
}

TEST(JSONValueTest, NonFiniteDoubleCannotBeWritten) {
    // JSON has no notation for infinity, so an error is required instead of some substitute value.
    EXPECT_THROW(JSONValue(JSON(std::numeric_limits<double>::infinity())).compactText(), JSONEncodeError);
}

}  // namespace
}  // namespace vantrel::mcp
