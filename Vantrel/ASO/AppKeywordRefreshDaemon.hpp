// Vantrel/ASO/AppKeywordRefreshDaemon.hpp
//
// Keeps every app's tracked keywords fresh while the application is in front. start() sweeps at once
// and then every six hours, the ticks falling on start + k × 6 h whatever the sweeps took; a tick that
// finds a sweep running is dropped. A sweep reads the apps in store order and each app's stale keywords
// (KeywordRefreshScheduler), then refreshes them one at a time, 1.5 s apart, announcing
// StoreChanges::keywordRefreshCompleted after each one that stored a snapshot. Each keyword is read
// by its id just before it is measured (a sweep may last hours): one deleted since the sweep began,
// with its app or alone, is skipped at once, nothing asked of the store. A refresh that fails (the
// search failed, nothing stored) announces nothing and the sweep goes on with the next keyword, unless
// it is the second in a row that failed in transport: the sweep ends there. Once the search hints
// failed in transport, the rest of the sweep measures ranks only.
//
// stop() ends the timer and the sweep at once: it requests stop of the refresh in flight (its transfer
// ends and nothing is stored) and waits for nothing, so a start() that follows begins a new sweep at once,
// on a runner of its own. The stopped sweep's end only sets lastSweepFinishedAt; the status and the
// running sweep belong to the new one.
//
// status is idle, or running with the keywords done, the keywords in the sweep and the term being
// refreshed; lastSweepFinishedAt (invalid until then) is when the last sweep ended, also one that found
// nothing stale or could not read the store.
//
// Thread-safety: GUI thread only. The store reads and the refreshes run on the task pool.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QDateTime>
#include <QObject>
#include <QString>

#include "Core/Foundation/Time.hpp"
#include "Core/Stores/CoreStore.hpp"
#include "Core/Tracking/TrackedKeyword.hpp"
#include "Vantrel/ASO/KeywordRefreshScheduler.hpp"
#include "Vantrel/Foundation/LaunchService.hpp"
#include "Vantrel/Foundation/Scheduler.hpp"
#include "Vantrel/Foundation/StoreChanges.hpp"
#include "Vantrel/Foundation/TaskPool.hpp"

namespace vantrel::app {

class AppKeywordRefreshDaemon final : public QObject, public PausingService {
    Q_OBJECT
public:
    struct Status {
        struct Running {
            int completed = 0;
            int total = 0;
            std::optional<QString> currentTerm;
            friend bool operator==(const Running&, const Running&) = default;
        };
        std::optional<Running> running;  // none: idle

        bool isIdle() const { return !running.has_value(); }
        friend bool operator==(const Status&, const Status&) = default;
    };

    struct Setup {
        std::shared_ptr<CoreStore> store{};
        const KeywordRefreshScheduler* scheduler = nullptr;
        Scheduler* timers = nullptr;
        TaskPool& pool;
        const Clock* clock = nullptr;  // none: the system clock
        StoreChanges* changes = nullptr;
    };

    static constexpr int recheckIntervalMilliseconds = 21'600'000;

private:
    Q_PROPERTY(vantrel::app::AppKeywordRefreshDaemon::Status status READ status NOTIFY statusChanged)
    Q_PROPERTY(QDateTime lastSweepFinishedAt READ lastSweepFinishedAt NOTIFY lastSweepFinishedAtChanged)

public:
    explicit AppKeywordRefreshDaemon(Setup setup, QObject* parent = nullptr);
    ~AppKeywordRefreshDaemon() override;

    const Status& status() const { return status_; }
    QDateTime lastSweepFinishedAt() const { return lastSweepFinishedAt_; }
    bool isStarted() const { return tickToken_.has_value(); }
    bool isSweeping() const { return sweep_ != nullptr; }

    void start() override;
    void stop() override;

signals:
    void statusChanged();
    void lastSweepFinishedAtChanged();

private:
    struct Entry {
        TrackedKeyword keyword;
        std::optional<std::string> appStoreId;  // none: the app has none
    };
    struct Sweep;
    // How one keyword's turn ended: skipped (gone before it was measured, nothing asked), or measured
    // with a snapshot stored, nothing stored (the search failed, or the keyword went meanwhile), or a
    // failure in transport.
    enum class Ending { skipped, stored, storedNothing, failedInTransport };

    void startSweepIfIdle();
    void scheduleTick();
    void tick();
    void workListRead(std::uint64_t generation, std::vector<Entry> entries);
    void refreshNext();
    void refreshEnded(std::uint64_t generation, Ending ending);
    void endSweep();
    void retiredSweepEnded(std::uint64_t generation);
    void setStatus(Status status);
    void markSweepFinished();
    TimePoint now() const;

    Setup setup_;
    Status status_;
    QDateTime lastSweepFinishedAt_;
    std::optional<Scheduler::Token> tickToken_;
    TimePoint nextTickAt_{};
    std::uint64_t generations_ = 0;
    std::unique_ptr<Sweep> sweep_;
    std::vector<std::unique_ptr<Sweep>> retired_;  // stopped, their last call still in flight
};

}  // namespace vantrel::app

Q_DECLARE_METATYPE(vantrel::app::AppKeywordRefreshDaemon::Status)
