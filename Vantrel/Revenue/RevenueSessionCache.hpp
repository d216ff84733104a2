// Vantrel/Revenue/RevenueSessionCache.hpp
//
// The last pulled revenue state of each app for this run of the application, so that a revenue
// controller made again for an app starts with its data instead of an empty tab. Kept in memory
// only; a save replaces the app's earlier snapshot and nothing removes one. The day lists are shared
// with the controllers, not copied.
//
// Thread-safety: GUI thread only.
#pragma once

#include <map>
#include <optional>
#include <string>

#include "Core/Revenue/AnalyticsReportService.hpp"
#include "Core/Revenue/RevenueAnalysisService.hpp"
#include "Vantrel/Revenue/RevenueDateRange.hpp"
#include "Vantrel/Revenue/RevenueDayList.hpp"

namespace vantrel::app {

class RevenueSessionCache {
public:
    struct Snapshot {
        RevenueDays dayResults;
        RevenueDays previousResults;
        std::optional<std::string> selectedCurrency;
        std::optional<std::string> selectedCountry;
        std::optional<std::string> selectedSKU;
        std::optional<std::string> selectedSource;
        AnalyticsReportService::FunnelData funnel;
        AnalyticsReportService::FetchStatus funnelStatus = AnalyticsReportService::FetchStatus::ok();
        std::optional<RevenueAnalysisService::AnalysisResult> analysis;
        std::optional<TimePoint> lastPulledAt;
        RevenueDateRange range = RevenueDateRange::last30Days;
        TimePoint cachedAt;
    };

    std::optional<Snapshot> snapshot(const std::string& appID) const {
        const auto found = snapshots_.find(appID);
        return found == snapshots_.end() ? std::nullopt : std::optional(found->second);
    }
    void save(const std::string& appID, Snapshot snapshot) { snapshots_[appID] = std::move(snapshot); }

private:
    std::map<std::string, Snapshot> snapshots_;
};

}  // namespace vantrel::app
