#include "Core/Foundation/Numbers.hpp"

#include <clocale>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace vantrel {
namespace {

TEST(NumbersTest, FixedDecimalsRoundAsPrintfInTheCLocale) {
    EXPECT_EQ(numbers::formatFixed(1.0, 2), "1.00");
    EXPECT_EQ(numbers::formatFixed(0.6, 2), "0.60");
    EXPECT_EQ(numbers::formatFixed(1.15, 2), "1.15");
    EXPECT_EQ(numbers::formatFixed(1234.5, 2), "1234.50");
    EXPECT_EQ(numbers::formatFixed(0.003 + 0.0075, 3), "0.010");  // just below 0.0105
    EXPECT_EQ(numbers::formatFixed(0.0, 4), "0.0000");
    EXPECT_EQ(numbers::formatFixed(-0.5, 1), "-0.5");
}

TEST(NumbersTest, ShortestTextReadsBackToTheSameValue) {
    EXPECT_EQ(numbers::formatShortest(0.3), "0.3");
    EXPECT_EQ(numbers::formatShortest(1.0), "1");
    EXPECT_EQ(numbers::formatShortest(-2.5), "-2.5");
    EXPECT_EQ(numbers::formatShortest(0.1 + 0.2), "0.30000000000000004");
}

TEST(NumbersTest, TextsDoNotFollowTheProcessLocale) {
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    const std::string saved = previous ? previous : "C";
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") == nullptr)
        GTEST_SKIP() << "no German locale installed";
    EXPECT_EQ(numbers::formatFixed(1.5, 2), "1.50");
    std::setlocale(LC_NUMERIC, saved.c_str());
}

struct IntegerCase {
    std::string text;
    std::optional<std::int64_t> expected;
};

class StrictIntegerTest : public ::testing::TestWithParam<IntegerCase> {};

TEST_P(StrictIntegerTest, ReadsASignAndDigitsOnly) {
    EXPECT_EQ(numbers::parseStrictInteger(GetParam().text), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, StrictIntegerTest,
                         ::testing::Values(IntegerCase{"+3", 3}, IntegerCase{"-2", -2}, IntegerCase{"0", 0},
                                           IntegerCase{"9223372036854775807", INT64_MAX},
                                           IntegerCase{"-9223372036854775808", INT64_MIN},
                                           IntegerCase{"9223372036854775808", std::nullopt},
                                           IntegerCase{"1.0", std::nullopt}, IntegerCase{"3 ", std::nullopt},
                                           IntegerCase{" 3", std::nullopt}, IntegerCase{"", std::nullopt},
                                           IntegerCase{"+", std::nullopt}, IntegerCase{"+-1", std::nullopt},
                                           IntegerCase{"1,000", std::nullopt},
                                           IntegerCase{"1e3", std::nullopt}));

struct NumberCase {
    std::string text;
    std::optional<double> expected;
};

class CNumberTest : public ::testing::TestWithParam<NumberCase> {};

TEST_P(CNumberTest, ReadsWhatStrtodConsumesWholeInTheCLocale) {
    EXPECT_EQ(numbers::parseCNumber(GetParam().text), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CNumberTest,
    ::testing::Values(NumberCase{"12.34", 12.34}, NumberCase{"-0.7", -0.7}, NumberCase{"1e3", 1000},
                      NumberCase{"0x1p3", 8}, NumberCase{"+5", 5}, NumberCase{"12,34", std::nullopt},
                      NumberCase{" 1", std::nullopt}, NumberCase{"1 ", std::nullopt},
                      NumberCase{"", std::nullopt}, NumberCase{"1e999", std::nullopt},
                      NumberCase{"1e-999", std::nullopt},
                      // Not numbers although strtod reads them: they would poison every sum.
                      NumberCase{"nan", std::nullopt}, NumberCase{"inf", std::nullopt},
                      NumberCase{"-Infinity", std::nullopt}));

TEST(NumbersTest, CNumbersDoNotFollowTheProcessLocale) {
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    const std::string saved = previous ? previous : "C";
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") == nullptr)
        GTEST_SKIP() << "no German locale installed";
    EXPECT_EQ(numbers::parseCNumber("1.5"), 1.5);
    EXPECT_EQ(numbers::parseCNumber("1,5"), std::nullopt);
    std::setlocale(LC_NUMERIC, saved.c_str());
}

}  // namespace
}  // namespace vantrel
