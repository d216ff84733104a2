#include "Foundation/Numbers.hpp"

#include <clocale>
#include <cmath>
#include <limits>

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

}  // namespace
}  // namespace vantrel
