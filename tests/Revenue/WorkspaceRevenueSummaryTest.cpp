/*
 * Checks how the day results of a current and a previous window become one revenue summary: totals
 * per currency, day and app, downloads, and the currency shown as the main one. The tests build
 * days from small row helpers, pass them to make() with the workspace apps, and compare the sums.
 * Further tests convert a finished summary with exchange rates, and write it to JSON and back.
 * Amounts near the limits of their types must leave the summary finite, because it has to stay
 * storable.
 */
#include "Core/Revenue/WorkspaceRevenueSummary.hpp"

#include <chrono>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace vantrel {
namespace {

using Day = SalesReportService::DayResult;
using Status = Day::Status;

// Days lie exactly 24 hours apart, counted from a fixed day 20000. A negative index gives a day
// before the current window, as the previous windows use.
TimePoint dayAt(int index) {
    return TimePoint(std::chrono::hours(24 * (20000 + index)));
}

// The defaults describe a sale of app 1 that counts as a download. The amount is per unit and is
// written with six decimals, so 0.7 becomes "0.700000". The SKU follows from the Apple ID, which
// lets the tests predict the SKUs learned for each app.
SalesReportRow sale(const std::string& currency, int units, double perUnit, const std::string& appleId = "1",
                    const std::string& productType = "1") {
    return SalesReportRow({{"Currency of Proceeds", currency},
                           {"Units", std::to_string(units)},
                           {"Developer Proceeds", std::to_string(perUnit)},
                           {"Apple Identifier", appleId},
                           {"SKU", "sku." + appleId},
                           {"Product Type Identifier", productType}});
}

Day ok(int index, std::vector<SalesReportRow> rows) {
    return Day{dayAt(index), std::move(rows), Status::ok()};
}
// Failed and pending days carry no rows, but they still take a place in the window and in its
// daily series.
Day failed(int index, std::string reason) {
    return Day{dayAt(index), {}, Status::failed(std::move(reason))};
}
Day pending(int index) {
    return Day{dayAt(index), {}, Status::notYetPublished()};
}

// The first field is the key under which an app appears in the summary's maps; the Apple ID and
// the bundle id decide which rows it owns.
const std::vector<WorkspaceRevenueSummary::AppRef> twoApps = {{"a", "1", "com.a", {}},
                                                              {"b", "2", "com.b", {}}};

TEST(WorkspaceRevenueSummaryTest, EmptyWindowsGiveAnEmptySummary) {
    const auto summary = WorkspaceRevenueSummary::make({}, {}, {});
    EXPECT_EQ(summary, WorkspaceRevenueSummary{});
    EXPECT_EQ(summary.currency, std::nullopt);
    EXPECT_FALSE(summary.latestDayPublished);
    EXPECT_EQ(summary.changeFraction(), std::nullopt);
}

// Lite's item com.example.app.lite.pro counted for both apps: APP 20 and LITE 13 against a total of 23.
TEST(WorkspaceRevenueSummaryTest, AnItemOfANestedBundleIdCountsForTheLongerOneAlone) {
    // Its Apple ID 333 belongs to neither app and it has no parent, so only the SKU can place it,
    // and that lies under both bundle ids.
    SalesReportRow item({{"Currency of Proceeds", "USD"},
                         {"Units", "2"},
                         {"Developer Proceeds", "5"},
                         {"Apple Identifier", "333"},
                         {"SKU", "com.example.app.lite.pro"},
                         {"Product Type Identifier", "IA1"}});
    const std::vector<WorkspaceRevenueSummary::AppRef> nested = {{"app", "1", "com.example.app", {}},
                                                                 {"lite", "2", "com.example.app.lite", {}}};
    const auto summary = WorkspaceRevenueSummary::make(
        {ok(1, {sale("USD", 10, 1.0, "1"), sale("USD", 3, 1.0, "2"), item})}, {}, nested);
    EXPECT_DOUBLE_EQ(summary.proceeds, 23);
    // The item brings 2 * 5 = 10, which goes to lite alone: 3 + 10 = 13. The two apps then add up
    // to the total of 23.
    EXPECT_EQ(summary.proceedsByApp, (std::map<std::string, double>{{"app", 10}, {"lite", 13}}));
}

TEST(WorkspaceRevenueSummaryTest, SumsPerCurrencyDayAndAppInTheMainCurrency) {
    // Given out of date order: the daily series follows the dates.
    const std::vector<Day> current = {
        ok(2, {sale("USD", 3, 2.0, "1"), sale("EUR", 1, 5.0, "2")}),
        ok(1, {sale("USD", 1, 4.0, "2"), sale("USD", 2, 1.0, "9", "IA1")}),
        pending(3),
    };
    // The previous window leads to USD 8 and GBP -3. It is summed apart from the current one, so
    // GBP does not show up among the current currencies.
    const std::vector<Day> previous = {ok(-1, {sale("USD", 4, 2.0, "1"), sale("GBP", -1, 3.0, "2")})};
    const auto summary = WorkspaceRevenueSummary::make(current, previous, twoApps);

    // USD comes to 3 * 2 + 1 * 4 + 2 * 1 = 12 against EUR 5, and the larger total becomes the main
    // currency.
    EXPECT_EQ(summary.currency, "USD");
    EXPECT_DOUBLE_EQ(summary.proceeds, 12);
    EXPECT_DOUBLE_EQ(summary.previousProceeds, 8);
    // Day 1 gives 4 + 2, day 2 gives 3 * 2, and the pending day holds a 0, so positions in the
    // series still match the days.
    EXPECT_EQ(summary.daily, (std::vector<double>{6, 6, 0}));
    // A currency's series has an entry for days without a sale in it too, so the series of all
    // currencies line up.
    EXPECT_EQ(summary.dailyByCurrency.at("EUR"), (std::vector<double>{0, 5, 0}));
    EXPECT_EQ(summary.proceedsByCurrency, (std::map<std::string, double>{{"EUR", 5}, {"USD", 12}}));
    EXPECT_EQ(summary.otherCurrencies, (std::map<std::string, double>{{"EUR", 5}}));
    EXPECT_EQ(summary.otherCurrencyCount(), 1u);
    EXPECT_EQ(summary.previousByCurrency, (std::map<std::string, double>{{"GBP", -3}, {"USD", 8}}));
    // Main currency only: the EUR 5 of app b is missing here and appears in the map per app and
    // currency below.
    EXPECT_EQ(summary.proceedsByApp, (std::map<std::string, double>{{"a", 6}, {"b", 4}}));
    EXPECT_EQ(summary.proceedsByAppByCurrency.at("b"),
              (std::map<std::string, double>{{"EUR", 5}, {"USD", 4}}));
    EXPECT_DOUBLE_EQ(summary.unattributedProceeds, 2);  // the row of app 9
    // Units count in all currencies: 3 + 1 from day 2 and 1 from day 1. The two units of the
    // in-app item are left out.
    EXPECT_EQ(summary.downloads, 5);                    // "IA1" is an in-app purchase, no download
    // Refunded units are subtracted: 4 - 1 = 3.
    EXPECT_EQ(summary.previousDownloads, 3);
    EXPECT_EQ(summary.downloadsByApp, (std::map<std::string, std::int64_t>{{"a", 3}, {"b", 2}}));
    EXPECT_EQ(summary.appSKUs.at("a"), std::vector<std::string>{"sku.1"});
    // Only days with a report count as published, while windowDays below counts the pending day as
    // well.
    EXPECT_EQ(summary.publishedDays, 2);
    EXPECT_FALSE(summary.latestDayPublished);  // the latest day is not yet published
    EXPECT_EQ(summary.windowDays, 3);
    EXPECT_EQ(summary.failure, std::nullopt);
    // The change is relative to the previous window: (12 - 8) / 8 = 0.5.
    EXPECT_DOUBLE_EQ(*summary.changeFraction(), 0.5);
}

TEST(WorkspaceRevenueSummaryTest, EqualTotalsPickTheLowerCodeAndARefundedCurrencyStaysListed) {
    // Both currencies reach 10, so the code that sorts first decides. Without such a rule the main
    // currency could depend on the order of the rows.
    const auto tie = WorkspaceRevenueSummary::make({ok(1, {sale("USD", 1, 10), sale("EUR", 1, 10)})}, {}, {});
    EXPECT_EQ(tie.currency, "EUR");
    EXPECT_EQ(tie.otherCurrencies, (std::map<std::string, double>{{"USD", 10}}));

    // A currency netting negative is listed (it is no main currency); one netting zero is not.
    const auto refunds = WorkspaceRevenueSummary::make(
        {ok(1, {sale("JPY", -1, 100, "1"), sale("CHF", 0, 3, "1"), sale("USD", 1, 1, "1")})}, {}, twoApps);
    EXPECT_EQ(refunds.currency, "USD");
    EXPECT_EQ(refunds.proceedsByCurrency, (std::map<std::string, double>{{"JPY", -100}, {"USD", 1}}));
    EXPECT_EQ(refunds.otherCurrencies, (std::map<std::string, double>{{"JPY", -100}}));
    // The refunded currency keeps its daily series, which a later conversion needs for the chart.
    EXPECT_EQ(refunds.dailyByCurrency.at("JPY"), std::vector<double>{-100});
    EXPECT_EQ(refunds.proceedsByAppByCurrency.at("a"),
              (std::map<std::string, double>{{"JPY", -100}, {"USD", 1}}));

    const auto onlyRefunds = WorkspaceRevenueSummary::make({ok(1, {sale("EUR", -2, 1, "1")})}, {}, twoApps);
    // A main currency needs a positive total. With refunds alone there is none, and proceeds stay
    // 0 rather than showing the -2.
    EXPECT_EQ(onlyRefunds.currency, std::nullopt);
    EXPECT_EQ(onlyRefunds.proceeds, 0);
}

// A refund-heavy EUR week once dropped out of the converted total: USD 7.00 plus EUR -2.00 showed
// $7.00 on the home card while the app card and the Revenue tab showed 5.00.
TEST(WorkspaceRevenueSummaryTest, ACurrencyNettingNegativeCountsInTheConvertedTotalAndChart) {
    const auto summary = WorkspaceRevenueSummary::make(
        {ok(1, {sale("USD", 1, 7, "1")}), ok(2, {sale("EUR", 1, 3, "1"), sale("EUR", -1, 5, "1")})}, {},
        twoApps);
    // With both rates at 1, the converted figures can be checked by plain addition: 7 + 3 - 5 = 5.
    const FXRates rates{"USD", "2024-03-01", {{"USD", 1}, {"EUR", 1}}};
    const auto inUSD = summary.converted("USD", rates);
    ASSERT_TRUE(inUSD);
    EXPECT_DOUBLE_EQ(inUSD->proceeds, 5);
    EXPECT_EQ(inUSD->daily, (std::vector<double>{7, -2}));
    EXPECT_DOUBLE_EQ(inUSD->proceedsByApp.at("a"), 5);  // the app card agrees
    // Part of the total came from EUR through a rate, which makes it an estimate.
    EXPECT_TRUE(inUSD->isEstimate());
}

// Bundle ids com.example.app and com.example.app.lite once gave the home cards APP 13.00 and LITE
// 3.00 for rows of 10 and 3: a row of an app's Apple ID is that app's alone, and the SKU prefix claims
// only in-app items without a parent.
TEST(WorkspaceRevenueSummaryTest, AnAppWhoseBundleIdExtendsAnothersKeepsItsOwnRows) {
    // Takes the SKU separately because sale() derives it from the Apple ID, and here the SKU has
    // to be a bundle id or lie under one.
    const auto row = [](const std::string& appleId, const std::string& sku, double perUnit,
                        const std::string& productType) {
        return SalesReportRow({{"Currency of Proceeds", "USD"},
                               {"Units", "1"},
                               {"Developer Proceeds", std::to_string(perUnit)},
                               {"Apple Identifier", appleId},
                               {"SKU", sku},
                               {"Product Type Identifier", productType}});
    };
    const std::vector<WorkspaceRevenueSummary::AppRef> apps = {{"app", "1", "com.example.app", {}},
                                                               {"lite", "2", "com.example.app.lite", {}}};
    const auto summary = WorkspaceRevenueSummary::make(
        {ok(1, {row("1", "com.example.app", 10, "1"), row("2", "com.example.app.lite", 3, "1"),
                row("900", "com.example.app.coins", 2, "IA1")})},
        {}, apps);
    // App gets its own 10 and the coins item's 2, which no Apple ID or parent claims. Lite's row
    // of 3 has an SKU under com.example.app too, but its Apple ID settles it.
    EXPECT_EQ(summary.proceedsByApp, (std::map<std::string, double>{{"app", 12}, {"lite", 3}}));
    // The coins item adds proceeds but no download.
    EXPECT_EQ(summary.downloadsByApp, (std::map<std::string, std::int64_t>{{"app", 1}, {"lite", 1}}));
    EXPECT_DOUBLE_EQ(summary.unattributedProceeds, 0);
}

TEST(WorkspaceRevenueSummaryTest, FailureIsTheFirstFailedDayInTheGivenOrderWhenNoneIsPublished) {
    // The days are out of date order on purpose: A belongs to day 5 and B to day 2, yet A is
    // listed first and is the one reported.
    const std::vector<Day> days = {pending(1), failed(5, "A"), pending(0), failed(2, "B"), pending(4)};
    EXPECT_EQ(WorkspaceRevenueSummary::make(days, {}, {}).failure, "A");
    auto withOne = days;
    // A published day clears the failure even when it has no rows, and even though two other days
    // failed.
    withOne.push_back(ok(3, {}));
    EXPECT_EQ(WorkspaceRevenueSummary::make(withOne, {}, {}).failure, std::nullopt);
    const auto unpublished = WorkspaceRevenueSummary::make({pending(1), pending(2)}, {}, {});
    // Waiting for reports is not a failure, so a window of pending days alone gives none.
    EXPECT_EQ(unpublished.failure, std::nullopt);
    EXPECT_EQ(unpublished.daily, (std::vector<double>{0, 0}));
}

TEST(WorkspaceRevenueSummaryTest, RowsOwnedTwiceCountForBothAppsAndUnattributedStaysAtZero) {
    // Two entries share the key a. They are not added up: the expected 2 is what the later one
    // owns through its known SKU, without the sale of 10 that goes to the first by Apple ID.
    const std::vector<WorkspaceRevenueSummary::AppRef> overlapping = {
        {"a", "1", "", {}}, {"b", "", "", {"sku.1"}}, {"a", "", "", {"sku.1"}}};
    const auto summary = WorkspaceRevenueSummary::make(
        {ok(1, {sale("USD", 1, 10, "1"), SalesReportRow({{"Parent Identifier", "sku.1"},
                                                         {"Units", "1"},
                                                         {"Developer Proceeds", "2"},
                                                         {"Currency of Proceeds", "USD"}})})},
        {}, overlapping);
    EXPECT_EQ(summary.proceedsByApp, (std::map<std::string, double>{{"a", 2}, {"b", 2}}));
    // The map's amounts add up to 4 of a total of 12, so the unattributed share is not simply the
    // total less that sum. Both rows have an owner, which leaves nothing over.
    EXPECT_EQ(summary.unattributedProceeds, 0);
}

TEST(WorkspaceRevenueSummaryTest, ConvertsWithTheRatesAndNamesWhatItCannotConvert) {
    const auto summary = WorkspaceRevenueSummary::make(
        {ok(1, {sale("USD", 2, 10, "1"), sale("EUR", 1, 5, "1"), sale("ZZZ", 1, 7, "2")}), ok(2, {})},
        {ok(-1, {sale("EUR", 1, 4, "1")})}, twoApps);
    // The table gives units of each currency per EUR, lacks ZZZ and holds a zero for GBP.
    const FXRates rates{"EUR", "2024-03-01", {{"EUR", 1}, {"USD", 2}, {"GBP", 0}}};

    const auto inEUR = summary.converted("EUR", rates);
    ASSERT_TRUE(inEUR);
    // USD 20 / 2 = 10, plus EUR 5. The ZZZ amount is left out of the total and named in the
    // unconverted list instead.
    EXPECT_DOUBLE_EQ(inEUR->proceeds, 15);
    EXPECT_DOUBLE_EQ(inEUR->previousProceeds, 4);
    EXPECT_EQ(inEUR->daily, (std::vector<double>{15, 0}));
    EXPECT_EQ(inEUR->unconverted, std::vector<std::string>{"ZZZ"});
    // App b sold only in ZZZ, so it has no converted amount and no entry, not a zero.
    EXPECT_EQ(inEUR->proceedsByApp, (std::map<std::string, double>{{"a", 15}}));
    ASSERT_EQ(inEUR->reported.size(), 3u);
    EXPECT_EQ(inEUR->reported[0].code, "USD");  // largest first, unconverted amounts included
    EXPECT_EQ(inEUR->rateDate, "2024-03-01");
    EXPECT_TRUE(inEUR->isEstimate());
    // (15 - 4) / 4 = 2.75, worked out from the converted figures of both windows.
    EXPECT_DOUBLE_EQ(*inEUR->changeFraction(), 2.75);

    // A rate of 0 makes its currency unconvertible; a target the table lacks gives nothing.
    EXPECT_FALSE(summary.converted("CHF", rates));
    // Being the base currency is not enough: the target has to be listed in the table itself.
    EXPECT_FALSE(summary.converted("EUR", FXRates{"EUR", "d", {}}));
    const auto single = WorkspaceRevenueSummary::make({ok(1, {sale("USD", 1, 3)})}, {}, {});
    const auto same = single.converted("USD", rates);
    ASSERT_TRUE(same);
    // The only currency is already the target, so no rate touches the amount and it is passed on
    // unchanged.
    EXPECT_FALSE(same->isEstimate());
    EXPECT_EQ(same->proceeds, single.proceeds);
    // An amount is divided by its own currency's rate and multiplied by the target's: 3 / 2 * 0 =
    // 0. A zero target therefore gives a result of 0, while a zero source rate could not be
    // divided by.
    const auto viaZero = single.converted("GBP", rates);
    ASSERT_TRUE(viaZero);
    EXPECT_EQ(viaZero->proceeds, 0);  // the target rate is used as it stands
}

TEST(WorkspaceRevenueSummaryTest, PersistedFormRoundTripsAndIsStrict) {
    const auto summary = WorkspaceRevenueSummary::make(
        {ok(1, {sale("USD", 2, 0.7, "1"), sale("EUR", 1, 5, "2")}), failed(2, "down")},
        {ok(-1, {sale("USD", 1, 0.1, "1")})}, twoApps);
    const JSON written = toJSON(summary);
    // Goes through text rather than the JSON value in memory, so the comparison below also shows
    // that amounts such as 0.1 keep their exact double value.
    const JSON reread = parseJSON(compactJSON(written));
    EXPECT_EQ(JSONReader(reread).as<WorkspaceRevenueSummary>(), summary);

    JSON bare = written;
    // A missing key and an explicit null both have to read as no value, for the optional fields
    // only.
    bare.erase("currency");
    bare["failure"] = nullptr;
    const auto withoutOptionals = JSONReader(bare).as<WorkspaceRevenueSummary>();
    EXPECT_EQ(withoutOptionals.currency, std::nullopt);
    EXPECT_EQ(withoutOptionals.failure, std::nullopt);

    JSON missing = written;
    // Required fields have no default: a missing one throws instead of becoming 0.
    missing.erase("windowDays");
    EXPECT_THROW(JSONReader(missing).as<WorkspaceRevenueSummary>(), JSONDecodeError);
    JSON wrongType = written;
    // The type check reaches into the maps, not just the top-level fields.
    wrongType["downloadsByApp"]["a"] = "two";
    EXPECT_THROW(JSONReader(wrongType).as<WorkspaceRevenueSummary>(), JSONDecodeError);
    // An unset optional is left out when written, not stored as null.
    EXPECT_FALSE(toJSON(WorkspaceRevenueSummary{}).contains("currency"));
}

TEST(WorkspaceRevenueSummaryTest, ProceedsPastTheRangeOfADoubleCountZeroAndTheSummaryStaysStorable) {
    const auto summary = WorkspaceRevenueSummary::make(
        {ok(1,
            {sale("USD", 10, 1e308), sale("EUR", 2, 3.0), sale("GBP", 1, 1.7e308), sale("GBP", 1, 1.7e308)})},
        {}, twoApps);
    // USD 10 * 1e308 is past the largest double, about 1.8e308, and counts zero, so USD is not
    // listed. The first GBP sale fits; adding the second would overflow, so the sum stays at
    // 1.7e308.
    EXPECT_EQ(summary.proceedsByCurrency, (std::map<std::string, double>{{"EUR", 6.0}, {"GBP", 1.7e308}}));
    EXPECT_EQ(summary.otherCurrencies, (std::map<std::string, double>{{"EUR", 6.0}}));
    EXPECT_EQ(summary.currency, "GBP");
    // JSON has no way to write an infinity, so a single one in the summary would break the round
    // trip below.
    EXPECT_TRUE(std::isfinite(summary.unattributedProceeds));
    WorkspaceRevenueSummary stored;
    from_json(JSONReader(JSON::parse(prettyJSON(toJSON(summary)))), stored);
    EXPECT_EQ(stored, summary);
}

TEST(WorkspaceRevenueSummaryTest, RefundsOfOneAppBeyondTheRangeLeaveTheUnattributedShareFinite) {
    // App a refunds nearly the largest double; rows no app claims sell as much twice.
    const auto summary = WorkspaceRevenueSummary::make(
        {ok(1, {sale("USD", -1, 1.7e308, "1"), sale("USD", 1, 1.7e308, "9"), sale("USD", 1, 1.7e308, "9")})},
        {}, twoApps);
    // The sum runs in row order: -1.7e308 + 1.7e308 = 0, then 1.7e308 again, so the total itself
    // stays in range at each step.
    EXPECT_EQ(summary.proceeds, 1.7e308);
    EXPECT_EQ(summary.proceedsByApp.at("a"), -1.7e308);
    // The two unclaimed rows come to 3.4e308, which no double can hold. The share is then 0
    // instead of infinity.
    EXPECT_EQ(summary.unattributedProceeds, 0);
    EXPECT_NO_THROW(prettyJSON(toJSON(summary)));
}

TEST(WorkspaceRevenueSummaryTest, DownloadsThatWouldWrapLeaveTheOverflowingRowOut) {
    // The first row already holds the largest 64-bit count, so adding 1 would overflow a signed
    // integer, which C++ leaves undefined. The units are written as text because sale() takes an
    // int. Neither row has a currency, and they count as downloads all the same.
    const auto summary = WorkspaceRevenueSummary::make(
        {ok(1, {SalesReportRow({{"Units", "9223372036854775807"}, {"Product Type Identifier", "1"}}),
                SalesReportRow({{"Units", "1"}, {"Product Type Identifier", "1"}})})},
        {}, {});
    EXPECT_EQ(summary.downloads, INT64_MAX);
}

}  // namespace
}  // namespace vantrel
