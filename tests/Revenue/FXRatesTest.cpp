/*
 * Checks currency conversion through a table of rates quoted against one base, its totals and its
 * JSON form, and then the choice of the currency to display. Conversions and totals run mainly on
 * one shared constant table, which also holds a zero and a negative rate. The display tests pass
 * that table, or none, along with a stored code and a locale currency, and expect the first usable
 * one or the euro. One test changes ICU's default locale for the whole process and puts it back at
 * its end.
 */
#include "Core/Revenue/FXRates.hpp"

#include <unicode/locid.h>

#include <gtest/gtest.h>

#include "Core/Revenue/DisplayCurrency.hpp"
#include "tests/support/InMemoryPreferences.hpp"

namespace vantrel {
namespace {

const FXRates table{"EUR", "2024-03-01", {{"EUR", 1}, {"USD", 2}, {"JPY", 160}, {"XXX", 0}, {"NEG", -1}}};

TEST(FXRatesTest, ConvertsThroughTheBaseAndRefusesUnusableSources) {
    EXPECT_EQ(FXRates{}.convert(5, "USD", "USD"), 5);  // same code, even on an empty table
    // 10 USD / 2 gives 5 EUR, and 5 x 160 gives 800 JPY.
    EXPECT_DOUBLE_EQ(*table.convert(10, "USD", "JPY"), 800);
    EXPECT_DOUBLE_EQ(*table.convert(3, "EUR", "USD"), 6);
    EXPECT_EQ(table.convert(1, "XXX", "USD"), std::nullopt);  // a source rate of 0
    EXPECT_EQ(table.convert(1, "NEG", "USD"), std::nullopt);
    EXPECT_EQ(table.convert(1, "USD", "XXX"), 0);  // the target rate is used as it stands
    EXPECT_EQ(table.convert(1, "GBP", "USD"), std::nullopt);
    EXPECT_EQ(table.convert(1, "USD", "GBP"), std::nullopt);
    EXPECT_EQ(table.currencies(), (std::vector<std::string>{"EUR", "JPY", "NEG", "USD", "XXX"}));
    EXPECT_TRUE(table.supports("EUR"));
    // The outer parentheses keep the preprocessor from splitting the macro argument at the commas
    // inside the braces.
    EXPECT_FALSE((FXRates{"EUR", "", {}}.supports("EUR")));  // the base counts only as a key
}

TEST(FXRatesTest, TotalsListWhatTheyCannotConvertInCodeOrder) {
    EXPECT_EQ(table.total({}, "EUR"), (FXRates::Total{0, {}}));
    EXPECT_EQ(FXRates{}.total({{"EUR", 10}}, "EUR"), (FXRates::Total{10, {}}));
    // USD 4 is 2 EUR and EUR 1 stays 1, which makes 3. XXX is in the table, but its rate of 0
    // can't be divided by, so it is listed with the unknown codes.
    const auto total = table.total({{"ZZZ", 1}, {"AAA", 2}, {"USD", 4}, {"EUR", 1}, {"XXX", 9}}, "EUR");
    EXPECT_DOUBLE_EQ(total.total, 3);
    EXPECT_EQ(total.unconverted, (std::vector<std::string>{"AAA", "XXX", "ZZZ"}));
}

TEST(FXRatesTest, JSONNeedsAllThreeKeysAndFiniteRates) {
    const JSON good = parseJSON(R"({"base":"EUR","date":"2024-03-01","rates":{"USD":1.08},"extra":1})");
    EXPECT_EQ(JSONReader(good).as<FXRates>(), (FXRates{"EUR", "2024-03-01", {{"USD", 1.08}}}));
    // In turn: no date, rates given as an array, and a rate given as text.
    for (const char* bad : {R"({"base":"EUR","rates":{}})", R"({"base":"EUR","date":"d","rates":[]})",
                            R"({"base":"EUR","date":"d","rates":{"USD":"1"}})"}) {
        const JSON document = parseJSON(bad);
        EXPECT_THROW(JSONReader(document).as<FXRates>(), JSONDecodeError) << bad;
    }
    const JSON written = toJSON(table);
    EXPECT_EQ(JSONReader(written).as<FXRates>(), table);
}

struct DisplayCase {
    const char* name;
    std::optional<std::string> stored;
    std::optional<std::string> localeCurrency;
    bool withTable;
    std::string expected;
};

class DisplayCurrencyTest : public ::testing::TestWithParam<DisplayCase> {};

TEST_P(DisplayCurrencyTest, StoredChoiceThenShowableLocaleCurrencyThenEuro) {
    testing::InMemoryPreferences preferences;
    // A stored empty string differs from nothing stored: the first is written and must be passed
    // over, the second leaves the key unset.
    if (GetParam().stored)
        DisplayCurrency::set(*GetParam().stored, preferences);
    EXPECT_EQ(DisplayCurrency::current(preferences, GetParam().withTable ? &table : nullptr,
                                       GetParam().localeCurrency),
              GetParam().expected)
        << GetParam().name;
}

// A stored code wins even outside the table (XYZ). A locale currency must be in the table or, with
// no table, in a fixed list that has CHF but not JPY.
INSTANTIATE_TEST_SUITE_P(
    Cases, DisplayCurrencyTest,
    ::testing::Values(DisplayCase{"stored code, unchecked", "XYZ", "USD", true, "XYZ"},
                      DisplayCase{"empty stored code falls through", "", "USD", true, "USD"},
                      DisplayCase{"locale currency in the table", std::nullopt, "JPY", true, "JPY"},
                      DisplayCase{"locale currency outside the table", std::nullopt, "GBP", true, "EUR"},
                      DisplayCase{"no table: a listed currency", std::nullopt, "CHF", false, "CHF"},
                      DisplayCase{"no table: an unlisted currency", std::nullopt, "JPY", false, "EUR"},
                      DisplayCase{"no locale currency", std::nullopt, std::nullopt, true, "EUR"}));

TEST(DisplayCurrencyTest, TheLocaleCurrencyIsICUsAndTheCLocaleHasNone) {
    const icu::Locale saved = icu::Locale::getDefault();
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale::setDefault(icu::Locale("ja_JP"), status);
    EXPECT_EQ(DisplayCurrency::localeCurrencyCode(), "JPY");
    icu::Locale::setDefault(icu::Locale("en_US_POSIX"), status);  // what LANG=C gives
    EXPECT_EQ(DisplayCurrency::localeCurrencyCode(), std::nullopt);
    testing::InMemoryPreferences preferences;
    // With no currency passed in, current asks the locale itself, finds none and ends at EUR.
    EXPECT_EQ(DisplayCurrency::current(preferences, &table), "EUR");
    icu::Locale::setDefault(saved, status);
}

TEST(DisplayCurrencyTest, StoresUnderItsKey) {
    testing::InMemoryPreferences preferences;
    DisplayCurrency::set("GBP", preferences);
    EXPECT_EQ(preferences.string("Revenue.displayCurrency"), "GBP");
}

}  // namespace
}  // namespace vantrel
