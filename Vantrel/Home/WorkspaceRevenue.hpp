// Vantrel/Home/WorkspaceRevenue.hpp
//
// What the home page reads of the workspace's proceeds: the last summary of the daily sales reports
// (per-app maps keyed by the app's id in upper case), when it was fetched, and the status of the
// latest load. `changed` is signalled after any of the three changed. refreshIfStale and reload start
// their own work and return at once; a reload while one runs, or without apps, changes nothing.
//
// Thread-safety: GUI thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <QObject>

#include "Core/Foundation/Time.hpp"
#include "Core/Revenue/WorkspaceRevenueSummary.hpp"
#include "Core/Stores/ManagedModels.hpp"

namespace vantrel::app {

// Days of the two windows whose reports could not be read (they failed for every vendor).
struct UnreadDays {
    std::int64_t current = 0;
    std::int64_t previous = 0;
    friend bool operator==(const UnreadDays&, const UnreadDays&) = default;
};

struct RevenueStatus {
    enum class Kind { idle, loading, noVendor, failed };
    Kind kind = Kind::idle;
    std::string message;  // failed
    friend bool operator==(const RevenueStatus&, const RevenueStatus&) = default;
};

class WorkspaceRevenue : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~WorkspaceRevenue() override;

    virtual const std::optional<WorkspaceRevenueSummary>& summary() const = 0;
    virtual std::optional<TimePoint> fetchedAt() const = 0;
    virtual RevenueStatus status() const = 0;
    // What the summary lacks when some vendor's days failed while another's were read; empty when
    // nothing is missing.
    virtual std::string incompleteNote() const { return {}; }
    // The days of the summary's windows that could not be read: the week is partial when any is.
    virtual UnreadDays unreadDays() const { return {}; }

    // Reloads when never fetched, when the fetch is six hours old or more, or after a load that
    // ended for want of a vendor number.
    virtual void refreshIfStale(const std::vector<ManagedApp>& apps) = 0;
    virtual void reload(const std::vector<ManagedApp>& apps) = 0;

signals:
    void changed();
};

}  // namespace vantrel::app
