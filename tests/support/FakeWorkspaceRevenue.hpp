// tests/support/FakeWorkspaceRevenue.hpp
//
// A workspace revenue the test sets: summary, fetch time and status, each change signalled; refreshes
// and reloads are counted with the number of apps they were given. Header-only, for the application's
// tests (no meta-object of its own: the base class carries the signal).
//
// Thread-safety: GUI thread only.
#pragma once

#include <vector>

#include "Vantrel/Home/WorkspaceRevenue.hpp"

namespace vantrel::testing {

class FakeWorkspaceRevenue final : public app::WorkspaceRevenue {
public:
    std::vector<std::size_t> refreshes;  // the number of apps of each refreshIfStale
    std::vector<std::size_t> reloads;

    const std::optional<WorkspaceRevenueSummary>& summary() const override { return summary_; }
    std::optional<TimePoint> fetchedAt() const override { return fetchedAt_; }
    app::RevenueStatus status() const override { return status_; }
    void refreshIfStale(const std::vector<ManagedApp>& apps) override { refreshes.push_back(apps.size()); }
    void reload(const std::vector<ManagedApp>& apps) override { reloads.push_back(apps.size()); }

    void set(std::optional<WorkspaceRevenueSummary> summary, std::optional<TimePoint> fetchedAt,
             app::RevenueStatus status) {
        summary_ = std::move(summary);
        fetchedAt_ = fetchedAt;
        status_ = std::move(status);
        Q_EMIT changed();
    }

private:
    std::optional<WorkspaceRevenueSummary> summary_;
    std::optional<TimePoint> fetchedAt_;
    app::RevenueStatus status_;
};

}  // namespace vantrel::testing
