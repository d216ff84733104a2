/*
 * Holds the wording, symbols, tints and geometry of the daily proceeds chart and its events. The
 * functions keep no state: the caller passes the series, the locale and the measured sizes, and
 * gets back texts, positions or indices into that same series. An index is good only for the
 * series it was computed from.
 */
#include "Vantrel/Revenue/RevenueChartRules.hpp"

#include <chrono>

#include <QString>

#include "Core/Revenue/PacificDays.hpp"
#include "Vantrel/Revenue/RevenueMoney.hpp"

namespace vantrel::app {

std::string RevenueChartRules::kindLabel(RevenueEvent::Kind kind) {
    switch (kind) {
        case RevenueEvent::Kind::metadataPush:
            return "Metadata push";
        case RevenueEvent::Kind::keywordShift:
            return "Keyword rank shift";
        // This kind shares the return after the switch, which also answers for a value outside the
        // enumerators; kindSymbol and kindTint are built the same way.
        case RevenueEvent::Kind::versionLive:
            break;
    }
    return "New version";
}

std::string RevenueChartRules::kindSymbol(RevenueEvent::Kind kind) {
    switch (kind) {
        case RevenueEvent::Kind::metadataPush:
            return "arrow.up.to.line";
        case RevenueEvent::Kind::keywordShift:
            return "chart.line.uptrend.xyaxis";
        case RevenueEvent::Kind::versionLive:
            break;
    }
    return "shippingbox.fill";
}

RevenueTint RevenueChartRules::kindTint(RevenueEvent::Kind kind) {
    switch (kind) {
        case RevenueEvent::Kind::metadataPush:
            return RevenueTint::warning;
        case RevenueEvent::Kind::keywordShift:
            return RevenueTint::success;
        case RevenueEvent::Kind::versionLive:
            break;
    }
    return RevenueTint::purple;
}

std::string RevenueChartRules::caption(bool showEvents, std::size_t eventCount) {
    const std::string base = "Apple publishes T+1. Hover the chart to inspect a day.";
    if (!showEvents || eventCount == 0)
        return base;
    return base + " " + std::to_string(eventCount) + " event" +
           RevenueTabRules::plural(std::int64_t(eventCount)) + " overlaid.";
}

int RevenueChartRules::dayAxisStep(RevenueDateRange range) {
    switch (range) {
        case RevenueDateRange::last7Days:
            return 1;
        case RevenueDateRange::last30Days:
            return 3;
        case RevenueDateRange::last90Days:
            break;
    }
    return 7;
}

std::string RevenueChartRules::dayLabel(TimePoint day, const LocaleFormat& locale) {
    // The zone is passed because a reporting day would otherwise shift for some users: midnight of
    // Dec 17 in Los Angeles is still Dec 16 in Honolulu.
    return locale.date(day, "MMMd", reportingZone);
}

std::string RevenueChartRules::tooltipDate(TimePoint day, const LocaleFormat& locale) {
    return locale.date(day, "EEEMMMd", reportingZone);
}

std::string RevenueChartRules::eventDate(TimePoint moment, const LocaleFormat& locale) {
    return locale.date(moment, "EEEMMMd");
}

std::optional<std::size_t> RevenueChartRules::nearestDay(const std::vector<DailyPoint>& series,
                                                         TimePoint date) {
    std::optional<std::size_t> best;
    TimePoint::duration bestDistance{};
    for (std::size_t i = 0; i < series.size(); ++i) {
        // Subtracts the earlier time from the later one, so the distance is never negative.
        const auto distance = series[i].date > date ? series[i].date - date : date - series[i].date;
        // The strict comparison keeps the first of two equally near points; an empty series leaves
        // the result null.
        if (!best || distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

std::optional<std::size_t> RevenueChartRules::dayHolding(const std::vector<DailyPoint>& series,
                                                         TimePoint moment) {
    // Both sides are brought to the start of their Pacific day, so the times of day in the moment
    // and in the series don't matter.
    const TimePoint day = PacificDays::startOfDay(moment);
    for (std::size_t i = 0; i < series.size(); ++i)
        if (PacificDays::startOfDay(series[i].date) == day)
            return i;
    return std::nullopt;
}

std::vector<std::pair<std::size_t, std::size_t>> RevenueChartRules::publishedRuns(
    const std::vector<DailyPoint>& series) {
    std::vector<std::pair<std::size_t, std::size_t>> runs;
    for (std::size_t i = 0; i < series.size(); ++i) {
        if (!series[i].published)
            continue;
        // A run grows only while the indices are adjacent: with days 0, 1 and 3 published the
        // result is (0, 1) and (3, 3), and the line breaks at day 2.
        if (!runs.empty() && runs.back().second + 1 == i)
            runs.back().second = i;
        else
            runs.emplace_back(i, i);
    }
    return runs;
}

double RevenueChartRules::tooltipX(double plotMinX, double ruleX, double measuredWidth, double overlayWidth) {
    // The minimum also covers a card not measured yet. With an overlay 640 wide and the rule at
    // 500, 128 points remain, less than 140, so the card goes left to 352. With the rule at 300
    // there is room and it starts at 308. On the right it ends at least 4 points before the
    // overlay's edge.
    const double width = std::max(minimumTooltipWidth, measuredWidth);
    if (width > overlayWidth - ruleX - 12)
        return std::max(plotMinX + 4, ruleX - width - 8);
    return ruleX + 8;
}

RevenueChartRules::Tooltip RevenueChartRules::tooltip(const DailyPoint& point, const DayStatus& status,
                                                      const std::optional<std::string>& currency,
                                                      const LocaleFormat& locale) {
    Tooltip tip{tooltipDate(point.date, locale), RevenueMoney::full(point.proceeds, currency, locale),
                RevenueMoney::count(point.units, locale) + " units", std::nullopt};
    // The figures are filled in for such a day too; the status line tells the reader why they are
    // not real sales.
    if (status.kind() == DayStatus::Kind::notYetPublished)
        tip.status = "Not yet published";
    else if (status.kind() == DayStatus::Kind::failed)
        tip.status = "Report failed: " + status.reason();
    return tip;
}

std::string RevenueChartRules::markerHelp(const RevenueEvent& event) {
    // One arg() call for both, so a "%1" in a title stays text.
    return QStringLiteral("%1 \u00B7 %2")
        .arg(QString::fromStdString(kindLabel(event.kind)), QString::fromStdString(event.title))
        .toStdString();
}

std::string RevenueChartRules::rowHelp(const RevenueEvent& event) {
    // A summary that is present but empty still wins over the title.
    return event.summary.value_or(event.title);
}

}  // namespace vantrel::app
