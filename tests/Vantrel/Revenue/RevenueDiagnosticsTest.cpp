/*
 * Checks the summaries drawn from a revenue pull and the context handed to the revenue analysis.
 * The diagnostics tests build day lists from sample rows and count statuses, failure reasons and
 * vendor rows. The context tests skip the derivation: they fill a Derived, a funnel and a
 * selection by hand, so each expected figure follows directly from the values set in the test.
 */
#include "Vantrel/Revenue/RevenueDiagnostics.hpp"

#include <gtest/gtest.h>

#include "Vantrel/Revenue/RevenueAnalysisContext.hpp"
#include "tests/Vantrel/Revenue/RevenueTestRows.hpp"

namespace vantrel::app {
namespace {

using namespace testing;
using Status = SalesReportService::DayResult::Status;

TEST(RevenueDiagnosticsTest, DaysByStatusAndReasonsByCount) {
    // Day 2 has no rows but was published, so it counts with day 1: 2 published, 1 pending and 3
    // failed make 6. Reasons are grouped and listed with the most frequent first.
    const auto ingest = ingestOf({dayOf(1, {{}}), dayOf(2, {}), dayOf(3, {}, Status::notYetPublished()),
                                  dayOf(4, {}, Status::failed("A")), dayOf(5, {}, Status::failed("B")),
                                  dayOf(6, {}, Status::failed("A"))});
    const auto diagnostic = RevenueDiagnostics::pullDiagnostic(*ingest.current);
    EXPECT_EQ(diagnostic, (PullDiagnostic{6, 2, 1, 3, "A", {"2\u00D7 A", "1\u00D7 B"}}));
    EXPECT_EQ(RevenueDiagnostics::publishedDayCount(*ingest.current), 2);
    // An empty list gives the default diagnostic, with no reason to show.
    EXPECT_EQ(RevenueDiagnostics::pullDiagnostic(RevenueDayList{}), PullDiagnostic{});
}

TEST(RevenueDiagnosticsTest, TheVendorsRowsWhateverAppTheyBelongTo) {
    const auto ingest = ingestOf({dayOf(1, {{"US", 1, "1", "USD", "b", "222", "Bee"},
                                            {"US", 1, "1", "USD", "", "", "Nameless"},
                                            {"US", 1, "1", "USD", "a", appStoreId, ""},
                                            {"US", 1, "1", "USD", "b", "222", "Bee 2"}})});
    // Blank SKUs and Apple IDs are dropped from the sorted lists, and repeats appear once. Titles
    // follow other rules: a blank SKU keeps its title, an empty title is skipped, and for "b" the
    // later "Bee 2" replaces "Bee". The row count includes all four rows.
    const auto summary = RevenueDiagnostics::vendorRowSummary(*ingest.current);
    EXPECT_EQ(summary.skus, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(summary.appleIdentifiers, (std::vector<std::string>{"111", "222"}));
    EXPECT_EQ(summary.titlesBySKU, (std::map<std::string, std::string>{{"", "Nameless"}, {"b", "Bee 2"}}));
    EXPECT_EQ(summary.rowCount, 4);
}

// Inputs for one analysis context. make() reads the fields at each call, so a test can change one
// and build again.
struct ContextWorld {
    RevenueDerivation::Derived derived;
    std::vector<RevenueEvent> events;
    RevenueDerivation::Selection selection;
    AnalyticsReportService::FunnelData funnel;
    AnalyticsReportService::FetchStatus status = AnalyticsReportService::FetchStatus::ok();

    RevenueAnalysisService::RevenueContext make() const {
        return RevenueAnalysisContext::make(
            {"Example", bundleId, RevenueDateRange::last7Days, derived, events, selection, funnel, status},
            "EUR");
    }
};

TEST(RevenueDiagnosticsTest, TheAnalysisContextSharesAndTops) {
    ContextWorld world;
    // A total below 1 is deliberate: the share of 0.4 comes out as 40 percent, which matches a
    // divisor of 1 and not 0.4, where it would be 100.
    world.derived.totalProceeds = 0.4;
    // Eight countries exceed the limit of five. The unknown code "q9" shows that entries carry the
    // display name, here "Q9".
    for (int i = 0; i < 8; ++i)
        world.derived.topCountries.push_back({i == 0 ? "q9" : "DE", 1, i == 0 ? 0.4 : 0.1});
    // Impressions and downloads are matched by source name. "Browse" has no download entry, so it
    // is reported with 0 downloads instead of being dropped.
    world.derived.topImpressionSources = {{"Search", 10}, {"Browse", 4}};
    world.derived.topDownloadSources = {{"Search", 3}};
    world.events = {{"id", march(2), RevenueEvent::Kind::keywordShift, "t", std::nullopt}};
    const auto context = world.make();
    EXPECT_EQ(context.rangeLabel, "7 days");
    ASSERT_EQ(context.topCountries.size(), 5u);
    EXPECT_EQ(context.topCountries[0].country, "Q9");
    EXPECT_DOUBLE_EQ(context.topCountries[0].sharePct, 40);
    EXPECT_EQ(context.events.at(0).kind, "keywordShift");
    EXPECT_EQ(context.events.at(0).detail, std::nullopt);
    ASSERT_EQ(context.topSources.size(), 2u);
    EXPECT_EQ(context.topSources[1].downloads, 0);
    EXPECT_EQ(context.topSources[0].downloads, 3);
    EXPECT_EQ(context.funnel, std::nullopt);  // an empty funnel has no totals
}

// Impressions add up over the days, 10 + 5 = 15, while paid units come from the derived sales, not
// the funnel. Once the status is no longer ok the totals disappear, although the same figures are
// still there.
TEST(RevenueDiagnosticsTest, FunnelTotalsOnlyForACompleteFunnel) {
    ContextWorld world;
    world.derived.totalPaidUnits = 4;
    world.funnel.impressions = {{march(1), 10, 0}, {march(2), 5, 0}};
    world.funnel.firstTimeDownloads = {{march(1), 2, std::nullopt}};
    const auto totals = world.make().funnel;
    ASSERT_TRUE(totals);
    EXPECT_EQ(totals->impressions, 15);
    EXPECT_EQ(totals->firstTimeDownloads, 2);
    EXPECT_EQ(totals->paidUnits, 4);
    world.status = AnalyticsReportService::FetchStatus::requestPropagating();
    EXPECT_EQ(world.make().funnel, std::nullopt);
}

// A SKU is shown by its title in the breakdown, or by the SKU itself when it has no slice. A
// country gets its flag and name, and a source appears as it is. The selection is reset between
// cases, so only one filter is active at a time.
TEST(RevenueDiagnosticsTest, TheActiveFilterLabel) {
    RevenueDerivation::Derived derived;
    derived.skuBreakdown = {{"pro", "Example Pro", 1, 1, false}};
    RevenueDerivation::Selection selection;
    EXPECT_EQ(RevenueAnalysisContext::activeFilterLabel(selection, derived), std::nullopt);
    selection.sku = "pro";
    EXPECT_EQ(RevenueAnalysisContext::activeFilterLabel(selection, derived), "Example Pro");
    selection.sku = "gone";
    EXPECT_EQ(RevenueAnalysisContext::activeFilterLabel(selection, derived), "gone");
    selection = {};
    selection.country = "de";
    EXPECT_EQ(RevenueAnalysisContext::activeFilterLabel(selection, derived),
              RevenueDerivation::flagEmoji("de") + " " + RevenueDerivation::countryName("DE"));
    selection = {};
    selection.source = "Web Referrer";
    EXPECT_EQ(RevenueAnalysisContext::activeFilterLabel(selection, derived), "Web Referrer");
}

}  // namespace
}  // namespace vantrel::app
