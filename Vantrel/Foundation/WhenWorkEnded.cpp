/*
 * Polls a predicate with single-shot timers, each poll scheduling the next, and posts the callback
 * once it reads false.
 */
#include "Vantrel/Foundation/WhenWorkEnded.hpp"

#include <QCoreApplication>
#include <QTimer>

namespace vantrel::app {

namespace {

void check(QObject* owner, std::function<bool()> working, std::function<void()> ended, int delayMs) {
    QTimer::singleShot(delayMs, owner, [owner, working = std::move(working), ended = std::move(ended)] {
        if (working())
            return check(owner, working, ended, 5);
        // With the application as context, the callback still runs if owner is destroyed before
        // that turn.
        QTimer::singleShot(0, QCoreApplication::instance(), ended);
    });
}

}  // namespace

void whenWorkEnded(QObject* owner, std::function<bool()> working, std::function<void()> ended) {
    if (ended)
        check(owner, std::move(working), std::move(ended), 0);
}

}  // namespace vantrel::app
