/*
 * Keeps the stop callback, the status and the cancel flag of the run under way. end() drops the
 * callback and clears the flag, so a late cancel does nothing.
 */
#include "Vantrel/Generator/MultiLocaleRun.hpp"

#include <utility>

#include "Vantrel/Generator/AssignIfChanged.hpp"

namespace vantrel::app {

void MultiLocaleRun::setStatus(MultiLocaleStatus status) {
    if (assignIfChanged(status_, std::move(status)))
        Q_EMIT statusChanged();
}

void MultiLocaleRun::begin(std::function<void()> stop) {
    stop_ = std::move(stop);
}

bool MultiLocaleRun::end() {
    stop_ = nullptr;
    return std::exchange(cancelRequested_, false);
}

bool MultiLocaleRun::canCancel() const {
    return stop_ && status_.isRunning() && !cancelRequested_;
}

void MultiLocaleRun::cancel() {
    if (!canCancel())
        return;
    // Raised before stop_, so code it calls already sees the request.
    cancelRequested_ = true;
    stop_();
    const int completed = status_.completed;
    const int total = status_.total;
    setStatus(MultiLocaleStatus::running("Cancelling\u2026", completed, total));
}

}  // namespace vantrel::app
