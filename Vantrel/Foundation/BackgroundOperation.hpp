// Vantrel/Foundation/BackgroundOperation.hpp
//
// The one runner of Core's blocking calls. A controller owns one BackgroundOperation and starts at
// most one call at a time on it: the call runs on a worker of the task pool with a std::stop_token and
// a progress function, the one way a call reports progress (the controller's onProgress typically sets
// its OperationStatus); progress is coalesced to at most about 30 deliveries a second (an update
// after a quiet interval goes out at once, so a call's first one is always seen; the ones that follow
// within the interval collapse into the latest); the result or the error is delivered to the controller
// with a queued call on the controller's thread, which is dropped when the controller is gone. Progress
// still pending when the result arrives is dropped.
//
// Work captures values and shared_ptrs, never the controller or a widget. Destroying the runner (with
// its controller) requests stop and waits until the call has returned. detached() runs a call that
// nobody stops or waits for; its result is dropped once its receiver is gone.
//
// Errors: whatever the work throws is handed to onError as a std::exception_ptr; describe() gives the
// user's text of it.
//
// Thread-safety: the owner lives on the GUI thread; create, start and destroy there. The work runs on a
// worker.
#pragma once

#include <chrono>
#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>

#include <QObject>
#include <QPointer>
#include <QString>

#include "Vantrel/Foundation/TaskPool.hpp"

namespace vantrel::app {

// Progress of a call: items done, items in all (0 while not known) and a message. Work calls it from its
// worker as often as it likes; the owner hears at most about 30 a second, the latest of each.
using ProgressFunction = std::function<void(int done, int total, const std::string& message)>;

class BackgroundOperation {
public:
    explicit BackgroundOperation(QObject* owner, TaskPool& pool);
    ~BackgroundOperation();
    BackgroundOperation(const BackgroundOperation&) = delete;
    BackgroundOperation& operator=(const BackgroundOperation&) = delete;

    // True from start until the result or error was delivered.
    bool isRunning() const { return running_ != nullptr; }
    void requestStop();

    // Refused (false, nothing started) while a call is running.
    template <class Result>
    bool start(std::function<Result(std::stop_token, const ProgressFunction&)> work,
               std::function<void(Result)> onResult, std::function<void(std::exception_ptr)> onError,
               ProgressFunction onProgress = {}) {
        auto result = std::make_shared<std::optional<Result>>();
        return startErased(
            [work = std::move(work), result](std::stop_token stop, const ProgressFunction& progress) {
                result->emplace(work(std::move(stop), progress));
            },
            [result, onResult = std::move(onResult)] { onResult(std::move(**result)); }, std::move(onError),
            std::move(onProgress));
    }

    template <class Result>
    static void detached(QObject* receiver, std::function<Result()> work,
                         std::function<void(Result)> onResult,
                         std::function<void(std::exception_ptr)> onError, TaskPool& pool) {
        QPointer<QObject> guard(receiver);
        pool.run(
            [guard, work = std::move(work), onResult = std::move(onResult), onError = std::move(onError)] {
                std::function<void()> deliver;
                try {
                    auto value = std::make_shared<Result>(work());
                    deliver = [onResult, value] { onResult(std::move(*value)); };
                } catch (...) {
                    if (onError)
                        deliver = [onError, error = std::current_exception()] { onError(error); };
                }
                if (deliver)
                    deliverTo(guard, std::move(deliver));
            });
    }

    // The user's text of an error (errorDescription of Core's Foundation): what() of a std::exception,
    // else `fallback`.
    static QString describe(std::exception_ptr error,
                            const QString& fallback = QStringLiteral("Unknown error"));

    // Runs `call` on the GUI thread unless `receiver` is gone by then. Any thread.
    static void deliverTo(const QPointer<QObject>& receiver, std::function<void()> call);

    // Least time between two progress deliveries.
    static constexpr std::chrono::milliseconds progressInterval{33};

private:
    struct Run;
    bool startErased(std::function<void(std::stop_token, const ProgressFunction&)> work,
                     std::function<void()> onResult, std::function<void(std::exception_ptr)> onError,
                     ProgressFunction onProgress);
    void finished(const std::shared_ptr<Run>& run);

    QPointer<QObject> owner_;
    TaskPool& pool_;
    std::shared_ptr<Run> running_;
};

}  // namespace vantrel::app
