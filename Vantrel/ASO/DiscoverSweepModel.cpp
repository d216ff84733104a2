/*
 * Runs a sweep of search hints on the task pool and mirrors its outcome into fields read on the
 * GUI thread. Each sweep gets its own Shared block: the worker writes progress into it, and a
 * delivery posted to the GUI thread copies it out. The block's address also identifies the sweep,
 * so callbacks compare it with running_ before they touch the model.
 */
#include "Vantrel/ASO/DiscoverSweepModel.hpp"

#include <mutex>

#include <QPointer>

#include "Core/PublicStore/AppleSearchHintsClient.hpp"
#include "Vantrel/ASO/DiscoverRules.hpp"
#include "Vantrel/Foundation/BackgroundOperation.hpp"

namespace vantrel::app {

// What the sweeping thread shares with the model: the latest progress and whether a delivery of it
// is already on its way.
struct DiscoverSweepModel::Shared {
    // Guards latest and deliveryPending, which both threads write. The stop source needs no lock,
    // as the standard lets several threads use one stop state.
    std::mutex lock;
    Progress latest;
    bool deliveryPending = false;
    std::stop_source stop;
};

DiscoverSweepModel::DiscoverSweepModel(std::shared_ptr<const HTTPClient> http, TaskPool& pool,
                                       std::shared_ptr<const Sleeper> sleeper, QObject* parent)
    : QObject(parent), http_(std::move(http)), pool_(pool), sleeper_(std::move(sleeper)) {}

// Nobody reads a sweep once its model is gone; stopping it spares the store the remaining probes.
DiscoverSweepModel::~DiscoverSweepModel() {
    // Null until the first sweep. It is not reset when a sweep ends, so this may also reach a
    // finished one, where the request has no effect.
    if (running_)
        running_->stop.request_stop();
}

void DiscoverSweepModel::sweep(const std::vector<std::string>& prefixes, const std::string& country) {
    if (phase_ == Phase::sweeping)
        return;
    phase_ = Phase::sweeping;
    failure_.clear();
    results_.clear();
    // The ticks name terms of the old results, so they go with them.
    selected_.clear();
    // The total counts the normalized prefixes, so it is right before the first report arrives.
    progress_ = {0, static_cast<int>(AutocompleteSweep::normalizedPrefixes(prefixes).size()), {}};
    Q_EMIT resultsChanged();
    Q_EMIT changed();

    auto shared = std::make_shared<Shared>();
    running_ = shared;
    const AutocompleteSweep sweeper(AppleSearchHintsClient(http_, AppleSearchHintsClient::defaultUserAgent),
                                    aso::sweepThrottleSeconds, sleeper_);
    QPointer<DiscoverSweepModel> self(this);
    QPointer<QObject> receiver(this);
    const auto report = [self, receiver, shared](std::int64_t done, std::int64_t total,
                                                 const std::string& prefix) {
        {
            std::lock_guard guard(shared->lock);
            shared->latest = {static_cast<int>(done), static_cast<int>(total), prefix};
            // The waiting delivery reads latest only when it runs, so overwriting it is enough:
            // reports 3, 4 and 5 made before then give one update, showing 5.
            if (shared->deliveryPending)
                return;
            shared->deliveryPending = true;
        }
        BackgroundOperation::deliverTo(receiver, [self, shared] {
            Progress latest;
            {
                std::lock_guard guard(shared->lock);
                latest = shared->latest;
                // Cleared under the same lock as the copy: a report made after it posts a new
                // delivery, so the last one cannot be lost.
                shared->deliveryPending = false;
            }
            // Drops progress that arrives after its sweep ended or after another began.
            if (self && self->running_ == shared && self->phase_ == Phase::sweeping) {
                self->progress_ = latest;
                Q_EMIT self->changed();
            }
        });
    };
    BackgroundOperation::detached<std::vector<AutocompleteSweep::DiscoveredTerm>>(
        this,
        [sweeper, prefixes, country, report, shared] {
            return sweeper.sweep(prefixes, country, report, shared->stop.get_token());
        },
        [this, shared](std::vector<AutocompleteSweep::DiscoveredTerm> terms) {
            if (running_ != shared)
                return;
            results_ = std::move(terms);
            phase_ = Phase::ready;
            Q_EMIT resultsChanged();
            Q_EMIT changed();
        },
        [this, shared](std::exception_ptr error) {
            if (running_ != shared)
                return;
            // The results stay empty, as the start of the sweep left them.
            failure_ = BackgroundOperation::describe(error);
            phase_ = Phase::failed;
            Q_EMIT changed();
        },
        pool_);
}

void DiscoverSweepModel::setSelected(const std::string& term, bool on) {
    // insert gives false for a term already ticked and erase gives 0 for one not ticked, so
    // changed is emitted only for a real change.
    if (on ? !selected_.insert(term).second : selected_.erase(term) == 0)
        return;
    Q_EMIT changed();
}

void DiscoverSweepModel::unselect(const std::vector<std::string>& terms) {
    std::size_t erased = 0;
    for (const auto& term : terms)
        erased += selected_.erase(term);
    if (erased > 0)
        Q_EMIT changed();
}

void DiscoverSweepModel::selectAll(const std::set<std::string>& except) {
    // The ticks are rebuilt, not added to: a term in except loses an earlier tick.
    selected_.clear();
    selected_.reserve(results_.size());
    for (const auto& result : results_)
        if (!except.count(result.term))
            selected_.insert(result.term);
    Q_EMIT changed();
}

void DiscoverSweepModel::selectNone() {
    selected_.clear();
    Q_EMIT changed();
}

}  // namespace vantrel::app
