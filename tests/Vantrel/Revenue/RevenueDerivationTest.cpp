/*
 * Feeds hand-made sales rows and funnel figures through RevenueDerivation and checks the totals,
 * breakdowns and series that come out. Most tests wrap an ingest in a World, adjust its selection,
 * rates or funnel, and then call derive(), which reads those fields afresh on each call.
 * Parameterised suites cover currency conversion, sums that would leave their numeric range, and
 * the filters. Two tests call ingestRevenue directly, because they need to name the library's
 * other apps. A few exercise the static helpers for daily totals, flags and country names on their
 * own.
 */
#include "Vantrel/Revenue/RevenueDerivation.hpp"

#include <cmath>
#include <functional>

#include <gtest/gtest.h>

#include "tests/Vantrel/Revenue/RevenueTestRows.hpp"

namespace vantrel::app {
namespace {

using namespace testing;
using Selection = RevenueDerivation::Selection;
using Status = SalesReportService::DayResult::Status;

// Amounts are per one EUR, so EUR 1 becomes USD 2 and USD 1 becomes EUR 0.5. The conversion and
// overflow cases below depend on these ratios.
const FXRates rates{"EUR", "2026-03-01", {{"EUR", 1.0}, {"USD", 2.0}, {"GBP", 0.5}}};

// Holds the inputs of one derivation. The defaults select USD with no filter, so a test sets just
// the field it is about before calling derive().
struct World {
    explicit World(RevenueIngest days) : ingest(std::move(days)) {}
    // derive() dereferences both current and previous, so neither may be null, even when a test
    // has no earlier window.
    RevenueIngest ingest;
    AnalyticsReportService::FunnelData funnel;
    // The final true switches currency conversion on, but storeRates starts empty, so nothing is
    // converted until a test supplies a table as well.
    Selection selection{"USD", {}, {}, {}, true};
    std::optional<FXRates> storeRates;

    RevenueDerivation::Output derive() const {
        // The rates go in as a pointer to this World's own optional, or null when there is none.
        // The Output is returned by value, so tests may bind a reference to its derived member:
        // that keeps the whole temporary alive.
        return RevenueDerivation::derive({*ingest.current, *ingest.previous, funnel, selection,
                                          storeRates ? &*storeRates : nullptr, bundleId});
    }
};

// Builds count rows of one unit each, with amounts falling from 100, so generation order is also
// rank order. Codes run AA to AZ and then BA: i = 27 gives "BB" and 73. Amounts stay positive only
// up to a count of 100.
std::vector<Sale> countries(int count) {
    std::vector<Sale> sales;
    for (int i = 0; i < count; ++i) {
        const std::string code{char('A' + i / 26), char('A' + i % 26)};
        sales.push_back({code, 1, std::to_string(100 - i)});
    }
    return sales;
}

TEST(RevenueDerivationTest, TenCountriesThenOther) {
    // The third value is the number of units expected in "Other", which equals the number of
    // countries folded into it; -1 means there must be no such slice. The list is also limited at
    // ten named countries, so 11 and 25 countries both give 11 slices.
    for (const auto& [count, slices, otherUnits] :
         std::vector<std::tuple<int, std::size_t, std::int64_t>>{{10, 10, -1}, {11, 11, 1}, {25, 11, 15}}) {
        World world{ingestOf({dayOf(1, countries(count))})};
        const auto top = world.derive().derived.topCountries;
        // Asserted rather than expected, so that front() and back() below are not reached on an
        // empty list.
        ASSERT_EQ(top.size(), slices) << count;
        EXPECT_EQ(top.front().country, "AA");
        if (otherUnits < 0) {
            EXPECT_NE(top.back().country, "Other");
            continue;
        }
        EXPECT_EQ(top.back().country, "Other");
        EXPECT_EQ(top.back().units, otherUnits);
        // Adds up the rows from the eleventh on. With 25 countries that is 90 down to 76, or 1245
        // over 15 units.
        double tail = 0;
        for (int i = 10; i < count; ++i)
            tail += 100 - i;
        EXPECT_DOUBLE_EQ(top.back().proceeds, tail);
    }
}

TEST(RevenueDerivationTest, SixSourcesThenOther) {
    // Six sources fit exactly; the seventh is the first to be folded. Unlike the countries above,
    // the limit here is six.
    for (const int count : {6, 7}) {
        World world{ingestOf({dayOf(1, {{}})})};
        for (int i = 0; i < count; ++i)
            world.funnel.engagementRows.push_back(AnalyticsReportRow(
                {{"Source Type", "Source " + std::to_string(i)}, {"Impressions", std::to_string(10 - i)}}));
        const auto sources = world.derive().derived.topImpressionSources;
        ASSERT_EQ(sources.size(), count == 6 ? 6u : 7u);
        EXPECT_EQ(sources.front(), (RevenueDerivation::SourceSlice{"Source 0", 10}));
        // With seven sources the last one, "Source 6", has 10 - 6 = 4 impressions and becomes
        // "Other" alone. With six, "Source 5" keeps its own name and its 5.
        const RevenueDerivation::SourceSlice last = count == 6 ? RevenueDerivation::SourceSlice{"Source 5", 5}
                                                               : RevenueDerivation::SourceSlice{"Other", 4};
        EXPECT_EQ(sources.back(), last);
    }
}

// One setting of the conversion switch and rate table, with the results for the same two sales
// rows.
struct ConversionCase {
    const char* name;
    bool converts;
    std::optional<FXRates> storeRates;
    double proceeds;  // USD 3 + EUR 1
    bool ratesInUse;
    // Currencies that were meant to be converted but could not be. It stays empty when conversion
    // is off, although the EUR row is left out then too.
    std::vector<std::string> unconverted;
    // The EUR row is the only one of its SKU, so that SKU gets a slice only when its amount can be
    // converted: 2 slices if so, otherwise 1.
    std::size_t skuSlices;
};

class RevenueConversionTest : public ::testing::TestWithParam<ConversionCase> {};

TEST_P(RevenueConversionTest, AmountsComeIntoTheSelectedCurrencyOrAreLeftOut) {
    const auto& c = GetParam();
    World world{ingestOf({dayOf(1, {{"US", 1, "3"}, {"DE", 1, "1", "EUR", "com.example.app.de"}})})};
    world.selection.convertsCurrencies = c.converts;
    world.storeRates = c.storeRates;
    const auto output = world.derive();
    EXPECT_DOUBLE_EQ(output.derived.totalProceeds, c.proceeds);
    // Units need no currency, so both rows count in each case, even when the EUR amount is left
    // out. The list of available currencies is likewise the same in each case.
    EXPECT_EQ(output.derived.totalUnits, 2);
    EXPECT_EQ(output.ratesInUse.has_value(), c.ratesInUse);
    EXPECT_EQ(output.derived.unconvertedCurrencies, c.unconverted);
    EXPECT_EQ(output.derived.skuBreakdown.size(), c.skuSlices);
    EXPECT_EQ(output.derived.availableCurrencies, (std::vector<std::string>{"USD", "EUR"}));
}

// Works on a copy, so the shared table keeps USD for the other cases.
FXRates withoutUSD() {
    FXRates table = rates;
    table.rates.erase("USD");
    return table;
}

// With the rates on, 3 + 1 × 2 = 5. A table that lacks the target currency behaves like no table
// at all: the total stays at 3, EUR is reported as unconverted and ratesInUse is false.
INSTANTIATE_TEST_SUITE_P(
    Cases, RevenueConversionTest,
    ::testing::Values(ConversionCase{"off", false, rates, 3, false, {}, 1},
                      ConversionCase{"on", true, rates, 5, true, {}, 2},
                      ConversionCase{"targetMissing", true, withoutUSD(), 3, false, {"EUR"}, 1},
                      ConversionCase{"noRates", true, std::nullopt, 3, false, {"EUR"}, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// The amount in a row is per unit, so -1 unit at 2 gives proceeds of -2. The units cancel out at 1
// - 1 = 0, yet hasData stays true. The free GBP row brings in no money, and GBP is therefore not
// offered as a currency.
TEST(RevenueDerivationTest, FreeDownloadsAndRefunds) {
    World world{ingestOf({dayOf(1, {{"FR", 1, "0", "GBP"}}), dayOf(2, {{"US", -1, "2"}})})};
    const auto& derived = world.derive().derived;
    EXPECT_EQ(derived.totalUnits, 0);
    EXPECT_EQ(derived.totalPaidUnits, 0);
    EXPECT_DOUBLE_EQ(derived.totalProceeds, -2);
    EXPECT_TRUE(derived.hasData);
    EXPECT_EQ(derived.activeCountryCount, 1);  // the free download's; a refund is no activity
    EXPECT_EQ(derived.availableCurrencies, (std::vector<std::string>{"USD"}));
    ASSERT_EQ(derived.dailySeries.size(), 2u);
    EXPECT_EQ(derived.dailySeries[1].proceeds, -2);
}

// Ten units at 1e308 overflow a double, and "nan" is not a usable amount. Both rows lose their
// money but keep their units: 10 + 1 + 1 = 12, with proceeds of 2 from the one good row.
TEST(RevenueDerivationTest, AnAmountOutOfRangeCountsAsUnconvertible) {
    World world{ingestOf({dayOf(1, {{"US", 10, "1e308"}, {"US", 1, "2"}}), dayOf(2, {{"US", 1, "nan"}})})};
    const auto& derived = world.derive().derived;
    EXPECT_DOUBLE_EQ(derived.totalProceeds, 2);
    EXPECT_TRUE(std::isfinite(derived.topCountries.at(0).proceeds));
    EXPECT_EQ(derived.totalUnits, 12);
    EXPECT_EQ(derived.availableCurrencies, (std::vector<std::string>{"USD"}));
}

// Sales for a current and a previous window, the totals that must survive, and the rows that must
// be named as left out. The last flag of a left-out row is true when the row belongs to the
// previous window.
struct LeftOutCase {
    const char* name;
    std::vector<SalesReportService::DayResult> current;
    std::vector<SalesReportService::DayResult> previous;
    double totalProceeds;
    std::int64_t totalUnits;
    double previousProceeds;
    std::vector<RevenueDerivation::LeftOutRow> leftOut;
};

class RevenueLeftOutTest : public ::testing::TestWithParam<LeftOutCase> {};

// A row that would carry a sum past the range of a double or of 64 bits is left out of it and named;
// no total turns infinite or wraps.
TEST_P(RevenueLeftOutTest, ARowThatWouldCarryASumOutOfRangeIsLeftOutAndNamed) {
    const auto& c = GetParam();
    const auto& derived = World{ingestOf(c.current, c.previous)}.derive().derived;
    EXPECT_EQ(derived.totalProceeds, c.totalProceeds);
    EXPECT_EQ(derived.totalUnits, c.totalUnits);
    EXPECT_EQ(derived.previousTotalProceeds, c.previousProceeds);
    EXPECT_EQ(derived.leftOutRows, c.leftOut);
    // The series must leave out the same money as the total, or the chart and the headline figure
    // would disagree. The comparison is exact, which works because the case amounts add up without
    // rounding.
    double series = 0;
    for (const auto& point : derived.dailySeries)
        series += point.proceeds;
    EXPECT_EQ(series, derived.totalProceeds);
    for (const auto& slice : derived.topCountries)
        EXPECT_TRUE(std::isfinite(slice.proceeds)) << slice.country;
}

// A double ends near 1.8e308, so a second 1e308 does not fit, whether it falls on the same day or
// a later one. Signed 64 bits end at 9,223,372,036,854,775,807: two lots of 5e18 pass that, and
// after 9,223,372,036,854,775,000 only 807 units of room are left, too few for 1000 or 2000. Those
// two rows still bring their money, 1000 × 0.5 + 2000 × 0.25 = 1000. In each case the row that
// comes first is kept and the later one is named.
INSTANTIATE_TEST_SUITE_P(
    Cases, RevenueLeftOutTest,
    ::testing::Values(
        LeftOutCase{"ProceedsOfOneDay",
                    {dayOf(1, {{"US", 1, "1e308"}, {"DE", 1, "1e308"}})},
                    {},
                    1e308,
                    2,  // the row's money is left out, its units still count
                    0,
                    {{march(1), bundleId, "DE", false}}},
        LeftOutCase{"ProceedsOfTheWindow",
                    {dayOf(1, {{"US", 1, "1e308"}}), dayOf(2, {{"US", 1, "1e308"}})},
                    {},
                    1e308,
                    2,
                    0,
                    {{march(2), bundleId, "US", false}}},
        LeftOutCase{
            "Units",
            {dayOf(1, {{"US", 5'000'000'000'000'000'000, "0"}, {"JP", 5'000'000'000'000'000'000, "0"}})},
            {},
            0,
            5'000'000'000'000'000'000,
            0,
            {{march(1), bundleId, "JP", false}}},
        // One outlier's units pushed every later row of its day out, money included.
        LeftOutCase{
            "UnitsKeepTheirRowsMoney",
            {dayOf(1, {{"US", 9'223'372'036'854'775'000, "0"}, {"DE", 1000, "0.5"}, {"FR", 2000, "0.25"}})},
            {},
            1000,
            9'223'372'036'854'775'000,
            0,
            {{march(1), bundleId, "DE", false}, {march(1), bundleId, "FR", false}}},
        LeftOutCase{"PreviousWindow",
                    {dayOf(3, {{"US", 1, "2"}})},
                    {dayOf(1, {{"US", 1, "1e308"}}), dayOf(2, {{"FR", 1, "1e308"}})},
                    2,
                    1,
                    1e308,
                    {{march(2), bundleId, "FR", true}}}),
    [](const auto& info) { return std::string(info.param.name); });

// Makes one engagement row from strings, as the report delivers its figures. The date may be
// empty, for cases where the day does not matter.
AnalyticsReportRow engagement(const std::string& date, const std::string& source,
                              const std::string& impressions, const std::string& unique = "0") {
    return AnalyticsReportRow({{"Date", date},
                               {"Source Type", source},
                               {"Impressions", impressions},
                               {"Impressions Unique Device", unique}});
}

// A change to the default World and the figures it must cause to be left out. A left-out figure
// carries an optional day, a source or currency, which may be empty, and the name of the sum.
struct LeftOutFigureCase {
    const char* name;
    std::function<void(World&)> setUp;
    std::vector<RevenueDerivation::LeftOutFigure> leftOut;
};

class RevenueLeftOutFigureTest : public ::testing::TestWithParam<LeftOutFigureCase> {};

// A figure that would carry a sum of the currencies, the sources, the funnel's days or the chart's
// totals out of range is left out of that sum and named; the rows stay in the sales totals.
TEST_P(RevenueLeftOutFigureTest, AFigureThatWouldCarryASumOutOfRangeIsNamed) {
    const auto& c = GetParam();
    World world{ingestOf({dayOf(1, {{"US", 1, "2"}})})};
    // Runs before derive() and may replace the ingest itself, as the currency case does.
    c.setUp(world);
    const auto& derived = world.derive().derived;
    EXPECT_EQ(derived.leftOutFigures, c.leftOut);
    EXPECT_TRUE(derived.leftOutRows.empty());
    for (const auto& slice : derived.topImpressionSources)
        EXPECT_GT(slice.value, 0) << slice.source;  // no sum wrapped
}

constexpr const char* kHuge = "5000000000000000000";  // two of them pass the 64-bit range

INSTANTIATE_TEST_SUITE_P(
    Cases, RevenueLeftOutFigureTest,
    ::testing::Values(LeftOutFigureCase{"nothing", [](World&) {}, {}},
                      LeftOutFigureCase{
                          "currencySum",
                          [](World& world) {
                              // In EUR each row is 0.5e308 and the two add up to 1e308, which
                              // fits. The sum per original currency stays in USD and would reach
                              // 2e308, so only that figure is named and no sales row is left out.
                              world.ingest = ingestOf({dayOf(1, {{"US", 1, "1e308"}, {"DE", 1, "1e308"}})});
                              world.selection.currency = "EUR";  // at half: the totals take both
                              world.storeRates = rates;
                          },
                          {{march(1), "USD", "Proceeds by currency"}}},
                      LeftOutFigureCase{"sourceSum",
                                        [](World& world) {
                                            world.funnel.engagementRows = {
                                                engagement("2026-03-01", "App Store Search", kHuge),
                                                engagement("2026-03-02", "App Store Search", kHuge)};
                                        },
                                        {{march(2), "App Store Search", "Impressions"}}},
                      LeftOutFigureCase{"otherSources",
                                        [](World& world) {
                                            // Six sources are listed by name and three go to
                                            // "Other". Two of those make 8e18, which still fits in
                                            // 64 bits; the third would make 12e18, so "Source 8"
                                            // is the one named.
                                            for (int i = 0; i < 9; ++i)
                                                world.funnel.engagementRows.push_back(
                                                    engagement("", "Source " + std::to_string(i),
                                                               "4000000000000000000"));
                                        },
                                        {{std::nullopt, "Source 8", "Impressions of other sources"}}},
                      LeftOutFigureCase{"dailyTotalsOfASource",
                                        [](World& world) {
                                            // Impressions of 1 keep the sum per source small, so
                                            // that only the unique-device count overflows, within
                                            // a single day.
                                            world.funnel.engagementRows = {
                                                engagement("2026-03-01", "Web Referrer", "1", kHuge),
                                                engagement("2026-03-01", "Web Referrer", "1", kHuge)};
                                            // With a source selected, the chart's daily figures
                                            // are added up from the engagement rows instead of
                                            // being taken from the funnel's ready daily values.
                                            // Without this line the two large counts would not be
                                            // summed per day.
                                            world.selection.source = "Web Referrer";
                                        },
                                        {{march(1), "Web Referrer", "Impressions Unique Device"}}},
                      LeftOutFigureCase{"chartTotals",
                                        [](World& world) {
                                            // Each day fits alone; only the total over the charted
                                            // days overflows. These values belong to no particular
                                            // source, hence the empty name in the result.
                                            world.funnel.impressions = {
                                                {march(1), 5'000'000'000'000'000'000, std::nullopt},
                                                {march(2), 5'000'000'000'000'000'000, std::nullopt}};
                                        },
                                        {{march(2), "", "Impressions"}}}),
    [](const auto& info) { return std::string(info.param.name); });

// A selection and what must remain after it: proceeds, and the sizes of the country list, the SKU
// list and the impressions chart.
struct FilterCase {
    const char* name;
    std::function<void(Selection&)> select;
    double proceeds;
    std::size_t countries;
    std::size_t skus;
    std::size_t impressionDays;
};

class RevenueFilterTest : public ::testing::TestWithParam<FilterCase> {};

TEST_P(RevenueFilterTest, EachFilterNarrowsWhatItShould) {
    const auto& c = GetParam();
    // The "999" row belongs to another app: its 1 is missing from the unfiltered total of 4 + 3 +
    // 2 = 9, yet its SKU counts as the third entry of the SKU breakdown.
    World world{ingestOf({dayOf(1, {{"DE", 1, "4"},
                                    {"US", 1, "3"},
                                    {"US", 1, "2", "USD", "com.example.app.pro", appStoreId},
                                    {"US", 1, "1", "USD", "other.sku", "999"}})})};
    world.funnel.engagementRows = {
        AnalyticsReportRow(
            {{"Date", "2026-03-01"}, {"Source Type", "App Store Search"}, {"Impressions", "5"}}),
        AnalyticsReportRow({{"Date", "2026-03-02"}, {"Source Type", "Web Referrer"}, {"Impressions", "7"}})};
    // Three days here against two engagement rows, so the chart's length shows which of the two it
    // was built from.
    world.funnel.impressions = {{march(1), 5, 0}, {march(2), 7, 0}, {march(3), 1, 0}};
    c.select(world.selection);
    const auto& derived = world.derive().derived;
    EXPECT_DOUBLE_EQ(derived.totalProceeds, c.proceeds);
    EXPECT_EQ(derived.topCountries.size(), c.countries);
    EXPECT_EQ(derived.skuBreakdown.size(), c.skus);
    EXPECT_EQ(derived.funnelImpressionsForChart.size(), c.impressionDays);
    // The source list ignores the source filter, so both sources remain listed whichever one is
    // selected.
    EXPECT_EQ(derived.topImpressionSources.size(), 2u);
}

// A breakdown is not narrowed by its own filter: choosing DE still lists 2 countries but cuts the
// SKUs to 1, and choosing a SKU still lists 3 SKUs but cuts the countries to 1. A source filter
// leaves sales alone and affects just the chart, with 1 day for "Web Referrer" and 0 for a source
// that has no rows.
INSTANTIATE_TEST_SUITE_P(
    Cases, RevenueFilterTest,
    ::testing::Values(FilterCase{"none", [](Selection&) {}, 9, 2, 3, 3},
                      FilterCase{"country", [](Selection& s) { s.country = "DE"; }, 4, 2, 1, 3},
                      FilterCase{"sku", [](Selection& s) { s.sku = "com.example.app.pro"; }, 2, 1, 3, 3},
                      FilterCase{"source", [](Selection& s) { s.source = "Web Referrer"; }, 9, 2, 3, 1},
                      FilterCase{"unknownSource", [](Selection& s) { s.source = "Nowhere"; }, 9, 2, 3, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Without a currency there is nothing to express money in, so the series and the countries are
// empty while the unit still counts. Once USD is chosen, the day not yet published gets a point of
// zeros marked as unpublished, rather than a gap.
TEST(RevenueDerivationTest, NoCurrencyLeavesProceedsEmptyButCountsUnits) {
    World world{ingestOf({dayOf(1, {{}}), dayOf(2, {}, Status::notYetPublished())})};
    world.selection.currency.reset();
    const auto& derived = world.derive().derived;
    EXPECT_TRUE(derived.dailySeries.empty());
    EXPECT_TRUE(derived.topCountries.empty());
    EXPECT_EQ(derived.totalUnits, 1);
    world.selection.currency = "USD";
    const auto series = world.derive().derived.dailySeries;
    ASSERT_EQ(series.size(), 2u);
    EXPECT_TRUE(series[0].published);
    EXPECT_EQ(series[1], (RevenueDerivation::DailyPoint{march(2), 0, 0, 0, false}));
}

// The tab of com.example.app once counted the rows of com.example.app.lite by their SKU: a row of
// another library app's Apple ID is that app's, as on the home page.
TEST(RevenueDerivationTest, ARowOfAnotherLibraryAppsAppleIDIsNeverThisAppsOwn) {
    const std::vector<SalesReportService::DayResult> days = {
        dayOf(1, {{"US", 1, "10"}, {"US", 1, "3", "USD", "com.example.app.lite", "222"}})};
    // Names 222 and 333 as Apple IDs of other apps. The SKU "com.example.app.lite" begins with
    // this app's bundle ID, so it is the Apple ID that has to keep the row's 3 out of the total.
    const auto ingest = ingestRevenue(days, {}, appStoreId, bundleId, {}, {{"222", "333"}, {}});
    EXPECT_DOUBLE_EQ(World{ingest}.derive().derived.totalProceeds, 10);
}

// Lite's item com.example.app.lite.pro, 2 × 5.00, counted for com.example.app too: 20 in its tab.
TEST(RevenueDerivationTest, AnItemOfANestedBundleIdIsTheLongerOnesAlone) {
    const std::vector<SalesReportService::DayResult> days = {
        dayOf(1, {{"US", 1, "10"}, {"US", 2, "5", "USD", "com.example.app.lite.pro", "333"}})};
    // The row's ID 333 is not among the IDs given here, so the longer bundle ID
    // "com.example.app.lite" has to claim the item.
    const auto ingest =
        ingestRevenue(days, {}, appStoreId, bundleId, {}, {{"222"}, {"com.example.app.lite"}});
    EXPECT_DOUBLE_EQ(World{ingest}.derive().derived.totalProceeds, 10);
}

// Equal row counts say nothing about whose rows they are. Both pulls have one row of 5, but the
// second belongs to app 999 and must give 0, so a result must not be carried over on the strength
// of the count.
TEST(RevenueDerivationTest, ARepullWithAsManyRowsIsAttributedAfresh) {
    const auto first = ingestOf({dayOf(1, {{"US", 1, "5"}})});
    const auto second = ingestOf({dayOf(1, {{"US", 1, "5", "USD", "theirs", "999"}})});
    EXPECT_EQ(first.current->rowCount(), second.current->rowCount());
    EXPECT_DOUBLE_EQ(World{first}.derive().derived.totalProceeds, 5);
    EXPECT_DOUBLE_EQ(World{second}.derive().derived.totalProceeds, 0);
}

TEST(RevenueDerivationTest, SKUTitlesAndTheAppsOwnSKU) {
    // Two rows of one SKU, the first without a title. They must merge into one slice that takes
    // the title from the row that has one.
    World world{ingestOf({dayOf(1, {{"US", 1, "1", "USD", "com.example.app", appStoreId, std::nullopt},
                                    {"US", 1, "1", "USD", "com.example.app", appStoreId, "Renamed"}})})};
    const auto slices = world.derive().derived.skuBreakdown;
    ASSERT_EQ(slices.size(), 1u);
    EXPECT_EQ(slices[0].title, "Renamed");
    EXPECT_TRUE(slices[0].matchesCurrentApp);
}

// Two rows of the same day add up to 2 + 3 = 5. "March 1" is not in the year-month-day form, so
// its 9 is dropped rather than put on some day.
TEST(RevenueDerivationTest, DailyTotalsSumSourcesAndSkipBadDates) {
    const std::vector<AnalyticsReportRow> rows = {
        AnalyticsReportRow({{"Date", "2026-03-02"}, {"First-Time Downloads", "2"}}),
        AnalyticsReportRow({{"Date", "2026-03-02"}, {"First-Time Downloads", "3"}}),
        AnalyticsReportRow({{"Date", "March 1"}, {"First-Time Downloads", "9"}})};
    const auto values = RevenueDerivation::dailyTotals(rows, "First-Time Downloads", std::nullopt);
    ASSERT_EQ(values.size(), 1u);
    EXPECT_EQ(values[0], (AnalyticsReportService::DailyValue{march(2), 5, std::nullopt}));
}

// A flag needs exactly two letters, in either case; anything else gives the globe. An unknown code
// comes back in capitals as its own name, "q9" as "Q9", and the "Other" label passes through
// unchanged. For "us" only the presence of a real name is checked, not its wording.
TEST(RevenueDerivationTest, FlagsAndCountryNames) {
    EXPECT_EQ(RevenueDerivation::flagEmoji("de"), "\U0001F1E9\U0001F1EA");
    for (const char* code : {"USA", "", "1A", "Other"})
        EXPECT_EQ(RevenueDerivation::flagEmoji(code), "\U0001F310") << code;
    EXPECT_EQ(RevenueDerivation::countryName("Other"), "Other");
    EXPECT_FALSE(RevenueDerivation::countryName("us").empty());
    EXPECT_NE(RevenueDerivation::countryName("us"), "us");
    EXPECT_EQ(RevenueDerivation::countryName("q9"), "Q9");
}

}  // namespace
}  // namespace vantrel::app
