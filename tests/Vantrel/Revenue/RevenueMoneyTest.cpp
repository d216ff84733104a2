/*
 * Checks how amounts and counts become text. `full` groups digits as the given locale does,
 * `compact` shortens large amounts and takes no locale, and `count` groups whole numbers. The US
 * and German locales swap comma and point, which shows where the locale has its say.
 */
#include "Vantrel/Revenue/RevenueMoney.hpp"

#include <limits>

#include <gtest/gtest.h>

namespace vantrel::app {
namespace {

const LocaleFormat us("en_US");
const LocaleFormat german("de_DE");

TEST(RevenueMoneyTest, PrefixesStandBeforeTheFullFormInTheLocale) {
    struct Case {
        std::optional<std::string> currency;
        double amount;
        const char* us;
        const char* german;
    };
    // No currency reads as dollars, and a code without a symbol of its own is written out with a
    // space. The minus follows the prefix, and even yen get two decimals.
    const Case cases[] = {
        {std::nullopt, 1234.5, "$1,234.50", "$1.234,50"},
        {"EUR", 1234.5, "\u20AC1,234.50", "\u20AC1.234,50"},
        {"CHF", 1234.5, "CHF 1,234.50", "CHF 1.234,50"},
        {"SEK", 1234.5, "kr 1,234.50", "kr 1.234,50"},
        {"NOK", 1, "kr 1.00", "kr 1,00"},
        {"DKK", 1, "kr 1.00", "kr 1,00"},
        {"JPY", 5, "\u00A55.00", "\u00A55,00"},
        {"CNY", 5, "\u00A55.00", "\u00A55,00"},
        {"AUD", 5, "A$5.00", "A$5,00"},
        {"CAD", 5, "C$5.00", "C$5,00"},
        {"GBP", 5, "\u00A35.00", "\u00A35,00"},
        {"BRL", 1234.5, "BRL 1,234.50", "BRL 1.234,50"},
        {"usd", 1234.5, "usd 1,234.50", "usd 1.234,50"},  // codes match exactly
        {"USD", -12.5, "$-12.50", "$-12,50"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RevenueMoney::full(c.amount, c.currency, us), c.us) << c.amount;
        EXPECT_EQ(RevenueMoney::full(c.amount, c.currency, german), c.german) << c.amount;
    }
}

TEST(RevenueMoneyTest, CompactFormKeepsItsBoundariesInEveryLocale) {
    struct Case {
        double amount;
        const char* text;
    };
    // The unit is chosen from the unrounded amount. 9999.995 is below 10000, so it keeps the long
    // form and rounds to $10000.00; 999950 is below a million, so 999.95 rounds to $1000.0k.
    const Case cases[] = {{12345, "$12.3k"},    {9999.994, "$9999.99"}, {9999.995, "$10000.00"},
                          {10000, "$10.0k"},    {999949, "$999.9k"},    {999950, "$1000.0k"},
                          {999999, "$1000.0k"}, {1000000, "$1.0M"},     {2500000, "$2.5M"},
                          {-12345, "$-12.3k"},  {-0.004, "$-0.00"},     {0, "$0.00"},
                          {1234.5, "$1234.50"}};
    for (const Case& c : cases)
        EXPECT_EQ(RevenueMoney::compact(c.amount, std::nullopt), c.text) << c.amount;
    EXPECT_EQ(RevenueMoney::compact(1234.5, "EUR"), "\u20AC1234.50");
}

TEST(RevenueMoneyTest, CountsGroupAndFiguresThatAreNotFiniteShowADash) {
    EXPECT_EQ(RevenueMoney::count(1234567, us), "1,234,567");
    EXPECT_EQ(RevenueMoney::count(1234567, german), "1.234.567");
    EXPECT_EQ(RevenueMoney::count(0, us), "0");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // The dash stands alone: no currency prefix, and no sign for negative infinity.
    EXPECT_EQ(RevenueMoney::full(nan, "USD", us), "\u2014");
    EXPECT_EQ(RevenueMoney::compact(-inf, "USD"), "\u2014");
}

}  // namespace
}  // namespace vantrel::app
