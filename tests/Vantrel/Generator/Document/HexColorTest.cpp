// The hex form of colours: the parser's layouts and fallbacks, and the writer's rounding.
#include <gtest/gtest.h>

#include "Vantrel/Generator/Document/HexColor.hpp"

namespace vantrel::app {
namespace {

struct HexCase {
    const char* text;
    HexColor expected;
};

class HexParsing : public ::testing::TestWithParam<HexCase> {};

TEST_P(HexParsing, ReadsTheLayoutTheLengthNames) {
    const HexColor parsed = HexColor::fromHex(GetParam().text);
    const HexColor& expected = GetParam().expected;
    EXPECT_DOUBLE_EQ(parsed.red, expected.red) << GetParam().text;
    EXPECT_DOUBLE_EQ(parsed.green, expected.green) << GetParam().text;
    EXPECT_DOUBLE_EQ(parsed.blue, expected.blue) << GetParam().text;
    EXPECT_DOUBLE_EQ(parsed.alpha, expected.alpha) << GetParam().text;
}

constexpr double b(int value) {
    return value / 255.0;
}

INSTANTIATE_TEST_SUITE_P(
    Table, HexParsing,
    ::testing::Values(HexCase{"#FF8000", {1, b(128), 0, 1}}, HexCase{"FF8000", {1, b(128), 0, 1}},
                      HexCase{"#0A141E28", {b(10), b(20), b(30), b(40)}},
                      HexCase{"#ff8000", {1, b(128), 0, 1}},  // either case
                      HexCase{"#FFF", {1, 1, 1, 1}},          // three digits: white
                      HexCase{"", {1, 1, 1, 1}}, HexCase{"#", {1, 1, 1, 1}},
                      HexCase{"##FF8000", {1, 1, 1, 1}},                  // seven characters after one #
                      HexCase{"GGGGGG", {0, 0, 0, 1}},                    // no digit: the number 0
                      HexCase{"12345G", {b(0x01), b(0x23), b(0x45), 1}},  // digits up to the G
                      HexCase{"0x1234", {0, b(0x12), b(0x34), 1}},        // a 0x prefix is skipped
                      HexCase{"\u00C4\u00C4\u00C4\u00C4\u00C4\u00C4", {0, 0, 0, 1}}));  // six characters

TEST(HexColorTest, WritesSixUpperCaseDigitsRoundingHalvesUp) {
    EXPECT_EQ((HexColor{1, 0.5, 0, 1}.hexString()), "#FF8000");
    EXPECT_EQ((HexColor{0.2, 0.4, 0.6, 0.5}.hexString()), "#336699");  // no opacity
    EXPECT_EQ((HexColor{1.2, -0.1, 0.5, 1}.hexString()), "#FF0080");   // clamped to 0…255
    for (const char* text : {"#0A141E", "#FFFFFF", "#7F7F80", "#52453ADC"}) {
        const std::string once = HexColor::fromHex(text).hexString();
        EXPECT_EQ(HexColor::fromHex(once).hexString(), once) << text;
    }
}

}  // namespace
}  // namespace vantrel::app
