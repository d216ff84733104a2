// Vantrel/Home/NoWorkspaceRevenue.hpp
//
// The workspace revenue of an application that does not load sales reports yet: never a summary,
// never fetched, always idle; refreshing and reloading do nothing. The proceeds card then shows
// nothing and no app shows seven-day figures.
//
// Thread-safety: GUI thread only.
#pragma once

#include "Vantrel/Home/WorkspaceRevenue.hpp"

namespace vantrel::app {

class NoWorkspaceRevenue final : public WorkspaceRevenue {
    Q_OBJECT
public:
    using WorkspaceRevenue::WorkspaceRevenue;

    const std::optional<WorkspaceRevenueSummary>& summary() const override { return none_; }
    std::optional<TimePoint> fetchedAt() const override { return std::nullopt; }
    RevenueStatus status() const override { return {}; }
    void refreshIfStale(const std::vector<ManagedApp>&) override {}
    void reload(const std::vector<ManagedApp>&) override {}

private:
    std::optional<WorkspaceRevenueSummary> none_;
};

}  // namespace vantrel::app
