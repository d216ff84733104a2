/*
 * Runs each call from a single-shot QTimer owned by its context, so deleting the context drops the
 * call. The pending map lets cancel find a timer by its token.
 */
#include "Vantrel/Foundation/Scheduler.hpp"

#include <algorithm>
#include <map>

#include <QPointer>
#include <QTimer>

namespace vantrel::app {

namespace {

// The QPointer turns null when a context takes its timer along, which cancel checks before
// touching it.
std::map<Scheduler::Token, QPointer<QTimer>>& pending() {
    static std::map<Scheduler::Token, QPointer<QTimer>> timers;
    return timers;
}

}  // namespace

QtScheduler& QtScheduler::shared() {
    static QtScheduler scheduler;
    return scheduler;
}

Scheduler::Token QtScheduler::after(int milliseconds, QObject* context, std::function<void()> call) {
    static Token next = 0;
    const Token token = ++next;
    auto* timer = new QTimer(context);  // goes with its context
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, token, call = std::move(call)] {
        // Forgotten before the call runs, so cancelling its own token from inside does nothing.
        pending().erase(token);
        // Deleted later because the timer is still emitting timeout.
        timer->deleteLater();
        call();
    });
    pending()[token] = timer;
    timer->start(std::max(0, milliseconds));
    return token;
}

void QtScheduler::cancel(Token token) {
    const auto found = pending().find(token);
    if (found == pending().end())
        return;
    if (found->second) {
        found->second->stop();
        found->second->deleteLater();
    }
    pending().erase(found);
}

}  // namespace vantrel::app
