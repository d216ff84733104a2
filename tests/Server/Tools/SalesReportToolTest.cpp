/*
 * Covers the sales report tool from its column sums up to a whole call. The first tests feed
 * parsed rows straight to the summing functions. The fixture then queues a gzip-compressed,
 * tab-separated report in a fake client, runs the tool, and compares the request it sent and the
 * totals it returned. The last test checks the default report date, which the tool uses when no
 * date is given. A vendor number is set in the environment for all fixture tests.
 */
#include <gtest/gtest.h>

#include "Core/Client/ASCError.hpp"
#include "Core/Foundation/Gzip.hpp"
#include "Core/Revenue/PacificDays.hpp"
#include "Core/Revenue/ReportParserError.hpp"
#include "Server/ToolSupport/MarketRows.hpp"
#include "Server/Tools/GetSalesReportTool.hpp"
#include "tests/Server/ServerTestSupport.hpp"
#include "tests/support/FakeASCClient.hpp"
#include "tests/support/ScopedEnvironment.hpp"

namespace vantrel::mcp {
namespace {

using testing::errorText;
using vantrel::testing::FakeASCClient;
using vantrel::testing::ScopedEnvironment;

// Lets a test write a report as nested braces, one map of column name to cell text per row. A
// column left out of a row is missing, which is not the same as an empty cell.
std::vector<SalesReportRow> rows(const std::vector<SalesReportRow::Cells>& cells) {
    std::vector<SalesReportRow> out;
    for (const auto& row : cells)
        out.emplace_back(row);
    return out;
}

TEST(SalesSumTest, ReadsOnlyPlainSignedIntegersAndKeysMissingGroupsAsEmpty) {
    // Only "3", "-1", "+4" and "5" are read, which gives 3 - 1 + 4 + 5 = 11. The empty cell, the
    // letter, the thousands separator, the decimal point and the leading space make their cells
    // count for nothing, without an error. The last row has no Event, so its 5 goes under the
    // empty key.
    const auto report = rows({{{"Event", "A"}, {"Quantity", "3"}},
                              {{"Event", "A"}, {"Quantity", ""}},
                              {{"Event", "B"}, {"Quantity", "x"}},
                              {{"Event", "B"}, {"Quantity", "-1"}},
                              {{"Event", "C"}, {"Quantity", "1,234"}},
                              {{"Event", "C"}, {"Quantity", "12.0"}},
                              {{"Event", "C"}, {"Quantity", " 3"}},
                              {{"Event", "C"}, {"Quantity", "+4"}},
                              {{"Quantity", "5"}}});
    const ColumnSum sum = sumColumn(report, "Quantity", "Event");
    EXPECT_EQ(sum.total, 11);
    EXPECT_EQ(sum.byKey, (std::map<std::string, std::int64_t>{{"", 5}, {"A", 3}, {"B", -1}, {"C", 4}}));
}

TEST(SalesSumTest, AnOverflowFailsInsteadOfWrapping) {
    // The first value is the largest 64-bit integer, so adding 1 has to fail instead of turning
    // the total negative.
    const auto report = rows({{{"Quantity", "9223372036854775807"}}, {{"Quantity", "1"}}});
    EXPECT_EQ(
        errorText([&] { sumColumn(report, "Quantity", "Event"); }),
        "Invalid argument: The report's sums leave the 64-bit integer range; the report cannot be totalled.");
    // The second value is one above the largest 64-bit integer. It cannot be read at all, so it is
    // skipped like any other unreadable cell and the smallest integer remains as the total.
    const auto extremes =
        rows({{{"Quantity", "-9223372036854775808"}}, {{"Quantity", "9223372036854775808"}}});
    EXPECT_EQ(sumColumn(extremes, "Quantity", "Event").total, INT64_MIN);
}

TEST(SalesSumTest, SubscriptionTotalsCountSubscribersElseTheOfferColumns) {
    // The first row has a readable Subscribers value of 0, so its 9 free trials are not used. The
    // second cannot be read as "1,234", so the offer columns stand in with 2 + 0 = 2, and the
    // column holding zero is left out of the breakdown. With 5 from Max the total is 7. Billing
    // retry and grace period are reported beside the active count, not added to it.
    const auto report = rows({
        {{"Subscription Name", "Pro"}, {"Subscribers", "0"}, {"Free Trial Subscriptions", "9"}},
        {{"Subscription Name", "Pro"},
         {"Subscribers", "1,234"},
         {"Free Trial Subscriptions", "2"},
         {"Pay Up Front Offers", "0"},
         {"Billing Retry", "1"}},
        {{"Subscription Name", "Max"}, {"Subscribers", "5"}, {"Grace Period", "2"}},
    });
    EXPECT_EQ(*GetSalesReportTool::subscriptionTotals("SUBSCRIPTION", report), JSON::parse(R"({
        "activeSubscriptions": 7, "activeBySubscription": {"Pro": 2, "Max": 5},
        "activeByOfferColumn": {"Free Trial Subscriptions": 2}, "billingRetry": 1, "gracePeriod": 2})"));
    // The report type is matched exactly, capitals included. Callers have to pass it in upper
    // case, as the tool does after converting its arguments.
    EXPECT_FALSE(GetSalesReportTool::subscriptionTotals("SUBSCRIBER", report));
    EXPECT_FALSE(GetSalesReportTool::subscriptionTotals("subscription", report));
}

class GetSalesReportTest : public ::testing::Test {
protected:
    // As long as the text is "(no error)", `outcome_` belongs to this call; after an error it
    // keeps the previous one.
    std::string call(const std::string& arguments) {
        return errorText([&] { outcome_ = GetSalesReportTool::run(client_, JSONValue::parse(arguments)); });
    }
    // Takes the latest request, so it stays right when a test calls the tool more than once. It
    // needs at least one recorded call.
    JSON sent() const { return client_.calls("getSalesReport").back().arguments; }
    JSON document() const { return JSON::parse(outcome_.text); }

    FakeASCClient client_;
    ToolOutcome outcome_;
    ScopedEnvironment vendor_{"VANTREL_ASC_VENDOR_NUMBER", "85000000"};
};

// Developer Proceeds is an amount per unit: the USD row is worth 3 × 0.70 = 2.10. Event and
// Quantity are there for the subscription test, and the sales totals do not use them.
const char* const kReport =
    "Provider\tUnits\tDeveloper Proceeds\tCurrency of Proceeds\tEvent\tQuantity\n"
    "APPLE\t3\t0.70\tUSD\tSubscribe\t2\n"
    "APPLE\t2\t1.00\tEUR\tCancel\t1\n";

TEST_F(GetSalesReportTest, DefaultsToYesterdaysDailySalesSummaryOfTheEnvironmentsVendor) {
    client_.enqueueAnswer("getSalesReport", gzipCompress(kReport));
    ASSERT_EQ(call("{}"), "(no error)");
    const std::string yesterday = defaultSalesReportDate();
    EXPECT_EQ(sent(), (JSON{{"vendorNumber", "85000000"},
                            {"reportType", "SALES"},
                            {"reportSubType", "SUMMARY"},
                            {"frequency", "DAILY"},
                            {"reportDate", yesterday},
                            {"version", "1_0"}}));
    const JSON d = document();
    EXPECT_EQ(d["rowCount"], 2);
    EXPECT_EQ(d["totals"]["units"], 5);
    // Compared with a tolerance because 0.70 has no exact binary form.
    EXPECT_NEAR(d["totals"]["proceedsByCurrency"]["USD"].get<double>(), 2.1, 1e-9);
    EXPECT_EQ(d["summary"], "Got SALES SUMMARY DAILY report for " + yesterday + " — 2 row(s).");
    // Rows are returned only on request, and subscription totals only for subscription report
    // types, so a plain sales answer has neither key.
    EXPECT_FALSE(d.contains("rows"));
    EXPECT_FALSE(d.contains("subscriptionTotals"));
}

TEST_F(GetSalesReportTest, UpperCasesParametersAndAddsSubscriptionTotalsAndRows) {
    client_.enqueueAnswer("getSalesReport", gzipCompress(kReport));
    // Empty strings count as absent: the vendor number comes from the environment and the date
    // from the default. The report type also decides the version sent, 1_4 here against 1_0 for
    // SALES.
    ASSERT_EQ(call(R"({"vendor_number":"","report_type":"subscription_event","frequency":"monthly",
                       "report_date":"","include_rows":true})"),
              "(no error)");
    EXPECT_EQ(sent()["vendorNumber"], "85000000");
    EXPECT_EQ(sent()["reportType"], "SUBSCRIPTION_EVENT");
    EXPECT_EQ(sent()["frequency"], "MONTHLY");
    EXPECT_EQ(sent()["version"], "1_4");
    EXPECT_EQ(sent()["reportDate"], defaultSalesReportDate());
    // The events are sums of the Quantity column, 2 + 1 = 3, and not the number of rows, which is
    // 2.
    EXPECT_EQ(document()["subscriptionTotals"],
              JSON::parse(R"({"totalEvents": 3, "eventsByType": {"Subscribe": 2, "Cancel": 1}})"));
    EXPECT_EQ(document()["rows"][1]["Event"], "Cancel");
}

TEST_F(GetSalesReportTest, AHeaderOnlyReportGivesZeroTotalsAndAnEmptyRowList) {
    // The proceeds columns are missing altogether. That has to give an empty map, not an error,
    // and `rows` has to be an empty list because it was asked for.
    client_.enqueueAnswer("getSalesReport", gzipCompress("Provider\tUnits\n"));
    ASSERT_EQ(call(R"({"include_rows":true,"report_date":"2026-01-05"})"), "(no error)");
    EXPECT_EQ(document()["totals"], JSON::parse(R"({"units":0,"proceedsByCurrency":{}})"));
    EXPECT_EQ(document()["rows"], JSON::array());
    EXPECT_EQ(document()["summary"], "Got SALES SUMMARY DAILY report for 2026-01-05 — 0 row(s).");
}

TEST_F(GetSalesReportTest, FiguresThatCannotBeAnsweredAreNamedOrFail) {
    // The two overflows end differently. Units are a 64-bit sum, and once it overflows there is no
    // total to give, so the call fails. Proceeds of 10 × 1e308 leave the range of a double in one
    // row only, so the report is still answered.
    const struct {
        const char* name;
        std::string body;
        std::string error;  // "(no error)" when the report is answered
    } cases[] = {
        {"proceeds overflow",
         gzipCompress("Units\tDeveloper Proceeds\tCurrency of Proceeds\n10\t1e308\tUSD\n1\t2\tEUR\n"),
         "(no error)"},
        {"units overflow", gzipCompress("Units\n9223372036854775807\n1\n"),
         "Invalid argument: The report's sums leave the 64-bit integer range; the report cannot be "
         "totalled."},
    };
    for (const auto& item : cases) {
        client_.enqueueAnswer("getSalesReport", item.body);
        EXPECT_EQ(call("{}"), item.error) << item.name;
    }
    // 20 MiB of one repeated character shrinks to far less than a hundredth of its size, so the
    // report passes both the 16 MiB bound and the ratio.
    client_.enqueueAnswer("getSalesReport", gzipCompress(std::string(20u * 1024 * 1024, '0')));
    // This error type is not turned into text by errorText but comes through call(), so it is
    // caught here. The ADD_FAILURE line is reached only when nothing was thrown.
    try {
        call("{}");
        ADD_FAILURE() << "a gzip bomb was answered";
    } catch (const ReportParserError& error) {
        EXPECT_EQ(error.description(),
                  "report too large: it unpacks to more than 16 MiB and 100 times its compressed size");
    }
    client_.enqueueAnswer("getSalesReport", cases[0].body);
    ASSERT_EQ(call("{}"), "(no error)");
    // The row that overflows is named by its number, counted from one, and its currency gets no
    // entry. Its 10 units still count: 10 + 1 = 11.
    EXPECT_EQ(document()["totals"],
              JSON::parse(R"({"units": 11, "proceedsByCurrency": {"EUR": 2.0}, "unreadableRows": [1]})"));
}

TEST_F(GetSalesReportTest, WithoutAVendorNothingIsDownloaded) {
    const char* const missing =
        "Invalid argument: vendor_number is required. Find it in App Store Connect → Payments and Financial "
        "Reports (footer of the page lists 'Vendor #'). Pass it per call or export VANTREL_ASC_VENDOR_NUMBER "
        "in "
        "the environment Claude Code launches the MCP server with.";
    // Overrides the vendor number that the fixture has set, so neither the arguments nor the
    // environment supply one.
    ScopedEnvironment empty("VANTREL_ASC_VENDOR_NUMBER", "");
    EXPECT_EQ(call("{}"), missing);
    // A vendor number given as a JSON number is not accepted in place of a string, even though its
    // digits are right.
    EXPECT_EQ(call(R"({"vendor_number": 85000000})"), missing);
    EXPECT_TRUE(client_.calls().empty());
}

TEST_F(GetSalesReportTest, AnUnpublishedReportIsExplainedOtherErrorsPassThrough) {
    using APIError = ASCError::APIError;
    // The Apple response in the message is put together from all errors in turn, leaving out
    // absent parts: the title of the first and the detail of the second, joined by a space.
    client_.enqueueFailure("getSalesReport",
                           ASCError::apiErrors({APIError{"404", "NOT_FOUND", "Not found", std::nullopt},
                                                APIError{"404", "X", std::nullopt, "Try later."}}));
    EXPECT_EQ(
        call(R"({"report_date":"2026-01-05"})"),
        "Invalid argument: No SALES SUMMARY DAILY report for vendor 85000000 on 2026-01-05. Apple publishes "
        "DAILY at T+1 (sometimes T+2), WEEKLY the Sunday after, MONTHLY on the 5th. Apple response: Not "
        "found "
        "Try later.");
    // With neither title nor detail there is nothing to quote, and the message says "(none)"
    // instead of ending in a blank.
    client_.enqueueFailure("getSalesReport",
                           ASCError::apiErrors({APIError{"404", std::nullopt, std::nullopt, std::nullopt}}));
    EXPECT_TRUE(call(R"({"report_date":"2026-01-05"})").ends_with("Apple response: (none)"));
    // Only the 404 is explained as a report not yet published; a 403 keeps its own description,
    // since waiting would not help.
    const auto denied = ASCError::apiErrors({APIError{"403", "FORBIDDEN", "Forbidden", std::nullopt}});
    client_.enqueueFailure("getSalesReport", denied);
    EXPECT_EQ(call("{}"), "ASCError: " + denied.description());
}

// The second instant tells the two calendars apart: counted in UTC the day before would be
// 2025-12-31, in Pacific time it is 2025-12-30. The first gives 2026-03-08 either way and covers
// the 23-hour day.
TEST(SalesDefaultDateTest, IsThePacificDayBeforeEvenAcrossADaylightSavingChange) {
    // 2026-03-09 10:00 UTC is 03:00 PDT on the day after clocks went forward.
    const TimePoint morning = TimePoint(std::chrono::seconds(1773050400));
    EXPECT_EQ(defaultSalesReportDate(morning), "2026-03-08");
    // 2026-01-01 07:30 UTC is still 2025-12-31 in Los Angeles.
    EXPECT_EQ(defaultSalesReportDate(TimePoint(std::chrono::seconds(1767252600))), "2025-12-30");
}

}  // namespace
}  // namespace vantrel::mcp
