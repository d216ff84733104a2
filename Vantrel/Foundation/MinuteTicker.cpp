/*
 * Chains one-shot calls into a beat: the pending token doubles as the running flag, and each
 * firing books the next.
 */
#include "Vantrel/Foundation/MinuteTicker.hpp"

namespace vantrel::app {

MinuteTicker::MinuteTicker(Scheduler& scheduler, QObject* parent) : QObject(parent), scheduler_(scheduler) {}

MinuteTicker::~MinuteTicker() {
    setRunning(false);
}

void MinuteTicker::setRunning(bool running) {
    if (running == isRunning())
        return;
    if (running) {
        scheduleNext();
        return;
    }
    scheduler_.cancel(*pending_);
    pending_.reset();
}

void MinuteTicker::scheduleNext() {
    pending_ = scheduler_.after(intervalMilliseconds, this, [this] {
        // Booked before ticked(), so a receiver that stops the ticker cancels this new call too.
        scheduleNext();
        Q_EMIT ticked();
    });
}

}  // namespace vantrel::app
