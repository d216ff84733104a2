// Vantrel/Competitors/CompetitorsController.hpp
//
// One app's tracked competitors: their list with each one's newest snapshot (read from the data store
// whenever asked), stopping the tracking of one, and Refresh all, which outlives the tab that started
// it. The run refreshes one competitor at a time in the fixed order the list had when it began; each is
// re-read by id first, and one whose tracking was stopped meanwhile is skipped, counted neither updated
// nor failed. A refresh that gives no snapshot, or throws (a store failure), counts as failed.
//
// The public App Store is reached through Core's clients over the HTTP client of the services, at the
// addresses PublicStore's settings give.
//
// Thread-safety: GUI thread only; the refreshes run on the task pool and capture values, never the
// controller.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QObject>

#include "Core/Client/HTTPClient.hpp"
#include "Core/Foundation/Time.hpp"
#include "Core/Stores/CoreStore.hpp"
#include "Core/Stores/ManagedModels.hpp"
#include "Vantrel/Competitors/CompetitorRules.hpp"
#include "Vantrel/Foundation/BackgroundOperation.hpp"
#include "Vantrel/Foundation/Scheduler.hpp"
#include "Vantrel/Foundation/TaskPool.hpp"

namespace vantrel::app {

class CompetitorsController : public QObject {
    Q_OBJECT
public:
    struct Services {
        std::shared_ptr<CoreStore> store{};
        std::shared_ptr<const HTTPClient> http{};
        std::shared_ptr<const Clock> clock{};
        TaskPool& pool;
        Scheduler* scheduler = nullptr;  // the add sheet's debounce
    };

    CompetitorsController(ManagedApp app, Services services, QObject* parent = nullptr);
    ~CompetitorsController() override;

    const ManagedApp& app() const { return app_; }
    const Services& services() const { return services_; }
    // By the services' clock; the system clock without one.
    TimePoint now() const { return services_.clock ? services_.clock->now() : SystemClock().now(); }
    const RefreshState& refreshState() const { return refreshState_; }
    // The app re-read from the store (its App Store id and locale may have changed); the one the
    // controller was made with when it is gone.
    ManagedApp currentApp() const;

    // In list order; empty when the store cannot be read.
    std::vector<CompetitorEntry> entries() const;
    std::vector<TrackedCompetitor> tracked() const;

    // Refused (false) while a run is under way or after stop().
    bool refreshAll();
    // Back to idle from a finished run.
    void dismissBanner();
    // Deletes the competitor with its snapshots; a failed write is ignored.
    void stopTracking(const std::string& competitorID);
    // Someone else wrote competitors (the add sheet): the list reads again.
    void competitorsWritten() { Q_EMIT competitorsChanged(); }

    bool isWorking() const { return refresh_.isRunning(); }
    // Ends the run after the competitor in hand and starts nothing afterwards; `ended` runs from the
    // event loop once no work runs any more.
    void stop(std::function<void()> ended);

signals:
    void refreshStateChanged();
    void competitorsChanged();

private:
    enum class Outcome { updated, failed, skipped };

    void setRefreshState(RefreshState state);
    void refreshNext();
    void refreshed(Outcome outcome);
    void runEnded();

    ManagedApp app_;
    Services services_;
    RefreshState refreshState_;
    BackgroundOperation refresh_;
    std::vector<std::string> runOrder_;  // ids
    std::size_t runPosition_ = 0;
    int updated_ = 0;
    int failed_ = 0;
    bool stopped_ = false;
    std::function<void()> ended_;
};

}  // namespace vantrel::app
