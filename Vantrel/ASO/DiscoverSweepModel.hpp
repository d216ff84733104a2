// Vantrel/ASO/DiscoverSweepModel.hpp
//
// One discover sheet's sweep of the store's search hints: its phase (idle, sweeping, ready with the
// terms found, or failed with the message), the progress of the running sweep (coalesced: at most one
// delivery waits at a time, carrying the latest report), and the ticked terms (hashed, so ticking all
// of ten thousand terms costs about what reading them does). The sweep runs
// detached on the task pool; the model's end stops it at its next probe or pause (so closing the
// sheet ends it), and its late results are dropped with the model.
// A sweep whose every probe failed is failed, with the last probe's error.
//
// Thread-safety: GUI thread only; the sweep runs on the pool.
#pragma once

#include <memory>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

#include <QObject>
#include <QString>

#include "Core/Client/HTTPClient.hpp"
#include "Core/Foundation/Time.hpp"
#include "Core/Tracking/AutocompleteSweep.hpp"
#include "Vantrel/Foundation/TaskPool.hpp"

namespace vantrel::app {

class DiscoverSweepModel : public QObject {
    Q_OBJECT
public:
    enum class Phase { idle, sweeping, ready, failed };
    struct Progress {
        int done = 0;
        int total = 0;
        std::string current;
        friend bool operator==(const Progress&, const Progress&) = default;
    };

    DiscoverSweepModel(std::shared_ptr<const HTTPClient> http, TaskPool& pool,
                       std::shared_ptr<const Sleeper> sleeper = std::make_shared<RealSleeper>(),
                       QObject* parent = nullptr);
    ~DiscoverSweepModel() override;

    Phase phase() const { return phase_; }
    const QString& failure() const { return failure_; }
    const std::vector<AutocompleteSweep::DiscoveredTerm>& results() const { return results_; }
    const Progress& progress() const { return progress_; }
    const std::unordered_set<std::string>& selected() const { return selected_; }

    // Refused while sweeping.
    void sweep(const std::vector<std::string>& prefixes, const std::string& country);
    void setSelected(const std::string& term, bool on);
    void unselect(const std::vector<std::string>& terms);
    void selectAll(const std::set<std::string>& except);
    void selectNone();

signals:
    // Emitted when anything below changed (phase, progress, results, ticks).
    void changed();
    // The results were replaced (emptied when a sweep starts, filled when it is ready); comes first.
    void resultsChanged();

private:
    struct Shared;

    std::shared_ptr<const HTTPClient> http_;
    TaskPool& pool_;
    std::shared_ptr<const Sleeper> sleeper_;
    Phase phase_ = Phase::idle;
    QString failure_;
    std::vector<AutocompleteSweep::DiscoveredTerm> results_;
    Progress progress_;
    std::unordered_set<std::string> selected_;
    std::shared_ptr<Shared> running_;
};

}  // namespace vantrel::app
