/*
 * Reads one app's tracked competitors from the store and refreshes them one after another in the
 * background. refreshAll() fixes the order as a list of ids, refreshNext() starts work on one, and
 * refreshed() counts its outcome and calls refreshNext() again until the list is used up or
 * stopped_ is set; runEnded() then closes the run. Views follow along through refreshStateChanged
 * and competitorsChanged.
 */
#include "Vantrel/Competitors/CompetitorsController.hpp"

#include <QMetaObject>

#include "Core/Foundation/Log.hpp"
#include "Core/Tracking/CompetitorTrackerService.hpp"

namespace vantrel::app {

namespace {

CompetitorTrackerService tracker(const std::shared_ptr<const HTTPClient>& http,
                                 const std::shared_ptr<const Clock>& clock) {
    return CompetitorTrackerService(ITunesSearchClient(http),
                                    AppStoreHTMLScraper(http, competitors::userAgent), clock);
}

const Logger& logger() {
    static const Logger instance(std::string(kLogSubsystem), "CompetitorsController");
    return instance;
}

}  // namespace

// refresh_ takes the pool from services_ because the parameter has been moved from; this needs
// services_ to be declared ahead of refresh_.
CompetitorsController::CompetitorsController(ManagedApp app, Services services, QObject* parent)
    : QObject(parent), app_(std::move(app)), services_(std::move(services)), refresh_(this, services_.pool) {}

CompetitorsController::~CompetitorsController() = default;

ManagedApp CompetitorsController::currentApp() const {
    try {
        // Read afresh so that edits made since construction show; app_ answers when the app is
        // gone or unreadable.
        if (auto stored = services_.store->app(app_.id))
            return *stored;
    } catch (const std::exception& error) {
        logger().error("the app could not be read: " + std::string(error.what()));
    }
    return app_;
}

std::vector<TrackedCompetitor> CompetitorsController::tracked() const {
    try {
        return TrackedCompetitor::forApp(*services_.store, app_.id);
    } catch (const std::exception& error) {
        logger().error("the list could not be read: " + std::string(error.what()));
        return {};
    }
}

std::vector<CompetitorEntry> CompetitorsController::entries() const {
    std::vector<CompetitorEntry> list;
    try {
        for (auto& competitor : TrackedCompetitor::forApp(*services_.store, app_.id)) {
            // A snapshot read that throws gives up the partly built list, so callers get the full
            // list or an empty one.
            auto latest = competitor.latestSnapshot(*services_.store);
            list.push_back({std::move(competitor), std::move(latest)});
        }
    } catch (const std::exception& error) {
        logger().error("the list could not be read: " + std::string(error.what()));
        return {};
    }
    return competitors::ordered(std::move(list));
}

bool CompetitorsController::refreshAll() {
    if (stopped_ || refreshState_.kind == RefreshState::Kind::running || refresh_.isRunning())
        return false;
    // Ids are kept instead of records, so refreshNext() reads each competitor as it stands when
    // its turn comes. An empty list ends at once as finished(0, 0).
    runOrder_.clear();
    for (const auto& entry : entries())
        runOrder_.push_back(entry.competitor.id);
    runPosition_ = 0;
    updated_ = 0;
    failed_ = 0;
    refreshNext();
    return true;
}

void CompetitorsController::refreshNext() {
    while (runPosition_ < runOrder_.size() && !stopped_) {
        const std::string id = runOrder_[runPosition_];
        std::optional<TrackedCompetitor> competitor;
        try {
            competitor = TrackedCompetitor::find(*services_.store, id);
        } catch (const std::exception&) {
        }
        if (!competitor) {
            ++runPosition_;  // stopped tracking since the run began
            continue;
        }
        setRefreshState(RefreshState::running(static_cast<int>(runPosition_),
                                              static_cast<int>(runOrder_.size()), competitor->displayName));
        const auto store = services_.store;
        const auto service = tracker(services_.http, services_.clock);
        const auto clock = services_.clock;
        // The work captures values and shared pointers, not this. It looks the competitor up again
        // because tracking may stop before the pool gets to it; that gives skipped, which counts
        // neither as updated nor as failed.
        refresh_.start<Outcome>(
            [store, service, clock, id](std::stop_token stop, const ProgressFunction&) {
                auto current = TrackedCompetitor::find(*store, id);
                if (!current)
                    return Outcome::skipped;
                return service.refresh(*current, *store, clock->now(), stop) ? Outcome::updated
                                                                             : Outcome::failed;
            },
            [this](Outcome outcome) { refreshed(outcome); },
            [this](std::exception_ptr error) {
                logger().error("a refresh failed: " + BackgroundOperation::describe(error).toStdString());
                refreshed(Outcome::failed);
            });
        // One competitor is in hand at a time: the run goes on from refreshed(), not from this
        // loop.
        return;
    }
    runEnded();
}

void CompetitorsController::refreshed(Outcome outcome) {
    if (outcome == Outcome::updated)
        ++updated_;
    else if (outcome == Outcome::failed)
        ++failed_;
    // Must come before refreshNext(), or the same id would be refreshed again.
    ++runPosition_;
    Q_EMIT competitorsChanged();
    refreshNext();
}

void CompetitorsController::runEnded() {
    if (stopped_) {
        // Taking the callback out of ended_ keeps it from running twice, and queueing it lets the
        // current call stack unwind first.
        if (auto ended = std::exchange(ended_, {}))
            QMetaObject::invokeMethod(this, std::move(ended), Qt::QueuedConnection);
        return;
    }
    setRefreshState(RefreshState::finished(updated_, failed_));
}

void CompetitorsController::dismissBanner() {
    // A running state stays, since refreshAll() checks it to refuse a second run.
    if (refreshState_.kind == RefreshState::Kind::finished)
        setRefreshState({});
}

void CompetitorsController::stopTracking(const std::string& competitorID) {
    try {
        TrackedCompetitor::remove(*services_.store, competitorID);
    } catch (const std::exception& error) {
        logger().error("stopping tracking failed: " + std::string(error.what()));
    }
    // Sent after a failure too, so views read the store again and show what it still holds.
    Q_EMIT competitorsChanged();
}

void CompetitorsController::stop(std::function<void()> ended) {
    // Set before anything else: refreshNext() checks it to start no further competitor, and
    // refreshAll() to refuse new runs.
    stopped_ = true;
    ended_ = std::move(ended);
    if (refresh_.isRunning()) {
        refresh_.requestStop();
        return;  // the run ends when the competitor in hand is done
    }
    runEnded();
}

void CompetitorsController::setRefreshState(RefreshState state) {
    if (state == refreshState_)
        return;
    refreshState_ = std::move(state);
    Q_EMIT refreshStateChanged();
}

}  // namespace vantrel::app
