// Vantrel/ASOTab/AdvisorSheetRun.hpp
//
// How an AI sheet runs its request. The run started when the sheet shows belongs to the sheet: it runs
// on the sheet model's BackgroundOperation, so closing the model stops it and destroying the model
// waits for it; the stop ends as an ordinary failure. A run started by "Try again" is detached: nothing
// stops or waits for it, and its result is dropped once the model is gone. The work reports the moment
// it hands the request to the advisor through `asking`, which posts to the GUI thread.
//
// Thread-safety: start on the GUI thread; the work runs on a worker.
#pragma once

#include <exception>
#include <functional>
#include <stop_token>

#include <QObject>
#include <QPointer>

#include "Vantrel/Foundation/BackgroundOperation.hpp"

namespace vantrel::app {

template <class Result>
struct AdvisorSheetRun {
    using Work = std::function<Result(std::stop_token, const std::function<void()>& asking)>;

    std::function<void()> onAsking;
    std::function<void(Result)> onResult;
    std::function<void(std::exception_ptr)> onError;

    // On `owned` when given, else detached with `receiver` as the guard.
    void start(BackgroundOperation* owned, QObject* receiver, TaskPool& pool, Work work) const {
        const std::function<void()> asking = [guard = QPointer<QObject>(receiver), onAsking = onAsking] {
            BackgroundOperation::deliverTo(guard, onAsking);
        };
        if (owned) {
            owned->start<Result>(
                [work, asking](std::stop_token stop, const ProgressFunction&) { return work(stop, asking); },
                onResult, onError);
        } else {
            BackgroundOperation::detached<Result>(
                receiver, [work, asking] { return work(std::stop_token(), asking); }, onResult, onError,
                pool);
        }
    }
};

}  // namespace vantrel::app
