// Vantrel/Revenue/RevenueAnalysisContext.hpp
//
// What the AI reading of a revenue window is told, condensed from what the tab shows: the daily
// proceeds, both windows' totals, the five best countries and SKUs with their shares (of the window's
// proceeds, at least 1), the events, the active filter's label, the funnel's totals when the funnel
// is complete and the five best impression sources with their downloads.
//
// Thread-safety: pure functions over values.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Core/Revenue/AnalyticsReportService.hpp"
#include "Core/Revenue/RevenueAnalysisService.hpp"
#include "Vantrel/Revenue/RevenueDateRange.hpp"
#include "Vantrel/Revenue/RevenueDerivation.hpp"
#include "Vantrel/Revenue/RevenueEvent.hpp"

namespace vantrel::app {

struct RevenueAnalysisContext {
    struct Input {
        std::string appName;
        std::string bundleId;
        RevenueDateRange range = RevenueDateRange::last30Days;
        const RevenueDerivation::Derived& derived;
        const std::vector<RevenueEvent>& events;
        const RevenueDerivation::Selection& selection;
        const AnalyticsReportService::FunnelData& funnel;
        const AnalyticsReportService::FetchStatus& funnelStatus;
    };

    static constexpr std::size_t sharesSent = 5;

    static RevenueAnalysisService::RevenueContext make(const Input& in, const std::string& currency);

    // Flag and name of a country, else the title of a SKU (the SKU when the breakdown lacks it), else
    // the source; absent without a filter.
    static std::optional<std::string> activeFilterLabel(const RevenueDerivation::Selection& selection,
                                                        const RevenueDerivation::Derived& derived);
    static std::optional<RevenueAnalysisService::FunnelTotals> funnelTotals(
        const AnalyticsReportService::FunnelData& funnel, const AnalyticsReportService::FetchStatus& status,
        const RevenueDerivation::Derived& derived);
    static std::vector<RevenueAnalysisService::SourceShare> topSources(
        const RevenueDerivation::Derived& derived);
};

}  // namespace vantrel::app
