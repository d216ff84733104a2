/*
 * Pins down how an amount written as decimal text becomes a whole number of minor units, and how
 * that number reads back as a double. One table of cases runs the text through product with a
 * count and a number of digits, and expects either the exact integer or nullopt, for text it
 * refuses and for results that don't fit. Two further tests cover the digits chosen for a currency
 * code and the double read from an amount.
 */
#include "Core/Revenue/CurrencyAmount.hpp"

#include <string>

#include <gtest/gtest.h>

namespace vantrel {
namespace {

struct ProductCase {
    std::string amount;
    std::int64_t count;
    int digits;
    std::optional<std::int64_t> expected;
};

class CurrencyAmountProductTest : public ::testing::TestWithParam<ProductCase> {};

// The price isn't rounded before it is multiplied: 0.695 x 1000 is 695.00 and so 69500, whereas
// rounding first would make it 0.70 and give 70000.
TEST_P(CurrencyAmountProductTest, CountsWholeMinorUnitsOfTheDecimalAsWritten) {
    const auto& c = GetParam();
    EXPECT_EQ(CurrencyAmount::product(c.amount, c.count, c.digits), c.expected)
        << c.amount << " x " << c.count << " at " << c.digits << " digits";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CurrencyAmountProductTest,
    ::testing::Values(
        ProductCase{"1.40", 3, 2, 420}, ProductCase{"0.7", 1, 2, 70}, ProductCase{"-0.70", 2, 2, -140},
        ProductCase{"0.70", -2, 2, -140}, ProductCase{"+.5", 1, 2, 50}, ProductCase{"3.", 1, 2, 300},
        ProductCase{"140", 3, 0, 420}, ProductCase{"1.235", 1, 3, 1235},
        // Finer than the currency: the product rounds half away from zero, once.
        ProductCase{"0.695", 1000, 2, 69500}, ProductCase{"0.005", 1, 2, 1}, ProductCase{"-0.005", 1, 2, -1},
        ProductCase{"0.0049", 1, 2, 0}, ProductCase{"0.4", 1, 0, 0}, ProductCase{"0.5", 1, 0, 1},
        // Trailing zeros cost no range; forms strtod reads go through their double.
        ProductCase{"1.40000000000000000000000", 1, 2, 140}, ProductCase{"1e3", 2, 2, 200000},
        ProductCase{"0x1p3", 1, 2, 800},
        // The range of minor units is that of a signed 64-bit integer.
        ProductCase{"92233720368547758.07", 1, 2, INT64_MAX},
        ProductCase{"92233720368547758.08", 1, 2, std::nullopt}, ProductCase{"1e308", 10, 2, std::nullopt},
        ProductCase{"4611686018427387904", 2, 0, std::nullopt}, ProductCase{"x", 1, 2, std::nullopt},
        ProductCase{"", 1, 2, std::nullopt}, ProductCase{" 1", 1, 2, std::nullopt},
        ProductCase{"1,40", 1, 2, std::nullopt}, ProductCase{"nan", 1, 2, std::nullopt}));

TEST(CurrencyAmountTest, KnowsEachCurrencysMinorDigits) {
    EXPECT_EQ(CurrencyAmount::minorDigitsOf("USD"), 2);
    EXPECT_EQ(CurrencyAmount::minorDigitsOf("EUR"), 2);
    EXPECT_EQ(CurrencyAmount::minorDigitsOf("JPY"), 0);
    EXPECT_EQ(CurrencyAmount::minorDigitsOf("KRW"), 0);
    EXPECT_EQ(CurrencyAmount::minorDigitsOf("KWD"), 3);
    EXPECT_EQ(CurrencyAmount::minorDigitsOf("BHD"), 3);
    EXPECT_EQ(CurrencyAmount::minorDigitsOf("usd"), 2);
    // What is no currency code reads as two digits, the common case.
    EXPECT_EQ(CurrencyAmount::minorDigitsOf(""), 2);
    EXPECT_EQ(CurrencyAmount::minorDigitsOf("US Dollar"), 2);
    // Three bytes but only two characters, so a check of the byte length alone would take it for a
    // code.
    EXPECT_EQ(CurrencyAmount::minorDigitsOf("U\xc3\x9f"), 2);
}

// Exact equality is meant here: 420 units at 2 digits must give the same double as the literal
// 4.2, not a neighbour of it.
TEST(CurrencyAmountTest, ReadsAsTheNearestDoubleOfTheDecimal) {
    EXPECT_EQ((CurrencyAmount{420, 2}.value()), 4.2);
    EXPECT_EQ((CurrencyAmount{30, 2}.value()), 0.3);
    EXPECT_EQ((CurrencyAmount{4'200'000, 2}.value()), 42000);
    EXPECT_EQ((CurrencyAmount{1235, 3}.value()), 1.235);
    EXPECT_EQ((CurrencyAmount{-420, 0}.value()), -420);
}

}  // namespace
}  // namespace vantrel
