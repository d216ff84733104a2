/*
 * Tests the tool that gathers an app's current version, builds, reviews, tracked keywords, phased
 * release and sales into one JSON payload. The first part feeds hand-made rank histories to
 * DashboardTool::keywordItem at a fixed time, with no client or store. The second part runs the
 * whole tool over a fake client, a keyword store in a temporary folder and a manual clock. It also
 * pins how failures spread: a failed read of versions, builds or reviews ends the call, while a
 * phased release or sales failure stays within its own section.
 */
#include <gtest/gtest.h>

#include "Core/Client/ASCError.hpp"
#include "Core/Foundation/Gzip.hpp"
#include "Core/Revenue/ReportParserError.hpp"
#include "Server/ToolSupport/MarketRows.hpp"
#include "Server/Tools/DashboardTool.hpp"
#include "tests/Server/ServerTestSupport.hpp"
#include "tests/support/FakeASCClient.hpp"
#include "tests/support/ScopedEnvironment.hpp"
#include "tests/support/TemporaryHome.hpp"

namespace vantrel::mcp {
namespace {

using vantrel::testing::FakeASCClient;
using vantrel::testing::ScopedEnvironment;
using vantrel::testing::TemporaryFolder;
using Apps = std::vector<ASCResource<ASCAppAttributes>>;
using Versions = std::vector<ASCResource<AppStoreVersionAttributes>>;
using Builds = std::vector<ASCResource<BuildAttributes>>;
using Reviews = std::vector<ASCResource<CustomerReviewAttributes>>;
using Phased = std::optional<ASCResource<AppStoreVersionPhasedReleaseAttributes>>;
using testing::app;
using testing::errorText;
using testing::ManualClock;
using testing::version;

constexpr std::int64_t kDay = 86400;

TimePoint at(std::int64_t seconds) {
    return TimePoint(std::chrono::seconds(seconds));
}

// Snapshots are listed oldest first, and the last one is the latest. The expected values are JSON
// and not integers because null is a possible answer, for an unranked or a missing snapshot.
struct DeltaCase {
    // Becomes part of the gtest test name, so it must be unique among the cases and hold only
    // letters, digits or underscores.
    const char* name;
    std::vector<std::pair<std::int64_t, std::optional<std::int64_t>>> snapshots;  // days ago, rank
    JSON latestRank;
    JSON delta;
};

class KeywordMovementTest : public ::testing::TestWithParam<DeltaCase> {};

TEST_P(KeywordMovementTest, ComparesTheLatestRankWithTheLastOneAtLeastThirtyDaysOld) {
    // This is midnight UTC on 1 January 2026.
    const TimePoint now = at(1767225600);
    TrackedKeywordEntry entry{"com.x.notes", "notes", "us", now, {}};
    for (const auto& [daysAgo, rank] : GetParam().snapshots)
        entry.snapshots.push_back({now - std::chrono::seconds(daysAgo * kDay), rank});
    const JSON item = DashboardTool::keywordItem(entry, now);
    EXPECT_EQ(item["latestRank"], GetParam().latestRank);
    // The delta is the baseline rank minus the latest rank, so a climb is positive: from 12 to 7
    // gives 5, from 7 to 12 gives -5. If either rank is missing the delta is null, not 0.
    EXPECT_EQ(item["delta30d"], GetParam().delta);
}

// In baselineIsLastBeforeCutoff the snapshot of 31 days ago is the baseline, not the older 40 or
// the newer 20, so 30 - 12 = 18. A snapshot exactly thirty days old still counts: 40 - 12 = 28. In
// allOld the latest snapshot is its own baseline, which gives 0, while onlyTenDaysOld has no
// baseline at all and gives null.
INSTANTIATE_TEST_SUITE_P(
    Cases, KeywordMovementTest,
    ::testing::Values(DeltaCase{"climbed", {{35, 12}, {0, 7}}, 7, 5},
                      DeltaCase{"fell", {{35, 7}, {0, 12}}, 12, -5},
                      DeltaCase{
                          "baselineIsLastBeforeCutoff", {{40, 40}, {31, 30}, {10, 20}, {0, 12}}, 12, 18},
                      DeltaCase{"exactlyThirtyDays", {{30, 40}, {0, 12}}, 12, 28},
                      DeltaCase{"onlyTenDaysOld", {{10, 9}, {0, 7}}, 7, nullptr},
                      DeltaCase{"allOld", {{60, 9}, {45, 8}}, 8, 0},
                      DeltaCase{"latestUnranked", {{35, 12}, {0, std::nullopt}}, nullptr, nullptr},
                      DeltaCase{"baselineUnranked", {{35, std::nullopt}, {0, 4}}, 4, nullptr},
                      DeltaCase{"none", {}, nullptr, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(KeywordItemTest, SendsTheLastSixtyOfSeventyFiveSnapshots) {
    const TimePoint now = at(1767225600);
    TrackedKeywordEntry entry{"com.x.notes", "Notes", "us", now, {}};
    // Snapshot i is 75 - i days old and has rank i + 1, so ranks run from 1 for the oldest to 75
    // for the newest.
    for (int i = 0; i < 75; ++i)
        entry.snapshots.push_back({now - std::chrono::seconds((75 - i) * kDay), i + 1});
    // The newest snapshot loses its rank, to show that an unranked one is kept in the list with a
    // null rank.
    entry.snapshots[74].rank.reset();
    const JSON item = DashboardTool::keywordItem(entry, now);
    // The count covers the full history, not just the 60 snapshots sent.
    EXPECT_EQ(item["snapshotCount"], 75);
    ASSERT_EQ(item["recent"].size(), 60u);
    // The last 60 of 75 begin at index 15, whose rank is 16.
    EXPECT_EQ(item["recent"][0]["rank"], 16);
    EXPECT_EQ(item["recent"][59], (JSON{{"ts", "2025-12-31T00:00:00Z"}, {"rank", nullptr}}));
}

class DashboardTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Only the app lookup has a standing answer. Reads for which a test queues nothing come
        // back empty.
        client_.setHandler<Apps>("getApps",
                                 [](const JSON&) { return Apps{app("100", "Notes", "com.x.notes")}; });
    }
    JSON run(const std::string& arguments = R"({"app":"Notes"})") {
        const ToolOutcome outcome = DashboardTool::run(client_, JSONValue::parse(arguments), store_, clock_);
        EXPECT_FALSE(outcome.isError());
        return JSON::parse(outcome.text);
    }
    static ASCResource<BuildAttributes> build(std::string id, OptionalText state,
                                              std::optional<bool> compliance) {
        ASCResource<BuildAttributes> b;
        b.id = std::move(id);
        b.attributes.processingState = std::move(state);
        b.attributes.usesNonExemptEncryption = compliance;
        return b;
    }
    static ASCResource<CustomerReviewAttributes> review(std::string id, std::optional<std::int64_t> rating) {
        ASCResource<CustomerReviewAttributes> r;
        r.id = std::move(id);
        r.attributes.rating = rating;
        return r;
    }

    FakeASCClient client_;
    TemporaryFolder folder_;
    ManualClock clock_;
    // Declared after folder_, whose path it needs while it is built. The store has a clock of its
    // own, separate from the clock_ handed to the tool.
    KeywordTrackingStore store_{folder_.path(), std::make_shared<ManualClock>()};
    // Keeps the vendor number unset, since a value from the surrounding shell would switch the
    // sales section on in the test that expects none.
    ScopedEnvironment vendor_{"VANTREL_ASC_VENDOR_NUMBER", std::nullopt};
};

TEST_F(DashboardTest, GathersEverySection) {
    // The Mac version comes first and an older iOS one last, so the tool has to filter by platform
    // and then take the first match.
    client_.enqueueAnswer("getRecentAppStoreVersions",
                          Versions{version("mac", "MAC_OS", "3.0", "READY_FOR_SALE"),
                                   version("ios", "IOS", "2.0", "READY_FOR_SALE"),
                                   version("ios-old", "IOS", "1.0", "REMOVED")});
    // A build without a state is counted as UNKNOWN. A compliance answer of false still counts as
    // set; only a missing answer does not.
    client_.enqueueAnswer("getRecentBuilds",
                          Builds{build("b1", "VALID", false), build("b2", "VALID", std::nullopt),
                                 build("b3", std::nullopt, true)});
    // The review without a rating counts towards the total of 3 but not towards the average: (5 +
    // 4) / 2 = 4.5.
    client_.enqueueAnswer("getCustomerReviews",
                          Reviews{review("r1", 5), review("r2", 4), review("r3", std::nullopt)});
    ASCResource<AppStoreVersionPhasedReleaseAttributes> release;
    release.attributes.phasedReleaseState = "ACTIVE";
    release.attributes.currentDayNumber = 3;
    client_.enqueueAnswer("getPhasedRelease", Phased(release));
    // The bundle id is stored in capitals and must still be found for com.x.notes. The next entry
    // belongs to another app and must not be counted.
    store_.upsert("COM.X.NOTES", "notes", "US", KeywordSnapshot{clock_.now(), 4});
    store_.upsert("com.x.other", "notes", "us", std::nullopt);
    // The tool unpacks the report itself, so the fake answer has to be gzip data around
    // tab-separated text with a header row.
    client_.enqueueAnswer("getSalesReport",
                          gzipCompress("Units\tDeveloper Proceeds\tCurrency of Proceeds\n2\t0.5\tUSD\n"));

    const JSON d =
        run(R"({"app":"Notes","platform":"ios","review_limit":0,"build_limit":500,"vendor_number":"85"})");
    // Limits out of range are clamped, not refused: 500 builds become 50 and 0 reviews become 1.
    // The platform "ios" is sent in capitals.
    EXPECT_EQ(client_.calls("getRecentBuilds").front().arguments["limit"], 50);
    EXPECT_EQ(client_.calls("getRecentBuilds").front().arguments["platform"], "IOS");
    EXPECT_EQ(client_.calls("getCustomerReviews").front().arguments["limit"], 1);
    EXPECT_EQ(client_.calls("getPhasedRelease").front().arguments["versionId"], "ios");
    EXPECT_EQ(d["app"], (JSON{{"name", "Notes"}, {"bundleId", "com.x.notes"}, {"appStoreId", "100"}}));
    EXPECT_EQ(d["currentVersion"]["versionString"], "2.0");
    EXPECT_EQ(d["buildStateCounts"], (JSON{{"UNKNOWN", 1}, {"VALID", 2}}));
    EXPECT_EQ(d["recentBuilds"][0]["complianceSet"], true);
    EXPECT_EQ(d["recentBuilds"][1]["complianceSet"], false);
    ASSERT_EQ(d["trackedKeywords"].size(), 1u);
    EXPECT_EQ(d["trackedKeywords"][0]["latestRank"], 4);
    EXPECT_EQ(d["reviews"]["averageRating"], 4.5);
    EXPECT_EQ(d["reviews"]["totalReturned"], 3);
    // The distribution is ordered from one star upwards, so index 3 holds the four-star count.
    EXPECT_EQ(d["reviews"]["ratingDistribution"][3], (JSON{{"stars", 4}, {"count", 1}}));
    // The release has no start date, which shows as an empty text and not as null.
    EXPECT_EQ(d["phasedRelease"], (JSON{{"state", "ACTIVE"}, {"startDate", ""}, {"currentDayNumber", 3}}));
    EXPECT_EQ(d["sales"]["rowCount"], 1);
    // No report date is passed, so the default one is worked out from the tool's clock.
    EXPECT_EQ(d["sales"]["reportDate"], defaultSalesReportDate(clock_.now()));
    EXPECT_EQ(d["summary"],
              "Notes · v2.0 on IOS is ready for sale · 3 recent build(s) · 1 tracked keyword(s) · "
              "3 recent review(s) avg 4.5★ · sales included");
    // Only the opening of the hints is pinned; the rest can change without touching this test.
    EXPECT_TRUE(d["renderingHints"].get<std::string>().starts_with(
        "This payload is built for one-shot dashboard rendering. In artifact-capable clients (Claude web, "
        "Claude "
        "Desktop), generate"));
}

TEST_F(DashboardTest, EmptyReadsGiveEmptySectionsAndNoSales) {
    const JSON d = run();
    EXPECT_EQ(d["currentVersion"], nullptr);
    EXPECT_EQ(d["phasedRelease"], nullptr);
    EXPECT_EQ(d["sales"], nullptr);
    EXPECT_EQ(d["buildStateCounts"], JSON::object());
    // Without ratings the average is a plain 0, and the distribution still lists the stars with a
    // count of 0.
    EXPECT_EQ(d["reviews"]["averageRating"], 0);
    EXPECT_EQ(d["reviews"]["ratingDistribution"][0], (JSON{{"stars", 1}, {"count", 0}}));
    EXPECT_EQ(d["summary"], "Notes · no version found on IOS · 0 recent build(s) · 0 tracked keyword(s)");
    // Without a version there is no id to ask a phased release for, and without a vendor number no
    // report to request, so neither call is made.
    EXPECT_EQ(client_.callCount("getPhasedRelease"), 0u);
    EXPECT_EQ(client_.callCount("getSalesReport"), 0u);
}

TEST_F(DashboardTest, PhasedReleaseAndSalesFailuresStayInsideTheirSections) {
    client_.enqueueAnswer(
        "getRecentAppStoreVersions",
        Versions{version("ios", std::nullopt, "2.0"), version("ios2", "IOS", "2.0", "READY_FOR_SALE")});
    // This failure leaves only a null section, while the sales failure below is reported with its
    // reason.
    client_.enqueueFailure("getPhasedRelease", ASCError::httpStatus(500, std::nullopt));
    const auto unpublished =
        ASCError::apiErrors({ASCError::APIError{"404", "NOT_FOUND", "Not found", std::nullopt}});
    client_.enqueueFailure("getSalesReport", unpublished);
    // The empty vendor_number in the arguments counts as not given, so the number comes from this
    // variable.
    ScopedEnvironment vendor("VANTREL_ASC_VENDOR_NUMBER", "85");
    const JSON d = run(R"({"app":"Notes","vendor_number":""})");
    EXPECT_EQ(d["currentVersion"]["platform"], "IOS");
    EXPECT_EQ(d["phasedRelease"], nullptr);
    EXPECT_EQ(client_.calls("getSalesReport").front().arguments["vendorNumber"], "85");
    EXPECT_EQ(d["sales"]["available"], false);
    EXPECT_EQ(d["sales"]["reason"], unpublished.description());
    // The summary mentions sales whenever the section is present, even if the report could not be
    // had.
    EXPECT_TRUE(d["summary"].get<std::string>().ends_with(" · sales included"));

    // Bytes that cannot be unpacked are turned into the reason of the section in the same way as a
    // client error.
    client_.enqueueAnswer("getSalesReport", std::string("not gzip"));
    EXPECT_TRUE(
        run(R"({"app":"Notes","vendor_number":"85"})")["sales"]["reason"].get<std::string>().starts_with(
            "gunzip failed"));
}

TEST_F(DashboardTest, SalesFiguresThatOverflowAreNamedInsideTheSalesSection) {
    // Proceeds are per unit: 10 × 1e308 is more than a double can hold, so data row 1 is listed as
    // unreadable and USD gets no total. Its units still count, 10 + 3 = 13, and EUR comes to 3 × 2
    // = 6.
    client_.enqueueAnswer(
        "getSalesReport",
        gzipCompress("Units\tDeveloper Proceeds\tCurrency of Proceeds\n10\t1e308\tUSD\n3\t2\tEUR\n"));
    const JSON named = run(R"({"app":"Notes","vendor_number":"85"})")["sales"]["totals"];
    EXPECT_EQ(named, JSON::parse(R"({"units":13,"proceedsByCurrency":{"EUR":6.0},"unreadableRows":[1]})"));

    // The first value is the largest signed 64-bit integer, so adding 1 overflows the unit total.
    // No single row is to blame here, and the whole section becomes unavailable.
    client_.enqueueAnswer("getSalesReport", gzipCompress("Units\n9223372036854775807\n1\n"));
    const JSON wrapped = run(R"({"app":"Notes","vendor_number":"85"})")["sales"];
    EXPECT_EQ(wrapped["available"], false);
    EXPECT_EQ(wrapped["reason"], ReportParserError::sumOutOfRange().description());
}

TEST_F(DashboardTest, AnyFailingListReadFailsTheWholeCall) {
    for (const char* read : {"getRecentAppStoreVersions", "getRecentBuilds", "getCustomerReviews"}) {
        client_.clearCalls();
        // One failure is queued per pass and used up by it, so each pass fails at just the read it
        // names.
        client_.enqueueFailure(read, ASCError::httpStatus(403, std::nullopt));
        EXPECT_EQ(errorText([&] { run(); }),
                  "ASCError: " + ASCError::httpStatus(403, std::nullopt).description())
            << read;
    }
}

TEST_F(DashboardTest, AnAppWithoutABundleIdHasNoTrackedKeywordsAndItsNameIsTheQuery) {
    client_.setHandler<Apps>("getApps",
                             [](const JSON&) { return Apps{app("100", std::nullopt, std::nullopt)}; });
    // An entry stored under an empty bundle id must not match an app that has none, as it would if
    // a missing id were compared as an empty text.
    store_.upsert("", "notes", "us", std::nullopt);
    const JSON d = run(R"({"app":"100"})");
    EXPECT_EQ(d["trackedKeywords"], JSON::array());
    EXPECT_TRUE(d["summary"].get<std::string>().starts_with("100 · "));
}

}  // namespace
}  // namespace vantrel::mcp
