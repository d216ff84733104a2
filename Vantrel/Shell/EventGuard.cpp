/*
 * Turns an exception caught by deliver() into a log entry and, at most one at a time, a queued
 * report to the user. The atomic flag is raised on the failing thread and lowered on the guard's
 * thread after the report returns.
 */
#include "Vantrel/Shell/EventGuard.hpp"

#include "Core/Foundation/ErrorText.hpp"
#include "Core/Foundation/Log.hpp"

namespace vantrel::app {

EventGuard::EventGuard(QObject* parent) : QObject(parent) {}

QString EventGuard::reportText(const std::string& what) {
    return QString::fromStdString(what) + QStringLiteral("\n\nThe action was stopped; Vantrel goes on.");
}

void EventGuard::failed(std::exception_ptr error) noexcept {
    try {
        const std::string what = errorDescription(error, "Unknown error");
        Logger(std::string(kLogSubsystem), "EventLoop").fault("An event handler failed: " + what);
        if (reporting_.exchange(true))
            return;
        QMetaObject::invokeMethod(
            this,
            [this, what] {
                // The report itself runs through deliver: if it throws, failed() finds the flag
                // still raised, only logs, and the flag is lowered afterwards.
                if (report_)
                    deliver([&] {
                        report_(reportText(what));
                        return true;
                    });
                reporting_ = false;
            },
            Qt::QueuedConnection);
    } catch (...) {
        // Nothing is left to tell it with.
    }
}

}  // namespace vantrel::app
