// Vantrel/Revenue/RevenueChartRules.hpp
//
// The daily proceeds chart and the events list: how an event kind is named, drawn and coloured, the
// card's caption, the day axis's spacing and labels, the day under the pointer, where the hover card
// goes, what it says, and the day that holds a clicked event.
//
// Reporting days are Los Angeles days, as App Store Connect dates its reports, wherever the user is.
// A day whose report is not published, or failed, is no day of zero revenue: the line breaks there and
// its hover card says which of the two it is.
//
// Thread-safety: pure functions.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Core/Foundation/LocaleFormat.hpp"
#include "Core/Revenue/SalesReportService.hpp"
#include "Vantrel/Revenue/RevenueDateRange.hpp"
#include "Vantrel/Revenue/RevenueDerivation.hpp"
#include "Vantrel/Revenue/RevenueEvent.hpp"
#include "Vantrel/Revenue/RevenueTabRules.hpp"

namespace vantrel::app {

struct RevenueChartRules {
    using DailyPoint = RevenueDerivation::DailyPoint;
    using DayStatus = SalesReportService::DayResult::Status;

    static constexpr const char* reportingZone = "America/Los_Angeles";
    static constexpr double minimumTooltipWidth = 140;

    static std::string kindLabel(RevenueEvent::Kind kind);
    static std::string kindSymbol(RevenueEvent::Kind kind);
    static RevenueTint kindTint(RevenueEvent::Kind kind);

    static std::string caption(bool showEvents, std::size_t eventCount);
    // Days between two labelled marks of the day axis.
    static int dayAxisStep(RevenueDateRange range);
    // "Dec 17": a reporting day on the axis.
    static std::string dayLabel(TimePoint day, const LocaleFormat& locale);
    // "Wed, Dec 17": a reporting day in the hover card.
    static std::string tooltipDate(TimePoint day, const LocaleFormat& locale);
    // An event's moment in the user's own zone, for the events list.
    static std::string eventDate(TimePoint moment, const LocaleFormat& locale);

    // The point nearest to `date`; of two equally near, the earlier in the series.
    static std::optional<std::size_t> nearestDay(const std::vector<DailyPoint>& series, TimePoint date);
    // The point of the reporting day that holds `moment`.
    static std::optional<std::size_t> dayHolding(const std::vector<DailyPoint>& series, TimePoint moment);
    // Runs [first, last] of neighbouring published days, along which the line is drawn.
    static std::vector<std::pair<std::size_t, std::size_t>> publishedRuns(
        const std::vector<DailyPoint>& series);

    // The hover card's left edge: right of the rule, or left of it when it would come within 12 points
    // of the overlay's right edge, but never within 4 points of the plot's left edge.
    static double tooltipX(double plotMinX, double ruleX, double measuredWidth, double overlayWidth);

    struct Tooltip {
        std::string date;
        std::string proceeds;
        std::string units;
        std::optional<std::string> status;  // why the day shows no figures of its own
    };
    static Tooltip tooltip(const DailyPoint& point, const DayStatus& status,
                           const std::optional<std::string>& currency, const LocaleFormat& locale);

    static std::string markerHelp(const RevenueEvent& event);
    static std::string rowHelp(const RevenueEvent& event);
};

}  // namespace vantrel::app
