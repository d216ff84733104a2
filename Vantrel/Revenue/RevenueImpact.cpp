/*
 * Compares the reporting days on either side of the latest event. Both builders take the last
 * element of `events`, so the list must arrive sorted by date, as RevenueEvent::build returns it.
 * They derive the spans from that event, sum each day's figures into one side or the other, and
 * return nothing unless both sides hold at least one day. averageChange relies on that when it
 * divides by the day counts, and funnelSteps turns the funnel sums into rates and text.
 */
#include "Vantrel/Revenue/RevenueImpact.hpp"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <set>

#include "Core/Revenue/PacificDays.hpp"
#include "Vantrel/Revenue/CheckedSums.hpp"
#include "Vantrel/Revenue/RevenueChartRules.hpp"
#include "Vantrel/Revenue/RevenueTabRules.hpp"

namespace vantrel::app {

namespace {

using namespace std::chrono_literals;

// Noon keeps a step of whole days on the right date across a daylight-saving change.
TimePoint daysFrom(TimePoint day, int days) {
    // `day` must be a start of day. Seven days across the autumn change last 169 hours, so 168
    // hours alone would end at 23:00 on the sixth day; 12 more reach 11:00 on the seventh, which
    // startOfDay takes back to midnight.
    return PacificDays::startOfDay(day + std::chrono::hours(24 * days) + 12h);
}

std::string lowered(std::string text) {
    // The unsigned char parameter matters: tolower is undefined for the negative values a plain
    // char can hold for non-ASCII bytes.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

// `day` must be a start of day to match. The first value on that day wins, and a day the list
// lacks counts as 0.
std::int64_t totalOn(const std::vector<AnalyticsReportService::DailyValue>& values, TimePoint day) {
    for (const auto& value : values)
        if (PacificDays::startOfDay(value.date) == day)
            return value.total;
    return 0;
}

// A zero or negative denominator gives no rate rather than an infinite or misleading one; stepOf
// shows that as a dash.
std::optional<double> rate(std::int64_t numerator, std::int64_t denominator) {
    if (denominator <= 0)
        return std::nullopt;
    return double(numerator) / double(denominator);
}

// Adds a day's figure to a span's sum, or names it when the sum cannot take it.
template <typename Figure>
void addToSpan(Figure& sum, Figure figure, TimePoint day, const char* measure,
               std::vector<RevenueDerivation::LeftOutFigure>& leftOut) {
    if (!addChecked(sum, figure))
        leftOut.push_back({day, "", measure});
}

RevenueImpact::Step stepOf(std::string label, std::optional<double> before, std::optional<double> after) {
    RevenueImpact::Step step{std::move(label), before ? RevenueTabRules::percentOf(*before) : "\u2014",
                             after ? RevenueTabRules::percentOf(*after) : "\u2014", std::nullopt};
    // The change is relative, not in percentage points: a rate going from 0.02 to 0.03 gives about
    // 0.5. A before rate of 0 leaves it unset, since nothing can be divided by it.
    if (before && after && *before > 0)
        step.change = (*after - *before) / *before;
    return step;
}

}  // namespace

RevenueImpact::Spans RevenueImpact::spansOf(TimePoint eventDate) {
    const TimePoint day = PacificDays::startOfDay(eventDate);
    // For an event on 10 June the spans run from 3 to 17 June: 3 to 9 count as before and 11 to 17
    // as after, seven days each.
    return {daysFrom(day, -spanDays), day, daysFrom(day, spanDays)};
}

std::optional<RevenueImpact::EventImpact> RevenueImpact::eventImpact(
    const std::vector<RevenueEvent>& events, const std::optional<std::string>& currency,
    const std::vector<RevenueDerivation::DailyPoint>& series) {
    // The currency is tested for presence only; its value plays no part in the sums.
    if (events.empty() || !currency)
        return std::nullopt;
    EventImpact impact{events.back()};
    const Spans spans = spansOf(impact.event.date);
    for (const auto& point : series) {
        if (!point.published)
            continue;
        const TimePoint day = PacificDays::startOfDay(point.date);
        if (spans.before(day)) {
            addToSpan(impact.preProceeds, point.proceeds, day, "Proceeds", impact.leftOut);
            ++impact.preDays;
        } else if (spans.after(day)) {
            addToSpan(impact.postProceeds, point.proceeds, day, "Proceeds", impact.leftOut);
            ++impact.postDays;
        }
    }
    // One side alone gives no comparison, and a count of 0 would make averageChange divide by
    // zero.
    if (impact.preDays == 0 || impact.postDays == 0)
        return std::nullopt;
    return impact;
}

std::optional<RevenueImpact::FunnelImpact> RevenueImpact::funnelImpact(
    const std::vector<RevenueEvent>& events, const AnalyticsReportService::FunnelData& funnel) {
    if (events.empty())
        return std::nullopt;
    if (funnel.impressions.empty() && funnel.productPageViews.empty() && funnel.firstTimeDownloads.empty())
        return std::nullopt;
    FunnelImpact impact{events.back()};
    const Spans spans = spansOf(impact.event.date);
    // The union of days across the three lists, so a day is counted once however many lists name
    // it, and a list without that day adds 0 to its sum.
    std::set<TimePoint> days;
    for (const auto* list : {&funnel.impressions, &funnel.productPageViews, &funnel.firstTimeDownloads})
        for (const auto& value : *list)
            days.insert(PacificDays::startOfDay(value.date));
    for (const TimePoint day : days) {
        const std::int64_t impressions = totalOn(funnel.impressions, day);
        const std::int64_t pageViews = totalOn(funnel.productPageViews, day);
        const std::int64_t downloads = totalOn(funnel.firstTimeDownloads, day);
        if (spans.before(day)) {
            addToSpan(impact.preImpressions, impressions, day, "Impressions", impact.leftOut);
            addToSpan(impact.prePageViews, pageViews, day, "Product Page Views", impact.leftOut);
            addToSpan(impact.preDownloads, downloads, day, "First-Time Downloads", impact.leftOut);
            ++impact.preDays;
        } else if (spans.after(day)) {
            addToSpan(impact.postImpressions, impressions, day, "Impressions", impact.leftOut);
            addToSpan(impact.postPageViews, pageViews, day, "Product Page Views", impact.leftOut);
            addToSpan(impact.postDownloads, downloads, day, "First-Time Downloads", impact.leftOut);
            ++impact.postDays;
        }
    }
    if (impact.preDays == 0 || impact.postDays == 0)
        return std::nullopt;
    return impact;
}

std::string RevenueImpact::afterYourLast(RevenueEvent::Kind kind) {
    return "After your last " + lowered(RevenueChartRules::kindLabel(kind));
}

std::string RevenueImpact::dayCount(std::int64_t days) {
    return std::to_string(days) + " day" + RevenueTabRules::plural(days);
}

// Averages per published day, so sides with different day counts stay comparable: 700 over 7 days
// against 900 over 6 is 100 against 150, a change of 0.5. Dividing by the absolute value keeps the
// sign right for negative averages: -10 to -5 gives +0.5, a rise.
std::optional<double> RevenueImpact::averageChange(const EventImpact& impact) {
    const double before = impact.preProceeds / double(impact.preDays);
    const double after = impact.postProceeds / double(impact.postDays);
    if (before == 0 || !std::isfinite(before) || !std::isfinite(after))
        return std::nullopt;
    return (after - before) / std::fabs(before);
}

std::string RevenueImpact::funnelTitle(const RevenueEvent& event) {
    return "Funnel impact of your last " + lowered(RevenueChartRules::kindLabel(event.kind));
}

std::string RevenueImpact::funnelSubtitle(const RevenueEvent& event) {
    return "Conversion rate at each step, before vs after " + event.title +
           ". Observed, not necessarily caused.";
}

std::vector<RevenueImpact::Step> RevenueImpact::funnelSteps(const FunnelImpact& impact) {
    // Page views are the numerator of the first step and the denominator of the second: 1000
    // impressions, 200 views and 50 downloads give rates of 0.2 and 0.25.
    return {stepOf("Impression \u2192 Page View", rate(impact.prePageViews, impact.preImpressions),
                   rate(impact.postPageViews, impact.postImpressions)),
            stepOf("Page View \u2192 Download", rate(impact.preDownloads, impact.prePageViews),
                   rate(impact.postDownloads, impact.postPageViews))};
}

}  // namespace vantrel::app
