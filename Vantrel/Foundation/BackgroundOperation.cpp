/*
 * Runs a blocking call on a pool worker and brings its progress and outcome back to the GUI
 * thread. Each start makes a Run, shared by the runner, the worker and the queued deliveries, so
 * it outlives whichever of them ends first. The worker queues the outcome, then marks the work as
 * returned. The runner stays busy until that outcome is handled, but its destructor waits only for
 * the work, not for the delivery.
 */
#include "Vantrel/Foundation/BackgroundOperation.hpp"

#include <algorithm>

#include <QCoreApplication>
#include <QMetaObject>
#include <QTimer>

#include "Core/Foundation/ErrorText.hpp"

namespace vantrel::app {

struct BackgroundOperation::Run {
    std::stop_source stop;
    std::mutex lock;
    std::condition_variable returned;
    bool workReturned = false;
    bool delivered = false;                 // owner's thread only
    BackgroundOperation* runner = nullptr;  // owner's thread only; none once the runner is gone
    // Progress, under `lock`.
    struct Progress {
        int done;
        int total;
        std::string message;
    };
    std::optional<Progress> latest;
    bool progressScheduled = false;
    std::chrono::steady_clock::time_point lastDelivery{};
};

BackgroundOperation::BackgroundOperation(QObject* owner, TaskPool& pool) : owner_(owner), pool_(pool) {}

// Clearing runner makes the queued outcome return without touching the destroyed runner. Work that
// ignores its stop token, or still waits for a worker, holds up the GUI thread here until it has
// returned.
BackgroundOperation::~BackgroundOperation() {
    if (!running_)
        return;
    running_->runner = nullptr;
    running_->stop.request_stop();
    std::unique_lock guard(running_->lock);
    running_->returned.wait(guard, [&] { return running_->workReturned; });
}

void BackgroundOperation::requestStop() {
    if (running_)
        running_->stop.request_stop();
}

QString BackgroundOperation::describe(std::exception_ptr error, const QString& fallback) {
    return QString::fromStdString(errorDescription(error, fallback.toStdString()));
}

void BackgroundOperation::deliverTo(const QPointer<QObject>& receiver, std::function<void()> call) {
    // Queued to the application object, which outlives every receiver; the receiver is looked at only
    // there, on the GUI thread, where it is destroyed.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [receiver, call = std::move(call)] {
            if (receiver)
                call();
        },
        Qt::QueuedConnection);
}

bool BackgroundOperation::startErased(std::function<void(std::stop_token, const ProgressFunction&)> work,
                                      std::function<void()> onResult,
                                      std::function<void(std::exception_ptr)> onError,
                                      ProgressFunction onProgress) {
    // A start is also refused once the owner is gone, since nothing could be delivered.
    if (running_ || !owner_)
        return false;
    auto run = std::make_shared<Run>();
    run->runner = this;
    running_ = run;
    QPointer<QObject> owner = owner_;

    const auto show = [run, onProgress](const Run::Progress& update) {
        if (!run->delivered && onProgress)
            onProgress(update.done, update.total, update.message);
    };
    auto deliverLatest = [run, show] {
        std::optional<Run::Progress> latest;
        {
            // The update is taken out under the lock but shown after its release, so a slow
            // handler does not block a worker that reports progress.
            std::lock_guard guard(run->lock);
            run->progressScheduled = false;
            run->lastDelivery = std::chrono::steady_clock::now();
            latest.swap(run->latest);
        }
        if (latest)
            show(*latest);
    };
    // An update after a quiet interval goes out at once, so the first one of a call is always seen;
    // the updates that follow within the interval collapse into the latest, sent when it has passed.
    ProgressFunction progress = [run, owner, show, deliverLatest](int done, int total,
                                                                  const std::string& message) {
        Run::Progress update{done, total, message};
        std::chrono::milliseconds delay{0};
        {
            std::lock_guard guard(run->lock);
            const auto now = std::chrono::steady_clock::now();
            const auto since = std::chrono::duration_cast<std::chrono::milliseconds>(now - run->lastDelivery);
            // With a delivery at 0 ms, an update at 10 ms is kept, to be sent after 33 - 10 = 23
            // ms; one at 20 ms only replaces it. While a send is scheduled, even an update past
            // the interval is kept this way, so updates stay in order.
            if (!run->progressScheduled && since >= progressInterval) {
                run->lastDelivery = now;
                deliverTo(owner, [show, update = std::move(update)] { show(update); });
                return;
            }
            run->latest = std::move(update);
            if (run->progressScheduled)
                return;
            run->progressScheduled = true;
            delay = progressInterval - since;
        }
        // The timer is started on the GUI thread, whose event loop it needs; with the owner as its
        // context it does not fire once the owner is gone.
        deliverTo(owner, [owner, delay, deliverLatest] {
            if (owner)
                QTimer::singleShot(delay, owner.data(), deliverLatest);
        });
    };

    pool_.run([run, owner, work = std::move(work), progress, onResult = std::move(onResult),
               onError = std::move(onError)] {
        std::exception_ptr error;
        try {
            work(run->stop.get_token(), progress);
        } catch (...) {
            error = std::current_exception();
        }
        deliverTo(owner, [run, error, onResult, onError] {
            if (!run->runner)
                return;
            // Order matters: delivered silences progress that arrives later, and the runner is
            // freed before the handlers run, so a handler may start the next call on it.
            run->delivered = true;
            run->runner->finished(run);
            if (error) {
                if (onError)
                    onError(error);
            } else if (onResult) {
                onResult();
            }
        });
        // Set under the lock the destructor waits with, so the wake-up cannot fall between its
        // check and its wait.
        std::lock_guard guard(run->lock);
        run->workReturned = true;
        run->returned.notify_all();
    });
    return true;
}

void BackgroundOperation::finished(const std::shared_ptr<Run>& run) {
    if (running_ == run)
        running_.reset();
}

}  // namespace vantrel::app
