/*
 * Keeps the stale keywords of the stored apps measured in the background, one sweep at a time. A
 * timer tick starts a sweep, which first reads its work list on a worker and then measures the
 * keywords one after another with a pause between them. Each worker result comes back with its
 * sweep's generation, which tells the current sweep from one that was stopped. A stopped sweep
 * that is still working is set aside until its last result arrives, so a new one can start
 * meanwhile.
 */
#include "Vantrel/ASO/AppKeywordRefreshDaemon.hpp"

#include <algorithm>
#include <utility>

#include <QTimeZone>

#include "Core/PublicStore/ASOError.hpp"
#include "Vantrel/Foundation/BackgroundOperation.hpp"

namespace vantrel::app {

namespace {

const Clock& systemClock() {
    static const SystemClock clock;
    return clock;
}

constexpr std::chrono::milliseconds recheckInterval{AppKeywordRefreshDaemon::recheckIntervalMilliseconds};

}  // namespace

// The state of one pass over the stale keywords. `next` is the index of the entry being measured,
// or of the one due after the pause, and `pause` holds a token only while that timer is pending.
struct AppKeywordRefreshDaemon::Sweep {
    Sweep(std::uint64_t generation, QObject* owner, TaskPool& pool)
        : generation(generation), runner(owner, pool) {}

    std::uint64_t generation;
    BackgroundOperation runner;
    std::vector<Entry> entries;
    std::size_t next = 0;
    KeywordRefreshScheduler::TransportFailureStreak transportFailures;
    std::shared_ptr<KeywordTrackerService::Run> run = std::make_shared<KeywordTrackerService::Run>();
    std::optional<Scheduler::Token> pause;
};

AppKeywordRefreshDaemon::AppKeywordRefreshDaemon(Setup setup, QObject* parent)
    : QObject(parent), setup_(std::move(setup)) {}

// Defined here because destroying the owned sweeps needs the complete Sweep type.
AppKeywordRefreshDaemon::~AppKeywordRefreshDaemon() = default;

TimePoint AppKeywordRefreshDaemon::now() const {
    return (setup_.clock ? *setup_.clock : systemClock()).now();
}

void AppKeywordRefreshDaemon::start() {
    // A pending tick means the daemon is running, so a second start() changes nothing.
    if (tickToken_)
        return;
    // The phase of the ticks counts from this moment; scheduleTick() adds the first interval.
    nextTickAt_ = now();
    startSweepIfIdle();
    scheduleTick();
}

// Ends the current sweep and the ticks; start() may follow at once. A sweep caught in its pause
// has no result to come and finishes here, while one with work in flight is retired and counts as
// finished when that work reports back.
void AppKeywordRefreshDaemon::stop() {
    if (sweep_) {
        if (sweep_->pause)
            setup_.timers->cancel(*sweep_->pause);
        sweep_->runner.requestStop();
        if (sweep_->runner.isRunning()) {
            retired_.push_back(std::move(sweep_));
        } else {
            sweep_.reset();
            markSweepFinished();
        }
    }
    if (tickToken_) {
        setup_.timers->cancel(*tickToken_);
        tickToken_.reset();
    }
    setStatus({});
}

void AppKeywordRefreshDaemon::scheduleTick() {
    // Aimed at the next start + k × interval, so a late or early timer does not shift the phase.
    const TimePoint current = now();
    // If the timer fires 1.1 intervals after the start, the next target is 2 and the delay 0.9. If
    // it fires at 3.4, the targets 2 and 3 are passed over and the delay to 4 is 0.6.
    nextTickAt_ += recheckInterval;
    while (nextTickAt_ <= current)
        nextTickAt_ += recheckInterval;
    const auto delay = std::chrono::duration_cast<std::chrono::milliseconds>(nextTickAt_ - current);
    // A clock set back would make the delay arbitrarily long; the upper bound limits the wait to
    // two intervals.
    const auto bounded = std::clamp(delay, std::chrono::milliseconds(0), 2 * recheckInterval);
    tickToken_ = setup_.timers->after(static_cast<int>(bounded.count()), this, [this] { tick(); });
}

void AppKeywordRefreshDaemon::tick() {
    scheduleTick();
    startSweepIfIdle();  // a tick during a sweep is dropped
}

void AppKeywordRefreshDaemon::startSweepIfIdle() {
    if (sweep_)
        return;
    // The new generation marks the callbacks of this sweep, which may arrive after stop() has put
    // it aside.
    sweep_ = std::make_unique<Sweep>(++generations_, this, setup_.pool);
    const std::uint64_t generation = sweep_->generation;
    sweep_->runner.start<std::vector<Entry>>(
        [store = setup_.store, scheduler = *setup_.scheduler, time = now()](std::stop_token stop,
                                                                            const ProgressFunction&) {
            std::vector<Entry> entries;
            std::vector<ManagedApp> apps;
            try {
                apps = store->apps();
            } catch (const std::exception&) {
                // An unreadable store has no keyword to refresh.
            }
            for (const auto& app : apps) {
                if (stop.stop_requested())
                    break;
                // An app without an App Store ID stores an empty string; the tracker takes that as
                // no ID.
                const auto appStoreId = app.appStoreId.empty() ? std::nullopt : std::optional(app.appStoreId);
                try {
                    for (auto& keyword : scheduler.staleKeywords(*store, app.id, time))
                        entries.push_back({std::move(keyword), appStoreId});
                } catch (const std::exception&) {
                    // This app's keywords cannot be read; the others still can.
                }
            }
            return entries;
        },
        [this, generation](std::vector<Entry> entries) { workListRead(generation, std::move(entries)); },
        [this, generation](std::exception_ptr) { workListRead(generation, {}); });
}

void AppKeywordRefreshDaemon::workListRead(std::uint64_t generation, std::vector<Entry> entries) {
    // Stopped while the list was being read: the entries are dropped and the retired sweep is let
    // go.
    if (!sweep_ || sweep_->generation != generation) {
        retiredSweepEnded(generation);
        return;
    }
    sweep_->entries = std::move(entries);
    refreshNext();
}

void AppKeywordRefreshDaemon::refreshNext() {
    // Also reached with an empty work list, and when the last entries were skipped.
    if (sweep_->next == sweep_->entries.size()) {
        endSweep();
        return;
    }
    const std::uint64_t generation = sweep_->generation;
    const Entry& entry = sweep_->entries[sweep_->next];
    setStatus({Status::Running{static_cast<int>(sweep_->next), static_cast<int>(sweep_->entries.size()),
                               QString::fromStdString(entry.keyword.term)}});
    // The work copies the entry and shares the run, so it touches nothing of the sweep from the
    // worker.
    sweep_->runner.start<Ending>(
        [store = setup_.store, service = setup_.scheduler->service(), clock = setup_.clock, entry,
         run = sweep_->run](std::stop_token stop, const ProgressFunction&) {
            // Read afresh: the list is as old as the sweep, and a keyword deleted since is not measured.
            auto keyword = TrackedKeyword::find(*store, entry.keyword.id);
            if (!keyword)
                return Ending::skipped;
            const auto snapshot =
                service->refresh(*keyword, entry.appStoreId, *store, (clock ? *clock : systemClock()).now(),
                                 std::move(stop), *run);
            return snapshot ? Ending::stored : Ending::storedNothing;
        },
        [this, generation](Ending ending) { refreshEnded(generation, ending); },
        [this, generation](std::exception_ptr error) {
            refreshEnded(generation, ASOError::isTransportFailure(error) ? Ending::failedInTransport
                                                                         : Ending::storedNothing);
        });
}

void AppKeywordRefreshDaemon::refreshEnded(std::uint64_t generation, Ending ending) {
    // Announced before the generation is checked: a snapshot stored by a sweep stopped meanwhile
    // is in the store all the same.
    const bool stored = ending == Ending::stored;
    if (stored)
        setup_.changes->announceKeywordRefreshCompleted();
    if (!sweep_ || sweep_->generation != generation) {
        retiredSweepEnded(generation);
        return;
    }
    if (ending == Ending::skipped) {
        ++sweep_->next;
        refreshNext();  // nothing was asked of the store, so no pause either
        return;
    }
    // The streak hears of successes as well as failures, since it counts failures in a row;
    // skipped keywords are not reported to it.
    const bool endsRun = sweep_->transportFailures.endsRunAfter(ending == Ending::failedInTransport);
    // The index moves on whichever way the run ends, and no pause follows the last keyword.
    if (++sweep_->next == sweep_->entries.size() || endsRun) {
        endSweep();
        return;
    }
    sweep_->pause = setup_.timers->after(static_cast<int>(KeywordRefreshScheduler::interRequestDelay.count()),
                                         this, [this] {
                                             sweep_->pause.reset();
                                             refreshNext();
                                         });
}

// Clearing `sweep_` is what lets the next tick start another sweep.
void AppKeywordRefreshDaemon::endSweep() {
    sweep_.reset();
    setStatus({});
    markSweepFinished();
}

void AppKeywordRefreshDaemon::retiredSweepEnded(std::uint64_t generation) {
    const auto found = std::find_if(retired_.begin(), retired_.end(), [generation](const auto& sweep) {
        return sweep->generation == generation;
    });
    if (found == retired_.end())
        return;
    // Its runner delivered this call and runs nothing more, so it goes at once.
    retired_.erase(found);
    markSweepFinished();
}

void AppKeywordRefreshDaemon::setStatus(Status status) {
    if (status == status_)
        return;
    status_ = std::move(status);
    Q_EMIT statusChanged();
}

// Records the end of a sweep, whether completed, cut short or stopped, in UTC milliseconds. Two
// ends within the same millisecond signal once.
void AppKeywordRefreshDaemon::markSweepFinished() {
    const auto milliseconds =
        std::chrono::duration_cast<std::chrono::milliseconds>(now().time_since_epoch()).count();
    const QDateTime finished = QDateTime::fromMSecsSinceEpoch(milliseconds, QTimeZone::utc());
    if (finished == lastSweepFinishedAt_)
        return;
    lastSweepFinishedAt_ = finished;
    Q_EMIT lastSweepFinishedAtChanged();
}

}  // namespace vantrel::app
