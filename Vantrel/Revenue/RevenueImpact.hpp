// Vantrel/Revenue/RevenueImpact.hpp
//
// What changed around the window's latest event: the average daily proceeds of the 7 reporting days
// before its day against the 7 after, and, over the same spans, the conversion of impressions to page
// views and of page views to first-time downloads. Observed, not caused.
//
// Spans are Los Angeles days, the event's own day counted in neither. Only published days count for
// proceeds: a day Apple has not yet published, or whose report failed, is no day without sales, and
// counting it as one would show a drop after a push in the last days that only the reports' delay made.
// A day's figure that would carry a span's sum out of range is left out of it and named in `leftOut`.
//
// Thread-safety: pure functions.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Core/Revenue/AnalyticsReportService.hpp"
#include "Vantrel/Revenue/RevenueDerivation.hpp"
#include "Vantrel/Revenue/RevenueEvent.hpp"

namespace vantrel::app {

struct RevenueImpact {
    struct EventImpact {
        RevenueEvent event;
        double preProceeds = 0;
        double postProceeds = 0;
        std::int64_t preDays = 0;
        std::int64_t postDays = 0;
        std::vector<RevenueDerivation::LeftOutFigure> leftOut{};
        friend bool operator==(const EventImpact&, const EventImpact&) = default;
    };
    struct FunnelImpact {
        RevenueEvent event;
        std::int64_t preImpressions = 0;
        std::int64_t postImpressions = 0;
        std::int64_t prePageViews = 0;
        std::int64_t postPageViews = 0;
        std::int64_t preDownloads = 0;
        std::int64_t postDownloads = 0;
        std::int64_t preDays = 0;
        std::int64_t postDays = 0;
        std::vector<RevenueDerivation::LeftOutFigure> leftOut{};
        friend bool operator==(const FunnelImpact&, const FunnelImpact&) = default;
    };
    struct Spans {
        TimePoint start;
        TimePoint eventDay;
        TimePoint end;
        bool before(TimePoint day) const { return start <= day && day < eventDay; }
        bool after(TimePoint day) const { return eventDay < day && day <= end; }
    };

    static constexpr int spanDays = 7;

    static Spans spansOf(TimePoint eventDate);
    static std::optional<EventImpact> eventImpact(const std::vector<RevenueEvent>& events,
                                                  const std::optional<std::string>& currency,
                                                  const std::vector<RevenueDerivation::DailyPoint>& series);
    static std::optional<FunnelImpact> funnelImpact(const std::vector<RevenueEvent>& events,
                                                    const AnalyticsReportService::FunnelData& funnel);

    // Card texts.
    static std::string afterYourLast(RevenueEvent::Kind kind);
    static std::string dayCount(std::int64_t days);
    // The after average against the before one; none when the before average is 0.
    static std::optional<double> averageChange(const EventImpact& impact);
    static std::string funnelTitle(const RevenueEvent& event);
    static std::string funnelSubtitle(const RevenueEvent& event);
    struct Step {
        std::string label;
        std::string before;
        std::string after;
        std::optional<double> change;
        friend bool operator==(const Step&, const Step&) = default;
    };
    static std::vector<Step> funnelSteps(const FunnelImpact& impact);
};

}  // namespace vantrel::app
