#include "Core/Revenue/AnalyticsReportService.hpp"

#include <gtest/gtest.h>

#include "Core/Client/ASCError.hpp"
#include "Core/Foundation/Gzip.hpp"
#include "Core/Revenue/AnalyticsReportParser.hpp"
#include "Core/Revenue/PacificDays.hpp"
#include "Core/Revenue/ReportParserError.hpp"
#include "tests/support/CapturedLog.hpp"
#include "tests/support/FakeASCClient.hpp"
#include "tests/support/StandInASC.hpp"
#include "tests/support/StandInAnalytics.hpp"
#include "tests/support/StandInMetadataWorld.hpp"

namespace vantrel {
namespace {

using namespace std::chrono_literals;
using Status = AnalyticsReportService::FetchStatus;
using testing::FakeASCClient;
using Requests = std::vector<ASCResource<AnalyticsReportRequestAttributes>>;
using Reports = std::vector<ASCResource<AnalyticsReportAttributes>>;
using Instances = std::vector<ASCResource<AnalyticsReportInstanceAttributes>>;
using Segments = std::vector<ASCResource<AnalyticsReportSegmentAttributes>>;

// The result is dereferenced without a check, so pass only text that parseDay can read as a day.
TimePoint day(const std::string& text) {
    return *PacificDays::parseDay(text);
}

ASCResource<AnalyticsReportRequestAttributes> request(std::string id, std::string accessType) {
    return {std::move(id), "analyticsReportRequests", {std::move(accessType), std::nullopt}};
}

ASCResource<AnalyticsReportAttributes> report(std::string id, std::optional<std::string> name) {
    return {std::move(id), "analyticsReports", {std::move(name), std::nullopt}};
}

// Passing no url models a segment that is listed but cannot be downloaded. The fixed id does no
// harm because the fake tells segments apart by their url.
ASCResource<AnalyticsReportSegmentAttributes> segment(std::optional<std::string> url) {
    return {"seg", "analyticsReportSegments", {std::move(url), std::nullopt, std::nullopt}};
}

class AnalyticsReportServiceTest : public ::testing::Test {
protected:
    // One ONGOING request with an engagement and a downloads report; each report has two instances.
    void serveFunnel() {
        // The snapshot is listed first, so a service that simply took the first request would ask
        // for reports under "snap" and fail the check for "req". Tests that need other answers
        // call this method first and then set their own handler for the same name, since the later
        // handler is the one used.
        client->enqueueAnswer("getAnalyticsReportRequests",
                              Requests{request("snap", "ONE_TIME_SNAPSHOT"), request("req", "ONGOING")});
        // Each category lists one report to read and one to leave alone. The one without a name
        // also checks that a missing name does not break the matching.
        client->setHandler<Reports>("getAnalyticsReports", [](const JSON& arguments) {
            if (arguments.at("category") == "APP_STORE_ENGAGEMENT")
                return Reports{report("eng", "App Store Engagement"), report("other", "App Store Discovery")};
            return Reports{report("dl", "App Downloads Standard"), report("unnamed", std::nullopt)};
        });
        // Instance ids grow out of the report id, giving eng-1, eng-2, dl-1 and dl-2. The segment
        // handler puts that id into the url, and the download handler reads it back from there to
        // choose between engagement and download figures.
        client->setHandler<Instances>("getAnalyticsReportInstances", [](const JSON& arguments) {
            const std::string id = arguments.at("reportId");
            return Instances{{id + "-1", "analyticsReportInstances", {}},
                             {id + "-2", "analyticsReportInstances", {}}};
        });
        client->setHandler<Segments>("getAnalyticsReportSegments", [](const JSON& arguments) {
            const std::string id = arguments.at("instanceId");
            return Segments{segment("https://seg.test/" + id)};
        });
        client->setHandler<std::string>("downloadAnalyticsSegment", [](const JSON& arguments) -> std::string {
            const std::string url = arguments.at("url");
            // The last engagement row has no readable date. Its values of 100 are large enough to
            // stand out if they ever leaked into a day's sum. The download file holds a day in
            // February, before the range the tests ask for.
            if (url.find("/eng") != std::string::npos)
                return gzipCompress(
                    "Date,Impressions,Impressions Unique Device,Product Page Views,Product Page Views Unique "
                    "Device\n"
                    "2024-03-01,10,7,3,2\n2024-03-02,1,1,0,0\nnot a date,100,100,100,100\n");
            return gzipCompress("Date,First-Time Downloads,Redownloads\n2024-03-01,4,1\n2024-02-01,1,0\n");
        });
    }

    // Must stay above the service, because members are initialised in the order they are declared
    // and the service is built from this pointer. Sharing it lets a test add handlers and read the
    // recorded calls after the service exists.
    std::shared_ptr<FakeASCClient> client = std::make_shared<FakeASCClient>();
    AnalyticsReportService service{client};
};

TEST_F(AnalyticsReportServiceTest, SumsEveryDayAcrossSegmentsInstancesAndReports) {
    serveFunnel();
    // The id is padded with spaces and both times lie some hours into their day. The calls checked
    // below must still carry "123" and plain days.
    const auto [data, status] = service.fetchFunnel(" 123 ", day("2024-03-01") + 5h, day("2024-03-02") + 1h);
    EXPECT_EQ(status, Status::ok());
    using Value = AnalyticsReportService::DailyValue;
    // eng-1 and eng-2 add up per day.
    EXPECT_EQ(data.impressions, (std::vector<Value>{{day("2024-03-01"), 20, 14}, {day("2024-03-02"), 2, 2}}));
    // Both instances serve the same file, so 3 views become 6 and 2 unique ones become 4. The
    // second day's zeros stay in the series as an entry instead of being dropped.
    EXPECT_EQ(data.productPageViews,
              (std::vector<Value>{{day("2024-03-01"), 6, 4}, {day("2024-03-02"), 0, 0}}));
    // Rows outside the range count on their own day; download series carry no unique value.
    EXPECT_EQ(data.firstTimeDownloads, (std::vector<Value>{{day("2024-02-01"), 2, std::nullopt},
                                                           {day("2024-03-01"), 8, std::nullopt}}));
    // One entry per day: 1 + 1 = 2 for the March day and 0 + 0 = 0 for the February day, which
    // still counts as an entry.
    EXPECT_EQ(data.redownloads.size(), 2u);
    // Three rows in each of two instances make 6, and two rows in each of two make 4 for the
    // downloads.
    EXPECT_EQ(data.engagementRows.size(), 6u);  // rows without a readable date are still listed
    EXPECT_EQ(data.downloadRows.size(), 4u);

    EXPECT_EQ(client->callCount("createAnalyticsReportRequest"), 0u);
    EXPECT_EQ(client->calls("getAnalyticsReportRequests").at(0).arguments.at("appId"), "123");
    const auto instanceCalls = client->calls("getAnalyticsReportInstances");
    ASSERT_EQ(instanceCalls.size(), 2u);  // only the reports whose names match
    EXPECT_EQ(instanceCalls[0].arguments.at("granularity"), "DAILY");
    // Both ends of the range are included, as a comma-separated list of days.
    EXPECT_EQ(instanceCalls[0].arguments.at("processingDate"), "2024-03-01,2024-03-02");
    EXPECT_EQ(client->calls("getAnalyticsReports").at(0).arguments.at("requestId"), "req");
}

// One way for the engagement category to break. The script changes the answers set by serveFunnel
// and should leave the downloads readable, because the test also checks that they survive.
struct UnreadableCase {
    // Becomes part of the test's name, where GoogleTest accepts only letters, digits and
    // underscores, so no spaces here.
    const char* name;
    std::function<void(FakeASCClient&)> script;
    std::string reason;  // the part of the message after the category's report
    std::string logged;  // how the failure starts in the log
};

// The fixture is already a GoogleTest Test, so the parameter comes from WithParamInterface.
// TestWithParam would bring in a second Test base.
class AnalyticsUnreadableTest : public AnalyticsReportServiceTest,
                                public ::testing::WithParamInterface<UnreadableCase> {};

// One engagement segment that cannot be read once left the funnel `ok` with a part of its figures:
// now the category fails with its reason, adds no rows, and the call is never `ok`.
TEST_P(AnalyticsUnreadableTest, APartThatCannotBeReadFailsItsCategory) {
    serveFunnel();
    GetParam().script(*client);
    // Has to exist before the fetch, so that the lines logged during it are caught.
    testing::CapturedLog log;
    const auto [data, status] = service.fetchFunnel("123", day("2024-03-01"), day("2024-03-02"));
    EXPECT_EQ(status,
              Status::failed("Couldn't read the APP_STORE_ENGAGEMENT analytics report: " + GetParam().reason +
                             " The funnel would be incomplete; refresh to try again."));
    // In the cases that break only eng-1, eng-2 can still be read. Its figures must be missing
    // too, since a sum over half the instances would look like a real but lower count.
    EXPECT_TRUE(data.impressions.empty());
    EXPECT_TRUE(data.engagementRows.empty());
    EXPECT_FALSE(data.firstTimeDownloads.empty());  // the other category is whole
    const auto lines = log.lines();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                            [&](const std::string& line) { return line.starts_with(GetParam().logged); }));
}

// At namespace scope the scripts below can throw these without capturing them, and the expected
// messages take their text from the same objects.
const ASCError offline = ASCError::networkFailure("The network connection was lost.");
const ASCError forbidden = ASCError::httpStatus(403, "AccessDenied");

// Serves eng-1's one segment as `body` (downloads and eng-2 stay as they are).
std::function<void(FakeASCClient&)> engagementSegment(std::function<std::string()> body) {
    // The body is copied into both lambdas because the handler runs long after this function has
    // returned. It is called at download time, so a body that throws acts as a failed download and
    // not as a failure to set up the case.
    return [body](FakeASCClient& fake) {
        fake.setHandler<std::string>(
            "downloadAnalyticsSegment", [body](const JSON& arguments) -> std::string {
                const std::string url = arguments.at("url");
                // The exact match has to come before the wider "/eng" test, which the eng-1 url
                // would also satisfy.
                if (url.ends_with("/eng-1"))
                    return body();
                if (url.find("/eng") != std::string::npos)
                    return gzipCompress("Date,Impressions\n2024-03-01,10\n");
                return gzipCompress("Date,First-Time Downloads,Redownloads\n2024-03-01,4,1\n");
            });
    };
}

// What reading `file` fails with, as a segment's reason.
std::string unreadable(const std::string& file) {
    // Runs the real gunzip on the same bytes to get the expected text, so the cases need not copy
    // the decompressor's wording. If the file turns out to be readable, the result is "(reads)",
    // which matches no failure message, and the case fails instead of passing for the wrong
    // reason.
    try {
        AnalyticsReportParser::gunzip(file);
    } catch (const ReportParserError& error) {
        return "a segment of a day could not be read (" + error.description() + ").";
    }
    return "(reads)";
}

// 20 * 1024 * 1024 = 20971520 equal characters pack into a small gzip file. The input is therefore
// modest, and the refusal has to come from the size of the output while it is unpacked.
std::string bomb() {
    return gzipCompress(std::string(20u * 1024 * 1024, '0'));
}

std::string brokenCheck() {
    std::string file = gzipCompress("Date,Impressions\n2024-03-01,10\n");
    // A gzip file ends with eight bytes, a four-byte CRC-32 and then a four-byte length, so this
    // index is the first byte of the checksum. XOR with a nonzero value is sure to change it,
    // while the compressed data before it stays intact. The fault therefore shows only once the
    // content has been unpacked.
    file[file.size() - 8] ^= 0x5A;
    return file;
}

// The cases walk back up the chain: first the download and its content, then a missing address,
// then the list of segments, then the list of instances. The message names the step that broke,
// and the log line starts differently for the later ones.
INSTANTIATE_TEST_SUITE_P(
    Parts, AnalyticsUnreadableTest,
    ::testing::Values(
        UnreadableCase{"Forbidden", engagementSegment([]() -> std::string { throw forbidden; }),
                       "a segment of a day could not be read (" + forbidden.description() + ").",
                       "Analytics segment download failed: "},
        UnreadableCase{"NetworkLost", engagementSegment([]() -> std::string { throw offline; }),
                       "a segment of a day could not be read (" + offline.description() + ").",
                       "Analytics segment download failed: "},
        UnreadableCase{"BadChecksum", engagementSegment(brokenCheck), unreadable(brokenCheck()),
                       "Analytics segment download failed: "},
        UnreadableCase{"Bomb", engagementSegment(bomb), unreadable(bomb()),
                       "Analytics segment download failed: report too large"},
        UnreadableCase{"NoAddress",
                       [](FakeASCClient& fake) {
                           fake.setHandler<Segments>("getAnalyticsReportSegments", [](const JSON& arguments) {
                               const std::string id = arguments.at("instanceId");
                               // Only eng-1 loses its address. The other instances keep theirs, so
                               // one bad segment is enough to fail the category.
                               return id == "eng-1" ? Segments{segment(std::nullopt)}
                                                    : Segments{segment("https://seg.test/" + id)};
                           });
                       },
                       "a segment of a day has no download address.", "Analytics segment without"},
        UnreadableCase{"SegmentList",
                       [](FakeASCClient& fake) {
                           fake.setHandler<Segments>("getAnalyticsReportSegments",
                                                     [](const JSON& arguments) -> Segments {
                                                         const std::string id = arguments.at("instanceId");
                                                         if (id == "eng-1")
                                                             throw offline;
                                                         return Segments{segment("https://seg.test/" + id)};
                                                     });
                       },
                       "the segments of a day could not be listed (" + offline.description() + ").",
                       "Analytics segments fetch failed for eng-1"},
        UnreadableCase{"InstanceList",
                       [](FakeASCClient& fake) {
                           fake.setHandler<Instances>(
                               "getAnalyticsReportInstances", [](const JSON& arguments) -> Instances {
                                   const std::string id = arguments.at("reportId");
                                   // Fails for the engagement report only. The downloads get a
                                   // single instance here, which is enough for the check that
                                   // their series is not empty.
                                   if (id == "eng")
                                       throw offline;
                                   return Instances{{id + "-1", "analyticsReportInstances", {}}};
                               });
                       },
                       "its daily instances could not be listed (" + offline.description() + ").",
                       "Analytics instances fetch failed for eng"}),
    [](const auto& info) { return std::string(info.param.name); });

// A listing of engagement reports and the id of the one the service should pick from it.
struct VariantCase {
    const char* name;
    Reports reports;
    std::string read;  // the one report whose instances are listed
};

class AnalyticsVariantTest : public AnalyticsReportServiceTest,
                             public ::testing::WithParamInterface<VariantCase> {};

// Standard and Detailed hold the same events: reading both counted every view twice.
TEST_P(AnalyticsVariantTest, EachMeasureIsReadFromOneReport) {
    // The default answers go in first, so that the handler below replaces the listing while
    // instances, segments and downloads keep working.
    serveFunnel();
    client->setHandler<Reports>("getAnalyticsReports", [](const JSON& arguments) {
        if (arguments.at("category") == "APP_STORE_ENGAGEMENT")
            return GetParam().reports;
        // No download reports, so the instance calls counted below come from the engagement
        // category alone.
        return Reports{};
    });
    service.fetchFunnel("123", day("2024-03-01"), day("2024-03-02"));
    const auto calls = client->calls("getAnalyticsReportInstances");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].arguments.at("reportId"), GetParam().read);
}

// Standard wins even when Detailed is listed before it, and Detailed is read when it is the only
// one. With neither word in the names, the first matching report in the listing is taken, so "a"
// is chosen over "b" and the crash report is passed over.
INSTANTIATE_TEST_SUITE_P(
    Listings, AnalyticsVariantTest,
    ::testing::Values(VariantCase{"StandardAfterDetailed",
                                  {report("d", "App Store Discovery and Engagement Detailed"),
                                   report("s", "App Store Discovery and Engagement Standard")},
                                  "s"},
                      VariantCase{
                          "OnlyDetailed", {report("d", "App Store Discovery and Engagement Detailed")}, "d"},
                      VariantCase{"FirstMatch",
                                  {report("x", "App Crashes"), report("a", "App Store Engagement"),
                                   report("b", "Engagement Other")},
                                  "a"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AnalyticsReportServiceTest, AnAppWithoutARequestGetsAnOngoingOne) {
    client->enqueueAnswer("getAnalyticsReportRequests", Requests{});
    client->enqueueAnswer("createAnalyticsReportRequest", request("new", "ONGOING"));
    const auto [data, status] = service.fetchFunnel("123", day("2024-03-01"), day("2024-03-01"));
    // This status sets the first visit apart from later ones, when the request exists but has no
    // usable report yet.
    EXPECT_EQ(status, Status::requestJustCreated());
    EXPECT_TRUE(data.isEmpty());
    EXPECT_EQ(client->calls("createAnalyticsReportRequest").at(0).arguments.at("accessType"), "ONGOING");
    // The fetch goes on with the id it got back from the creation, in the same call, instead of
    // listing the requests again.
    EXPECT_EQ(client->calls("getAnalyticsReports").at(0).arguments.at("requestId"), "new");
}

TEST_F(AnalyticsReportServiceTest, TheOnlyRequestIsUsedWhateverItsAccessType) {
    client->enqueueAnswer("getAnalyticsReportRequests", Requests{request("snap", "ONE_TIME_SNAPSHOT")});
    // A report is listed, but its name fits neither category. The outcome is the waiting status
    // and not a failure, and no instances are asked for.
    client->setHandler<Reports>("getAnalyticsReports",
                                [](const JSON&) { return Reports{report("x", "Crashes")}; });
    const auto [data, status] = service.fetchFunnel("123", day("2024-03-01"), day("2024-03-01"));
    EXPECT_EQ(status, Status::requestPropagating());
    EXPECT_EQ(client->callCount("createAnalyticsReportRequest"), 0u);
    EXPECT_EQ(client->calls("getAnalyticsReports").at(0).arguments.at("requestId"), "snap");
    EXPECT_EQ(client->callCount("getAnalyticsReportInstances"), 0u);
}

TEST_F(AnalyticsReportServiceTest, AFailingCategoryIsNamedWhileTheOtherIsRead) {
    serveFunnel();
    const ASCError refusal = ASCError::httpStatus(403, std::nullopt);
    // Capturing by reference is fine because the handler is called only by the fetch below, while
    // refusal is still in scope.
    client->setHandler<Reports>("getAnalyticsReports", [&](const JSON& arguments) -> Reports {
        if (arguments.at("category") == "APP_STORE_ENGAGEMENT")
            throw refusal;
        return Reports{report("dl", "App Downloads Standard")};
    });
    const auto [data, status] = service.fetchFunnel("123", day("2024-03-01"), day("2024-03-02"));
    // A listing failure has its own wording, different from that of a report that was listed but
    // could not be read.
    EXPECT_EQ(status, Status::failed("Couldn't list APP_STORE_ENGAGEMENT reports: " + refusal.description()));
    EXPECT_TRUE(data.impressions.empty());
    EXPECT_FALSE(data.firstTimeDownloads.empty());
}

// 9223372036854775807 is the largest signed 64-bit value, so the first instance fits and adding
// the second would overflow. Unlike an unreadable segment, this ends the whole result: the
// engagement figures are empty as well, although their files read without trouble.
TEST_F(AnalyticsReportServiceTest, ADaySumLeavingTheRangeFailsRatherThanWrapping) {
    serveFunnel();
    // Each of the two download instances adds 9223372036854775807 to 2024-03-01.
    client->setHandler<std::string>("downloadAnalyticsSegment", [](const JSON& arguments) -> std::string {
        const std::string url = arguments.at("url");
        if (url.find("/eng") != std::string::npos)
            return gzipCompress("Date,Impressions\n2024-03-01,1\n");
        return gzipCompress("Date,First-Time Downloads,Redownloads\n2024-03-01,9223372036854775807,0\n");
    });
    const auto [data, status] = service.fetchFunnel("123", day("2024-03-01"), day("2024-03-02"));
    EXPECT_EQ(status, Status::failed(ReportParserError::sumOutOfRange().description()));
    EXPECT_TRUE(data.firstTimeDownloads.empty());
    EXPECT_TRUE(data.impressions.empty());
}

// A failure that comes before the service has any request id to list reports under.
struct EarlyFailureCase {
    const char* name;
    std::function<void(FakeASCClient&)> script;
    // Compared with the whole message, not just its beginning, so it must hold the full text.
    std::string messageStart;
};

TEST_F(AnalyticsReportServiceTest, FailuresBeforeAnyReportEndTheCallWithTheirStep) {
    const ASCError offline = ASCError::networkFailure("offline");
    const EarlyFailureCase cases[] = {
        {"listing requests",
         [&](FakeASCClient& fake) { fake.enqueueFailure("getAnalyticsReportRequests", offline); },
         "Couldn't list analytics report requests: " + offline.description()},
        {"creating the request",
         [&](FakeASCClient& fake) {
             // The empty listing is what leads the service to the creation step, where the queued
             // failure waits.
             fake.enqueueAnswer("getAnalyticsReportRequests", Requests{});
             fake.enqueueFailure("createAnalyticsReportRequest", offline);
         },
         "Couldn't request analytics access from Apple: " + offline.description() +
             ". Check that the API key role is Account Holder, Admin, Finance, or Sales."},
    };
    for (const auto& entry : cases) {
        // A new fake for each case keeps answers and call counts from carrying over, so the zero
        // checked below belongs to this case alone.
        auto fake = std::make_shared<FakeASCClient>();
        entry.script(*fake);
        const auto [data, status] =
            AnalyticsReportService(fake).fetchFunnel("123", day("2024-03-01"), day("2024-03-01"));
        EXPECT_EQ(status, Status::failed(entry.messageStart)) << entry.name;
        EXPECT_TRUE(data.isEmpty()) << entry.name;
        EXPECT_EQ(fake->callCount("getAnalyticsReports"), 0u) << entry.name;
    }
    // Spaces and tabs are trimmed before the id is checked, so a blank id is refused without a
    // single call to the client.
    const auto [data, status] = service.fetchFunnel(" \t", day("2024-03-01"), day("2024-03-01"));
    EXPECT_EQ(status, Status::failed("App Store ID is empty."));
    EXPECT_TRUE(client->calls().empty());
}

TEST_F(AnalyticsReportServiceTest, AStoppedCallEndsAsCancelled) {
    serveFunnel();
    std::stop_source stop;
    // Stopped before the fetch starts, so the result does not depend on timing. Every answer is
    // ready, which means the status can only come from the stop token.
    stop.request_stop();
    const auto [data, status] =
        service.fetchFunnel("123", day("2024-03-01"), day("2024-03-02"), stop.get_token());
    EXPECT_EQ(status, Status::failed("Cancelled."));
}

// With the start after the end there are no days to list. The instances are still asked for, with
// an empty filter, and the call is not refused.
TEST_F(AnalyticsReportServiceTest, AReversedRangeSendsAnEmptyDateFilter) {
    serveFunnel();
    service.fetchFunnel("123", day("2024-03-05"), day("2024-03-01"));
    EXPECT_EQ(client->calls("getAnalyticsReportInstances").at(0).arguments.at("processingDate"), "");
}

// The whole chain over the wire, the real client decoding App Store Connect's records: only the days
// asked for are read, every source of a day is summed, and no download carries the token.
TEST(AnalyticsReportServiceOverTheWireTest, ReadsTheDaysAskedForFromTheStandInAppStoreConnect) {
    testing::StandInASC asc;
    testing::StandInAnalytics analytics(asc.baseURL());
    asc.setFallback([&](const testing::RecordedRequest& request) { return analytics.answer(request); });
    // The six numbers are impressions, unique impressions, page views, unique page views,
    // first-time downloads and redownloads, as the checks below bear out. On 2024-03-01 the two
    // sources give 100 + 10 = 110 impressions and 90 + 9 = 99 unique ones. The February day is
    // there to be left out: its 900 would show at once if the date filter were ignored.
    analytics.setFigures(JSON::parse(R"({"appId": "123", "days": {
        "2024-02-29": {"App Store Search": [900, 800, 90, 80, 9, 1]},
        "2024-03-01": {"App Store Search": [100, 90, 20, 18, 5, 1], "Web Referrer": [10, 9, 4, 4, 2, 0]},
        "2024-03-02": {"App Store Browse": [50, 40, 8, 7, 3, 2]}}})"));
    const AnalyticsReportService service(std::make_shared<ASCClient>(asc.makeClient()));
    const auto [data, status] = service.fetchFunnel("123", day("2024-03-01"), day("2024-03-02"));
    EXPECT_EQ(status, Status::ok()) << status.message();
    using Daily = AnalyticsReportService::DailyValue;
    EXPECT_EQ(data.impressions,
              (std::vector<Daily>{{day("2024-03-01"), 110, 99}, {day("2024-03-02"), 50, 40}}));
    EXPECT_EQ(data.productPageViews,
              (std::vector<Daily>{{day("2024-03-01"), 24, 22}, {day("2024-03-02"), 8, 7}}));
    EXPECT_EQ(data.firstTimeDownloads, (std::vector<Daily>{{day("2024-03-01"), 7, std::nullopt},
                                                           {day("2024-03-02"), 3, std::nullopt}}));
    EXPECT_EQ(data.redownloads, (std::vector<Daily>{{day("2024-03-01"), 1, std::nullopt},
                                                    {day("2024-03-02"), 2, std::nullopt}}));
    // Two sources on the first day and one on the second. For the search source on the first day
    // the total must be 5 + 1 = 6.
    ASSERT_EQ(data.downloadRows.size(), 3u);  // the sources' breakdown reads the totals
    for (const auto& row : data.downloadRows)
        EXPECT_EQ(row.intColumn("Total Downloads"),
                  row.intColumn("First-Time Downloads") + row.intColumn("Redownloads"));
    EXPECT_TRUE(asc.tokenFaults().empty());
}

// Both variants listed, and one day's engagement file with a broken check, as Apple's chain may be.
TEST(AnalyticsReportServiceOverTheWireTest, BothVariantsCountOnceAndACorruptSegmentFailsTheFunnel) {
    testing::StandInASC asc;
    testing::StandInAnalytics analytics(asc.baseURL());
    asc.setFallback([&](const testing::RecordedRequest& request) { return analytics.answer(request); });
    // With both variants on offer, reading the two of them would give 200 impressions for the
    // first day instead of 100.
    JSON figures = JSON::parse(R"({"appId": "123", "detailedVariants": true, "days": {
        "2024-03-01": {"App Store Search": [100, 90, 20, 18, 5, 1]},
        "2024-03-02": {"App Store Browse": [50, 40, 8, 7, 3, 2]}}})");
    analytics.setFigures(figures);
    const AnalyticsReportService service(std::make_shared<ASCClient>(asc.makeClient()));
    const auto [data, status] = service.fetchFunnel("123", day("2024-03-01"), day("2024-03-02"));
    EXPECT_EQ(status, Status::ok());
    using Daily = AnalyticsReportService::DailyValue;
    EXPECT_EQ(data.impressions,
              (std::vector<Daily>{{day("2024-03-01"), 100, 90}, {day("2024-03-02"), 50, 40}}));
    EXPECT_EQ(data.firstTimeDownloads, (std::vector<Daily>{{day("2024-03-01"), 5, std::nullopt},
                                                           {day("2024-03-02"), 3, std::nullopt}}));

    // The same service fetches again after the figures change, so this also shows that the second
    // call does not reuse the first one's good result.
    figures["corruptDays"] = JSON::array({"2024-03-02"});
    analytics.setFigures(figures);
    const auto [partial, failure] = service.fetchFunnel("123", day("2024-03-01"), day("2024-03-02"));
    EXPECT_EQ(failure.kind(), Status::Kind::failed);
    // Only the fixed part of the message is looked for, as the text in brackets comes from the
    // decompression error.
    EXPECT_NE(failure.message().find("a segment of a day could not be read"), std::string::npos)
        << failure.message();
    // The damaged file belongs to 2024-03-02, yet the readable figures of 2024-03-01 are withheld
    // too.
    EXPECT_TRUE(partial.impressions.empty());
}

// The world file's analytics: an app with figures reads them; an app without asks for its report request
// once, as on a new team, and then waits for Apple's first reports.
TEST(AnalyticsReportServiceOverTheWireTest, TheWorldsAppsReadTheirFiguresOrAskForAccessOnce) {
    testing::StandInASC asc;
    testing::StandInMetadataWorld world(JSON::parse(R"({"apps": [{"id": "123"}, {"id": "456"}],
        "analytics": [{"appId": "123", "days": {"2024-03-01": {"App Store Search": [100, 90, 20, 18, 5, 1]}}}]})"));
    world.install(asc);
    const AnalyticsReportService service(std::make_shared<ASCClient>(asc.makeClient()));
    const auto [data, status] = service.fetchFunnel("123", day("2024-03-01"), day("2024-03-02"));
    EXPECT_EQ(status, Status::ok()) << status.message();
    using Daily = AnalyticsReportService::DailyValue;
    // The second day has no figures in the world, so it gets no entry at all, unlike a day whose
    // file states zeros.
    EXPECT_EQ(data.impressions, (std::vector<Daily>{{day("2024-03-01"), 100, 90}}));

    // The order of these two fetches matters: the first finds no request and creates one, and the
    // second finds that one and only waits for its reports.
    EXPECT_EQ(service.fetchFunnel("456", day("2024-03-01"), day("2024-03-02")).second,
              Status::requestJustCreated());
    EXPECT_EQ(service.fetchFunnel("456", day("2024-03-01"), day("2024-03-02")).second,
              Status::requestPropagating());
    std::size_t creations = 0;
    // The status alone would not reveal a repeated creation, so the POST requests that reached the
    // server are counted. The count is taken before the fetch for app 789, which therefore cannot
    // affect it.
    for (const auto& request : asc.requests())
        creations += request.method == "POST" ? 1 : 0;
    EXPECT_EQ(creations, 1u);
    // An app outside the team is not one of the world's.
    EXPECT_EQ(service.fetchFunnel("789", day("2024-03-01"), day("2024-03-02")).second.kind(),
              Status::Kind::failed);
    EXPECT_TRUE(asc.tokenFaults().empty());
}

}  // namespace
}  // namespace vantrel
