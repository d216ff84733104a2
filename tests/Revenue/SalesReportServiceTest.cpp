#include "Core/Revenue/SalesReportService.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <regex>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "Core/Client/ASCAuth.hpp"
#include "Core/Client/CurlHTTPClient.hpp"
#include "Core/Foundation/Gzip.hpp"
#include "Core/Revenue/PacificDays.hpp"
#include "tests/support/CapturedLog.hpp"
#include "tests/support/StandInASC.hpp"
#include "tests/support/StandInMetadataWorld.hpp"

namespace vantrel {
namespace {

using namespace std::chrono_literals;
using Status = SalesReportService::DayResult::Status;
using testing::ScriptedAnswer;
using testing::StandInASC;

// One data row followed by a Total_Rows line. The tests expect a single row from it, so the total
// must not be read as a sale.
const std::string reportText =
    "SKU\tUnits\tDeveloper Proceeds\tCurrency of Proceeds\nsku.a\t2\t0.70\tUSD\nTotal_Rows\t1\t\t\n";

// The day's Los Angeles midnight plus elapsed hours, not wall-clock hours: on 2024-03-10, when the
// clocks skip an hour, the default 12h lands on 13:00. The parsed day is dereferenced unchecked,
// so the text has to be a valid padded date.
TimePoint pacific(const std::string& day, std::chrono::hours hour = 12h) {
    return *PacificDays::parseDay(day) + hour;
}

// The body is gzipped because a day's report is decompressed before it is parsed; plain text in a
// 200 answer makes the day fail, as the test of missing days shows.
ScriptedAnswer report(const std::string& text = reportText) {
    return ScriptedAnswer{200, {}, gzipCompress(text), "application/a-gzip"};
}

// The report date a request asked for ("2024-03-09").
std::string reportDate(const testing::RecordedRequest& request) {
    std::smatch match;
    // The brackets of the filter name arrive percent-encoded, hence %5D before the equals sign.
    // The regex is static so that it is compiled once, and C++ makes that first initialisation
    // safe when fallback calls overlap. A query without a date gives "".
    static const std::regex pattern(R"(reportDate%5D=([0-9-]+))");
    return std::regex_search(request.query, match, pattern) ? match[1].str() : "";
}

class SalesReportServiceTest : public ::testing::Test {
protected:
    StandInASC asc;
    SalesReportService service{std::make_shared<ASCClient>(asc.makeClient())};
};

TEST_F(SalesReportServiceTest, RangesAreLosAngelesDaysBothEndsIncluded) {
    // An end before the start gives an empty list, not an error and not a swapped range.
    EXPECT_TRUE(SalesReportService::enumerateDays(pacific("2024-03-10"), pacific("2024-03-09")).empty());
    // The first and last hour of one date fall on the same day, so the time of day in the bounds
    // adds no second entry.
    EXPECT_EQ(SalesReportService::enumerateDays(pacific("2024-03-09", 0h), pacific("2024-03-09", 23h)).size(),
              1u);
    // Across the spring change: one midnight per date, the short day included.
    const auto days = SalesReportService::enumerateDays(pacific("2024-03-09"), pacific("2024-03-12"));
    ASSERT_EQ(days.size(), 4u);
    std::vector<std::string> texts;
    for (const auto day : days) {
        texts.push_back(PacificDays::dayText(day));
        EXPECT_EQ(PacificDays::startOfDay(day), day);
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"2024-03-09", "2024-03-10", "2024-03-11", "2024-03-12"}));
    // March 10 starts at 08:00 UTC and March 11 at 07:00 UTC, so the two midnights are 23 hours
    // apart. Stepping by a fixed 24 hours would miss the second one.
    EXPECT_EQ(days[2] - days[1], 23h);
    // A date the calendar lacks is refused rather than rolled over into March, and a month without
    // its leading zero is refused too.
    EXPECT_EQ(PacificDays::parseDay("2024-02-30"), std::nullopt);
    EXPECT_EQ(PacificDays::parseDay("2024-3-01"), std::nullopt);
}

TEST_F(SalesReportServiceTest, AskForTheDailySummaryOfEachDay) {
    asc.setFallback([](const testing::RecordedRequest&) { return report(); });
    // The spaces and the tab around the vendor number must be gone from the query, which is
    // checked below for 8812345 directly between its separators.
    const auto results = service.fetchDailyRange("  8812345\t", pacific("2024-03-09"), pacific("2024-03-10"));
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[0].status, Status::ok());
    EXPECT_EQ(results[0].date, *PacificDays::parseDay("2024-03-09"));
    ASSERT_EQ(results[0].rows.size(), 1u);
    EXPECT_EQ(results[0].rows[0].sku(), "sku.a");
    // Either of the two days may have arrived first, so only the parts of the query that both
    // share are checked here.
    const auto request = asc.requests().at(0);
    EXPECT_EQ(request.path, "/v1/salesReports");
    EXPECT_NE(request.query.find("filter%5BvendorNumber%5D=8812345&filter%5BreportType%5D=SALES&"
                                 "filter%5BreportSubType%5D=SUMMARY&filter%5Bfrequency%5D=DAILY&"),
              std::string::npos)
        << request.query;
    EXPECT_NE(request.query.find("filter%5Bversion%5D=1_0"), std::string::npos);
}

// A vendor number that is empty after trimming gives no results at all, not one failed result per
// day, and it is caught before a request goes out.
TEST_F(SalesReportServiceTest, ABlankVendorNumberSendsNothing) {
    EXPECT_TRUE(service.fetchDaily(" \t ", {pacific("2024-03-09")}).empty());
    EXPECT_TRUE(asc.requests().empty());
}

TEST_F(SalesReportServiceTest, MissingDaysAreNamedNeverHidden) {
    // Keyed by date because the requests may arrive in a different order from the days. The lookup
    // uses at(), so a date outside the table throws instead of passing with a default answer.
    const std::map<std::string, ScriptedAnswer> answers = {
        {"2024-03-01",
         StandInASC::errorDocument(404, "NOT_FOUND", "There were no sales for the date specified.")},
        {"2024-03-02", StandInASC::serverError(500)},
        {"2024-03-03", StandInASC::errorDocument(403, "FORBIDDEN", "No access.")},
        {"2024-03-04", ScriptedAnswer{200, {}, "<html>not gzip</html>"}},
        {"2024-03-05", ScriptedAnswer{404, {}, "gone"}},
    };
    asc.setFallback([&](const testing::RecordedRequest& request) { return answers.at(reportDate(request)); });
    // Created before the fetch so that the failure lines written during it are captured.
    testing::CapturedLog log;
    const auto results = service.fetchDailyRange("1", pacific("2024-03-01"), pacific("2024-03-05"));
    ASSERT_EQ(results.size(), 5u);
    // The 404 carries an error object of its own status, which is what turns the day into an
    // unpublished one. The last case has the same status with a plain body and fails.
    EXPECT_EQ(results[0].status, Status::notYetPublished());
    // A 500 for a report is explained to the user as a vendor number mismatch, while the 403 of
    // the next day keeps a reason of its own.
    EXPECT_EQ(results[1].status, Status::failed(SalesReportService::vendorMismatchReason));
    EXPECT_EQ(results[2].status.kind(), Status::Kind::failed);
    EXPECT_FALSE(results[2].status.reason().empty());
    EXPECT_NE(results[2].status.reason(), SalesReportService::vendorMismatchReason);
    // The decompressor's own wording is not shown to the user.
    EXPECT_EQ(results[3].status.kind(), Status::Kind::failed);
    EXPECT_EQ(results[3].status.reason().find("gunzip"), std::string::npos);
    // The reason names the type of the error, so the cause can still be told apart without the
    // decompressor's text.
    EXPECT_NE(results[3].status.reason().find("SalesReportParserError"), std::string::npos);
    // A 404 without an error object of that status is a failure, not an unpublished day.
    EXPECT_EQ(results[4].status.kind(), Status::Kind::failed);
    for (const auto& result : results)
        EXPECT_TRUE(result.rows.empty());
    std::vector<std::string> failures;
    for (const auto& line : log.lines()) {
        if (line.starts_with("Sales report fetch failed for "))
            failures.push_back(line);
    }
    // The days from 2024-03-02 to 2024-03-05 each log one line.
    EXPECT_EQ(failures.size(), 4u);  // the unpublished day is not a failure
    for (const auto& line : failures)
        EXPECT_EQ(line.find("2024-03-01"), std::string::npos) << line;
}

TEST_F(SalesReportServiceTest, AnErrorObjectOfStatus500GivesTheVendorReason) {
    // The status here is text inside an error object, with the other three fields unset. It must
    // lead to the same reason as an HTTP status of 500.
    EXPECT_EQ(SalesReportService::failureReason(std::make_exception_ptr(
                  ASCError::apiErrors({{std::string("500"), std::nullopt, std::nullopt, std::nullopt}}))),
              SalesReportService::vendorMismatchReason);
    // A 502 is a server error too but does not get the vendor reason; it falls through to the
    // error's own description.
    EXPECT_EQ(
        SalesReportService::failureReason(std::make_exception_ptr(ASCError::httpStatus(502, std::nullopt))),
        ASCError::httpStatus(502, std::nullopt).description());
}

TEST_F(SalesReportServiceTest, AStaleVersionIsAskedOnceMoreWithTheNewerOne) {
    // The newer version is read out of the error's wording: 1_0 is refused, the text names 1_3,
    // and the second request asks for 1_3. The two answers are queued in the order the attempts
    // use them.
    asc.enqueue(
        "GET", "/v1/salesReports",
        StandInASC::errorDocument(400, "PARAMETER_ERROR.INVALID",
                                  "Version 1_0 is not valid. The latest version for this report is 1_3."));
    asc.enqueue("GET", "/v1/salesReports", report());
    const auto results = service.fetchDaily("1", {pacific("2024-03-09")});
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].status, Status::ok());
    // Two requests for one day: the refused one and its repeat. The day still gives a single
    // result, with no trace of the first attempt.
    ASSERT_EQ(asc.requests().size(), 2u);
    EXPECT_NE(asc.requests()[1].query.find("filter%5Bversion%5D=1_3"), std::string::npos);
}

TEST_F(SalesReportServiceTest, AtMostFourDaysAreOpenAndResultsComeBackInDateOrder) {
    std::atomic<int> open{0};
    std::atomic<int> mostOpen{0};
    // The fallback runs on the threads of the open requests, so the list of started days needs a
    // lock.
    std::mutex startedLock;
    std::vector<std::string> started;
    asc.setFallback([&](const testing::RecordedRequest& request) {
        const int now = ++open;
        mostOpen = std::max(mostOpen.load(), now);
        const std::string day = reportDate(request);
        {
            // The inner block releases the lock before the sleep. Holding it longer would make the
            // requests wait for one another and hide how many are open together.
            std::lock_guard guard(startedLock);
            started.push_back(day);
        }
        // Later days answer sooner.
        std::this_thread::sleep_for(std::chrono::milliseconds(20 * (10 - std::stoi(day.substr(8)))));
        // A request counts as open through its whole delay. Characters from position 8 are the day
        // of the month, so 2024-03-01 waits 20 * (10 - 1) = 180 ms and 2024-03-06 only 80 ms,
        // which makes the days finish out of order.
        --open;
        // The date doubles as the SKU, so a result can be matched to the request that produced it.
        return report("SKU\tUnits\n" + day + "\t1\n");
    });
    std::vector<std::pair<std::size_t, std::size_t>> progress;
    std::vector<TimePoint> dates;
    for (int day = 1; day <= 6; ++day)
        dates.push_back(pacific("2024-03-0" + std::to_string(day)));
    dates.push_back(dates[2]);  // a date listed twice gets two results
    // The progress list is filled without a lock, so this test relies on the callback not running
    // on two threads at once.
    const auto results = service.fetchDaily(
        "1", dates, {}, [&](std::size_t done, std::size_t total) { progress.emplace_back(done, total); });
    EXPECT_LE(mostOpen.load(), 4);
    ASSERT_EQ(results.size(), 7u);
    for (std::size_t i = 1; i < results.size(); ++i)
        EXPECT_LE(results[i - 1].date, results[i].date);
    // With 2024-03-03 listed twice, its results sit at 2 and 3 and the later days move up by one,
    // which is why index 5 below is 2024-03-05.
    EXPECT_EQ(results[2].date, results[3].date);
    EXPECT_EQ(results[5].rows.at(0).sku(), "2024-03-05");
    ASSERT_EQ(progress.size(), 7u);
    // Progress counts listed dates, the repeated one included, and ends with done equal to total.
    EXPECT_EQ(progress.back(), std::make_pair(std::size_t{7}, std::size_t{7}));
    // Each listed date is asked for once; the order requests arrive in depends on the threads.
    std::sort(started.begin(), started.end());
    EXPECT_EQ(started, (std::vector<std::string>{"2024-03-01", "2024-03-02", "2024-03-03", "2024-03-03",
                                                 "2024-03-04", "2024-03-05", "2024-03-06"}));
}

TEST_F(SalesReportServiceTest, AStoppedFetchFailsTheRemainingDaysAsCancelled) {
    std::stop_source stop;
    // Stopped before the fetch begins, so no day gets as far as a request, yet both listed days
    // still come back with a result.
    stop.request_stop();
    const auto results =
        service.fetchDaily("1", {pacific("2024-03-01"), pacific("2024-03-02")}, stop.get_token());
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[0].status, Status::failed("Cancelled."));
    EXPECT_TRUE(asc.requests().empty());
}

// The stand-in's world file holds reports per vendor and day; a day without one is a day without sales,
// as Apple answers it.
TEST(SalesReportServiceOverTheWorldTest, EachVendorAndDayReadsItsOwnReportAndADayWithoutOneIsUnpublished) {
    StandInASC asc;
    // Units are given once as a number and once as text, and both must reach the report as the
    // same kind of cell. The second report has a date but no rows; the third has no date.
    testing::StandInMetadataWorld world(JSON::parse(R"({"apps": [], "salesReports": [
        {"vendorNumber": "85001234", "date": "2024-03-01", "rows": [
            {"Title": "Quill Journal", "SKU": "com.example.quill", "Apple Identifier": "1000000002",
             "Product Type Identifier": "1", "Units": 3, "Developer Proceeds": "0.70",
             "Currency of Proceeds": "USD", "Country Code": "US"},
            {"Title": "Quill Plus", "Apple Identifier": "1000000021", "Parent Identifier": "1000000002",
             "Product Type Identifier": "IA1", "Units": "2", "Developer Proceeds": "4.99",
             "Currency of Proceeds": "EUR", "Country Code": "DE"}]},
        {"vendorNumber": "85001234", "date": "2024-03-02", "rows": []},
        {"vendorNumber": "85005555", "rows": [{"Title": "Harbor Tides", "Units": 1}]}]})"));
    world.install(asc);
    const SalesReportService service(std::make_shared<ASCClient>(asc.makeClient()));

    const auto days = service.fetchDailyRange("85001234", pacific("2024-03-01"), pacific("2024-03-03"));
    ASSERT_EQ(days.size(), 3u);
    ASSERT_EQ(days[0].status, Status::ok());
    ASSERT_EQ(days[0].rows.size(), 2u);
    EXPECT_EQ(days[0].rows[0].appleIdentifier(), "1000000002");
    EXPECT_EQ(days[0].rows[0].units(), 3);
    // The world file gives the rows no dates of their own. They are filled in from the report's
    // day, written month first.
    EXPECT_EQ(days[0].rows[0].beginDate(), "03/01/2024");
    EXPECT_EQ(days[0].rows[1].parentIdentifier(), "1000000002");
    EXPECT_EQ(days[0].rows[1].proceedsCurrency(), "EUR");
    // Proceeds are per unit: 2 * 4.99 = 9.98.
    EXPECT_DOUBLE_EQ(days[0].rows[1].rowProceeds(), 9.98);
    EXPECT_EQ(days[1].status, Status::notYetPublished());  // named without rows
    EXPECT_EQ(days[2].status, Status::notYetPublished());  // not named

    // A report without a day stands for every day; another vendor's reports are not its own.
    const auto everyDay = service.fetchDaily("85005555", {pacific("2024-03-07")});
    ASSERT_EQ(everyDay.at(0).status, Status::ok());
    EXPECT_EQ(everyDay[0].rows.at(0).title(), "Harbor Tides");
    // For a report without a date, the rows take the day that was asked for.
    EXPECT_EQ(everyDay[0].rows[0].endDate(), "03/07/2024");
    EXPECT_EQ(service.fetchDaily("85009999", {pacific("2024-03-01")}).at(0).status,
              Status::notYetPublished());
    EXPECT_TRUE(asc.tokenFaults().empty());
}

TEST(SalesReportServiceOverTheWorldTest, AReportTheTSVCouldNotHoldIsRefusedWithItsName) {
    // Each case pairs a report with the exact message it must cause. The \t in the second is a
    // JSON escape, so parsing turns it into a real tab, which would split the cell in a
    // tab-separated report.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {R"({"vendorNumber": "1", "date": "2024-03-01", "rows": [{"Unit": 3}]})",
         "the sales report of vendor 1 on 2024-03-01 names a column Apple's report lacks: Unit"},
        {R"({"vendorNumber": "1", "rows": [{"Title": "Two\tcells"}]})",
         "the sales report of vendor 1 has a tab or line break in Title"},
        {R"({"rows": []})", "a sales report without a vendorNumber"},
    };
    for (const auto& [report, message] : cases) {
        try {
            // The check happens while the world is built, before it could answer a request.
            // Reaching the next line means the report was accepted.
            testing::StandInMetadataWorld world(JSON{{"salesReports", JSON::array({JSON::parse(report)})}});
            ADD_FAILURE() << "accepted " << report;
        } catch (const std::invalid_argument& error) {
            EXPECT_EQ(std::string(error.what()), message);
        }
    }
}

TEST(SalesReportServiceOfflineTest, WithoutANetworkEveryDayFailsWithTheClientsText) {
    // Only lends its private key for signing tokens; the client below is pointed at a different
    // address.
    StandInASC keySource;
    // The first callback returns zero seconds and the second returns at once, so neither adds a
    // wait to the failing requests.
    auto client = std::make_shared<ASCClient>(
        "http://127.0.0.1:9", std::make_shared<CurlHTTPClient>(),
        std::make_shared<ASCTokenProvider>(
            ASCAuth(StandInASC::keyID, StandInASC::issuerID, keySource.privateKeyPEM())),
        0, [](std::int64_t) { return Seconds(0); }, [](Seconds, std::stop_token) {});
    const auto results =
        SalesReportService(client).fetchDailyRange("1", pacific("2024-03-01"), pacific("2024-03-02"));
    ASSERT_EQ(results.size(), 2u);
    // Only the start of the text is compared, because the part in parentheses depends on the
    // network error.
    for (const auto& result : results)
        EXPECT_TRUE(result.status.reason().starts_with("Couldn't reach App Store Connect ("))
            << result.status.reason();
}

}  // namespace
}  // namespace vantrel
