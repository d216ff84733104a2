/*
 * Checks the rules behind the revenue chart and the before-and-after comparison around an event,
 * without a widget or a controller. Most inputs are small hand-made March series passed straight
 * to static functions, with figures chosen so that the expected sums can be worked out by hand.
 * The chart tests cover picking a day, placing the hover card, breaking the line and wording; the
 * impact tests cover which days a span takes, what happens on overflow and when a rate or change
 * has no value.
 */
#include "Vantrel/Revenue/RevenueChartRules.hpp"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>

#include <gtest/gtest.h>

#include "Vantrel/Revenue/RevenueImpact.hpp"
#include "tests/Vantrel/Revenue/RevenueTestRows.hpp"

namespace vantrel::app {
namespace {

using namespace std::chrono_literals;
using testing::march;
using Chart = RevenueChartRules;
using Point = RevenueDerivation::DailyPoint;
using DayStatus = SalesReportService::DayResult::Status;

// Day n has proceeds of n and n units, so a sum tells which days went into it. Both ends are
// included. An unpublished day stays in the series with its figures and only loses its flag, so
// indexes do not shift.
std::vector<Point> seriesOver(int first, int last, std::vector<int> unpublished = {}) {
    std::vector<Point> series;
    for (int day = first; day <= last; ++day) {
        const bool published = std::find(unpublished.begin(), unpublished.end(), day) == unpublished.end();
        series.push_back({march(day), double(day), day, 0, published});
    }
    return series;
}

TEST(RevenueChartRulesTest, TheNearestDayWinsAndTiesGoToTheEarlier) {
    const auto series = seriesOver(1, 3);
    // Index 1 is 2 March. At 13 hours past its start the next day is only 11 hours off, so index 2
    // wins. A time after the last day gives the last day, and an empty series gives none.
    EXPECT_EQ(Chart::nearestDay(series, march(2) + 3h), 1u);
    EXPECT_EQ(Chart::nearestDay(series, march(2) + 12h), 1u);  // halfway: the earlier day
    EXPECT_EQ(Chart::nearestDay(series, march(2) + 13h), 2u);
    EXPECT_EQ(Chart::nearestDay(series, march(20)), 2u);
    EXPECT_EQ(Chart::nearestDay({}, march(2)), std::nullopt);
    // A clicked event shows the day that holds it, not an exact instant no day starts at.
    EXPECT_EQ(Chart::dayHolding(series, march(2) + 23h), 1u);
    // Unlike nearestDay, this does not fall back to the closest day: 9 March lies outside the
    // series and gives nothing.
    EXPECT_EQ(Chart::dayHolding(series, march(9)), std::nullopt);
}

TEST(RevenueChartRulesTest, TheHoverCardFlipsAndKeepsToThePlot) {
    // The card starts 8 to the right of the rule if it then ends by 600 - 12 = 588: 420 + 8 + 160
    // is exactly 588. Otherwise it ends 8 to the left of the rule: 430 - 8 - 160 = 262, or with
    // the least width 460 - 8 - 140 = 312.
    struct Case {
        double rule;
        double measured;
        double x;
    };
    // Plot from 40, overlay 600 wide.
    const Case cases[] = {{100, 160, 108},  // room on the right
                          {430, 160, 262},  // 430 + 160 > 600 - 12: left of the rule
                          {420, 160, 428},  // exactly fits
                          {100, 100, 108},  // narrower than 140 counts as 140
                          {460, 100, 312},  // ... also when flipping
                          {150, 580, 44}};  // no room either side: 4 points into the plot
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(Chart::tooltipX(40, c.rule, c.measured, 600), c.x) << c.rule;
}

TEST(RevenueChartRulesTest, UnpublishedAndFailedDaysBreakTheLineAndSayWhy) {
    // Days 3 and 6 are indexes 2 and 5. Runs are pairs of first and last index, both included, so
    // days 1 to 2 give {0, 1} and days 4 to 5 give {3, 4}.
    const auto series = seriesOver(1, 6, {3, 6});
    EXPECT_EQ(Chart::publishedRuns(series),
              (std::vector<std::pair<std::size_t, std::size_t>>{{0, 1}, {3, 4}}));
    const LocaleFormat us("en_US");
    // The figures of the point are shown whatever the status; the status only adds a line, and a
    // day that went well has none.
    const auto failed = Chart::tooltip(series[2], DayStatus::failed("HTTP 500"), "USD", us);
    EXPECT_EQ(failed.status, "Report failed: HTTP 500");
    EXPECT_EQ(failed.proceeds, "$3.00");
    EXPECT_EQ(failed.units, "3 units");
    EXPECT_EQ(Chart::tooltip(series[5], DayStatus::notYetPublished(), "USD", us).status, "Not yet published");
    EXPECT_EQ(Chart::tooltip(series[0], DayStatus::ok(), "USD", us).status, std::nullopt);
}

TEST(RevenueChartRulesTest, CaptionAxisAndKinds) {
    // The event count is added only when the first argument is true and there is at least one
    // event, so (true, 0) and (false, 3) read the same.
    EXPECT_EQ(Chart::caption(true, 0), "Apple publishes T+1. Hover the chart to inspect a day.");
    EXPECT_EQ(Chart::caption(false, 3), "Apple publishes T+1. Hover the chart to inspect a day.");
    EXPECT_EQ(Chart::caption(true, 1),
              "Apple publishes T+1. Hover the chart to inspect a day. 1 event overlaid.");
    // Wider steps for longer ranges keep the axis readable: 7, 10 and about 13 labels for 7, 30
    // and 90 days.
    EXPECT_EQ(Chart::dayAxisStep(RevenueDateRange::last7Days), 1);
    EXPECT_EQ(Chart::dayAxisStep(RevenueDateRange::last30Days), 3);
    EXPECT_EQ(Chart::dayAxisStep(RevenueDateRange::last90Days), 7);
    EXPECT_EQ(Chart::kindTint(RevenueEvent::Kind::versionLive), RevenueTint::purple);
    const RevenueEvent push{"1", march(2), RevenueEvent::Kind::metadataPush, "Pushed 2 locales",
                            std::nullopt};
    EXPECT_EQ(Chart::markerHelp(push), "Metadata push \u00B7 Pushed 2 locales");
    EXPECT_EQ(Chart::rowHelp(push), "Pushed 2 locales");
    // A keyword typed by the user may hold what looks like a placeholder.
    const RevenueEvent shift{"2", march(3), RevenueEvent::Kind::keywordShift, "\"50%1 %2 off\" moved 7",
                             std::nullopt};
    // Filling the text in one placeholder at a time would take the %1 inside the keyword for a
    // slot, so kind and title have to go in without a second reading.
    EXPECT_EQ(Chart::markerHelp(shift), "Keyword rank shift \u00B7 \"50%1 %2 off\" moved 7");
}

TEST(RevenueChartRulesTest, ReportingDaysReadInLosAngelesWhereverTheUserIs) {
    const char* zone = std::getenv("TZ");
    // Copied before setenv, which may invalidate the pointer from getenv. After that zone only
    // tells whether the variable was set.
    const std::string saved = zone ? zone : "";
    setenv("TZ", "Pacific/Honolulu", 1);
    // Makes the C library read the changed TZ; setting the variable alone need not reach it.
    tzset();
    const LocaleFormat us("en_US");
    // Los Angeles midnight of 9 March is still 8 March in Honolulu.
    EXPECT_EQ(Chart::dayLabel(march(9), us), "Mar 9");
    EXPECT_EQ(Chart::tooltipDate(march(9), us), "Mon, Mar 9");
    // One minute before midnight in Los Angeles is the day before, so the label turns over there
    // and not at the user's midnight.
    EXPECT_EQ(Chart::dayLabel(march(9) - 1min, us), "Mar 8");
    // An unset variable is removed again and not set to empty text, which is a different setting.
    // The checks above do not end the test, so this is reached even when one fails.
    if (zone)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

std::vector<RevenueEvent> eventOn(TimePoint date) {
    return {{"e", date, RevenueEvent::Kind::metadataPush, "Pushed", std::nullopt}};
}

TEST(RevenueImpactTest, SpansCountPublishedDaysBesideTheEventsDay) {
    const auto series = seriesOver(1, 20);
    // The event's own day is in neither span: 10 March compares 3 to 9 March with 11 to 17 March,
    // at most seven days on each side.
    const auto mid = RevenueImpact::eventImpact(eventOn(march(10) + 15h), "USD", series);
    ASSERT_TRUE(mid);
    EXPECT_EQ(mid->preDays, 7);
    EXPECT_EQ(mid->postDays, 7);
    EXPECT_DOUBLE_EQ(mid->preProceeds, 3 + 4 + 5 + 6 + 7 + 8 + 9);
    // With no day on one side there is nothing to compare, so there is no impact at all rather
    // than one with a zero.
    EXPECT_EQ(RevenueImpact::eventImpact(eventOn(march(1)), "USD", series), std::nullopt);   // first day
    EXPECT_EQ(RevenueImpact::eventImpact(eventOn(march(20)), "USD", series), std::nullopt);  // last day
    EXPECT_EQ(RevenueImpact::eventImpact(eventOn(march(10)), std::nullopt, series), std::nullopt);
    const auto late = RevenueImpact::eventImpact(eventOn(march(18)), "USD", series);
    ASSERT_TRUE(late);
    // Only 19 and 20 March follow the event, and the shorter span is reported as it is.
    EXPECT_EQ(late->postDays, 2);
    // Yesterday unpublished and the day before failed: no drop made of the reports' delay.
    const auto delayed = RevenueImpact::eventImpact(eventOn(march(17)), "USD", seriesOver(1, 20, {19, 20}));
    ASSERT_TRUE(delayed);
    // Of the three days after 17 March only the 18th is published, so the span is one day with
    // proceeds of 18. Counting the other two would pull the average down.
    EXPECT_EQ(delayed->postDays, 1);
    EXPECT_DOUBLE_EQ(delayed->postProceeds, 18);
    EXPECT_EQ(RevenueImpact::eventImpact(eventOn(march(18)), "USD", seriesOver(1, 20, {19, 20})),
              std::nullopt);
}

TEST(RevenueImpactTest, ADayASpanCannotTakeIsNamed) {
    auto series = seriesOver(1, 20);
    // Each value fits a double, but their sum of 2e308 is beyond its limit of about 1.8e308. March
    // 8 is taken first, so March 9 is the day left out and the total stays finite.
    series[7].proceeds = series[8].proceeds = 1e308;  // March 8 and 9, before the event
    const auto proceeds = RevenueImpact::eventImpact(eventOn(march(10)), "USD", series);
    ASSERT_TRUE(proceeds);
    EXPECT_EQ(proceeds->leftOut, (std::vector<RevenueDerivation::LeftOutFigure>{{march(9), "", "Proceeds"}}));
    EXPECT_TRUE(std::isfinite(proceeds->preProceeds));

    AnalyticsReportService::FunnelData funnel;
    // A signed 64-bit count ends at about 9.2e18. 11 and 12 March add up to 8e18; each of the five
    // days from the 13th would go over, so each is left out and named.
    for (int day = 1; day <= 20; ++day)
        funnel.impressions.push_back({march(day), day >= 11 ? 4'000'000'000'000'000'000 : 1, std::nullopt});
    const auto impressions = RevenueImpact::funnelImpact(eventOn(march(10)), funnel);
    ASSERT_TRUE(impressions);
    EXPECT_EQ(impressions->leftOut,
              (std::vector<RevenueDerivation::LeftOutFigure>{{march(13), "", "Impressions"},
                                                             {march(14), "", "Impressions"},
                                                             {march(15), "", "Impressions"},
                                                             {march(16), "", "Impressions"},
                                                             {march(17), "", "Impressions"}}));
    EXPECT_EQ(impressions->postImpressions, 8'000'000'000'000'000'000);
}

TEST(RevenueImpactTest, AveragesAndTheirChange) {
    RevenueImpact::EventImpact impact{eventOn(march(1))[0], 0, 10, 7, 2};
    // A change relative to an average of 0 has no value, so none is given.
    EXPECT_EQ(RevenueImpact::averageChange(impact), std::nullopt);
    impact.preProceeds = -14;  // -2 a day before, 5 after
    // Measured against the size of the earlier average, so a negative start still reads as a rise:
    // (5 - -2) / 2 = 3.5.
    EXPECT_NEAR(*RevenueImpact::averageChange(impact), 3.5, 1e-9);
    EXPECT_EQ(RevenueImpact::afterYourLast(RevenueEvent::Kind::keywordShift),
              "After your last keyword rank shift");
    EXPECT_EQ(RevenueImpact::dayCount(1), "1 day");
    EXPECT_EQ(RevenueImpact::dayCount(7), "7 days");
}

TEST(RevenueImpactTest, FunnelStepsCompareRatesOfTheSpans) {
    AnalyticsReportService::FunnelData funnel;
    for (int day = 1; day <= 20; ++day) {
        funnel.impressions.push_back({march(day), day < 10 ? 100 : 200, std::nullopt});
        if (day != 12)  // a day missing from page views counts as 0
            funnel.productPageViews.push_back({march(day), 10, std::nullopt});
        funnel.firstTimeDownloads.push_back({march(day), 1, std::nullopt});
    }
    const auto impact = RevenueImpact::funnelImpact(eventOn(march(10)), funnel);
    ASSERT_TRUE(impact);
    // Seven days at 100 before and seven at 200 after. Page views after the event are 6 times 10,
    // because 12 March has none while its impressions still count.
    EXPECT_EQ(impact->preImpressions, 700);
    EXPECT_EQ(impact->postImpressions, 1400);
    EXPECT_EQ(impact->postPageViews, 60);
    const auto steps = RevenueImpact::funnelSteps(*impact);
    // 70 of 700 is 10.0% and 60 of 1400 is 4.3%. The change is relative to the earlier rate, about
    // -0.57, and not the difference in points.
    EXPECT_EQ(steps[0].before, "10.0%");
    EXPECT_EQ(steps[0].after, "4.3%");
    EXPECT_NEAR(*steps[0].change, (60.0 / 1400 - 0.1) / 0.1, 1e-9);
    EXPECT_EQ(RevenueImpact::funnelImpact(eventOn(march(10)), {}), std::nullopt);
    RevenueImpact::FunnelImpact none{eventOn(march(1))[0], 0, 10, 0, 5, 0, 1, 7, 7};
    const auto noBefore = RevenueImpact::funnelSteps(none);
    // Without impressions before the event the rate has no denominator, so it shows a dash instead
    // of 0% and no change.
    EXPECT_EQ(noBefore[0].before, "\u2014");
    EXPECT_EQ(noBefore[0].change, std::nullopt);
    EXPECT_EQ(noBefore[1].before, "\u2014");
    none.preImpressions = 10;  // impressions without page views: a rate of 0, no badge
    EXPECT_EQ(RevenueImpact::funnelSteps(none)[0].before, "0.0%");
    // The earlier rate is now a true 0, which can be shown but not divided by.
    EXPECT_EQ(RevenueImpact::funnelSteps(none)[0].change, std::nullopt);
    EXPECT_EQ(RevenueImpact::funnelTitle(none.event), "Funnel impact of your last metadata push");
}

}  // namespace
}  // namespace vantrel::app
