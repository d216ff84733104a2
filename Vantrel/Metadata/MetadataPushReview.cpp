// Vantrel/Metadata/MetadataPushReview.cpp
#include "Vantrel/Metadata/MetadataPushReview.hpp"

#include <QPointer>

namespace vantrel::app {

MetadataPushReview::MetadataPushReview(MetadataController& controller, QObject* parent)
    : PushReviewController(parent), controller_(controller) {
    // Settled live values are dropped before the signal goes on, so a listener that reads
    // changedOnASC() on pendingChanged finds no entry for a change that is gone.
    connect(&controller_, &MetadataController::pendingChanged, this, [this] {
        forgetSettled();
        Q_EMIT pendingChanged();
    });
    connect(&controller_, &MetadataController::statusChanged, this, &PushReviewController::statusChanged);
    // isBusy() can change with a transfer as well as with the controller's own status, so both
    // signals are passed on as statusChanged.
    connect(controller_.sessionStatus().get(), &SessionStatus::transferChanged, this,
            &PushReviewController::statusChanged);
    connect(&controller_, &MetadataController::selectedContextChanged, this,
            &PushReviewController::selectedContextChanged);
}

std::vector<PendingChange> MetadataPushReview::pending() const {
    return controller_.pending();
}

const OperationStatus& MetadataPushReview::status() const {
    return controller_.status();
}

std::optional<PlatformContext> MetadataPushReview::selectedContext() const {
    return controller_.selectedContext();
}

QString MetadataPushReview::appDisplayName() const {
    return QString::fromStdString(controller_.app().displayName);
}

bool MetadataPushReview::isBusy() const {
    return controller_.isBusy();
}

bool MetadataPushReview::push(const std::vector<PendingChange>& changes) {
    // The empty set names no change to overwrite.
    return push(changes, {});
}

std::map<std::string, std::string> MetadataPushReview::changedOnASC() const {
    return changedOnASC_;
}

// A change no longer held back has nothing to take; that is no refusal.
bool MetadataPushReview::pullLiveValue(const std::string& id) {
    // False means only that the session is busy and nothing was tried.
    if (controller_.isBusy())
        return false;
    const auto live = changedOnASC_.find(id);
    if (const auto change = pendingChange(id); live != changedOnASC_.end() && change)
        controller_.adoptLiveValue(*change, live->second);
    return true;
}

bool MetadataPushReview::overwrite(const std::string& id) {
    if (controller_.isBusy())
        return false;
    // Only this one change is pushed, and its id in the set allows the overwrite. A change that is
    // no longer pending or held back counts as done and returns true.
    if (const auto change = pendingChange(id); change && changedOnASC_.count(id))
        return push({*change}, {id});
    return true;
}

bool MetadataPushReview::push(const std::vector<PendingChange>& changes,
                              const std::set<std::string>& overwrite) {
    // The completion may run after the review is closed; the QPointer is null by then and the
    // outcomes are ignored.
    const QPointer<MetadataPushReview> self(this);
    return controller_.push(
        changes,
        [self](std::vector<PushOutcome> outcomes) {
            if (self)
                self->adopt(outcomes);
        },
        overwrite);
}

// The completion runs right after the controller's final status.
void MetadataPushReview::adopt(const std::vector<PushOutcome>& outcomes) {
    // Starts from the values already held, so changes outside this push keep theirs. An outcome
    // held back with a live value replaces its entry, any other outcome removes it.
    auto held = changedOnASC_;
    for (const auto& outcome : outcomes) {
        if (outcome.changedOnASC && outcome.liveValue)
            held[outcome.id()] = *outcome.liveValue;
        else
            held.erase(outcome.id());
    }
    keep(std::move(held));
}

void MetadataPushReview::forgetSettled() {
    // Passes a copy of the current values through keep, which drops those whose change is no
    // longer pending.
    keep(changedOnASC_);
}

// Only changes still pending keep their live value.
void MetadataPushReview::keep(std::map<std::string, std::string> held) {
    std::erase_if(held, [this](const auto& entry) { return !pendingChange(entry.first); });
    // Without a difference there is no signal, so listeners are not refreshed on each pending
    // change.
    if (held == changedOnASC_)
        return;
    changedOnASC_ = std::move(held);
    Q_EMIT changedOnASCChanged();
}

std::optional<PendingChange> MetadataPushReview::pendingChange(const std::string& id) const {
    // Returns a copy, which stays usable when the controller's list changes afterwards.
    for (const auto& change : controller_.pending())
        if (change.id() == id)
            return change;
    return std::nullopt;
}

}  // namespace vantrel::app
