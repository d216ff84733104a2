// Vantrel/ASO/AdvisorSheetRun.hpp
//
// How an AI sheet's model runs its request. start() makes the sheet's own run, once: it runs on the
// run's BackgroundOperation, so close() stops it and destroying the model waits for it; the stop ends
// as an ordinary failure. retry() makes a detached run: nothing stops or waits for it, and its result
// is dropped once the model is gone. No run starts once the sheet closed or while the sheet's own run
// is going, and after close() no step of any run reaches the model.
//
// Each run asks the model for its steps first (the model then shows its first phase): the work, and
// what to do when the work hands the request to the advisor (reported through `asking`, posted to the
// GUI thread), with the result, and with the failure's text.
//
// Thread-safety: GUI thread only; the work runs on a worker.
#pragma once

#include <exception>
#include <functional>
#include <stop_token>
#include <utility>

#include <QObject>
#include <QPointer>
#include <QString>

#include "Vantrel/ASO/AdvisorFailureText.hpp"
#include "Vantrel/Foundation/BackgroundOperation.hpp"

namespace vantrel::app {

template <class Result>
class AdvisorSheetRun {
public:
    using Work = std::function<Result(std::stop_token, const std::function<void()>& asking)>;

    struct Steps {
        Work work;
        std::function<void()> asking;
        std::function<void(Result)> ready;
        std::function<void(QString)> failed;
    };
    using Begin = std::function<Steps()>;

    // `model` guards the detached runs and owns the sheet's own one.
    AdvisorSheetRun(QObject* model, TaskPool& pool) : model_(model), pool_(pool), operation_(model, pool) {}

    void start(const Begin& begin) {
        if (started_)
            return;
        started_ = true;
        run(true, begin);
    }
    void retry(const Begin& begin) { run(false, begin); }
    void close() {
        closed_ = true;
        operation_.requestStop();
    }

private:
    void run(bool owned, const Begin& begin) {
        if (closed_ || operation_.isRunning())
            return;
        Steps steps = begin();
        const std::function<void()> asking = [guard = QPointer<QObject>(model_), this,
                                              onAsking = steps.asking] {
            BackgroundOperation::deliverTo(guard, [this, onAsking] {
                if (!closed_)
                    onAsking();
            });
        };
        auto onResult = [this, ready = std::move(steps.ready)](Result result) {
            if (!closed_)
                ready(std::move(result));
        };
        auto onError = [this, failed = std::move(steps.failed)](std::exception_ptr error) {
            if (!closed_)
                failed(advisorFailureText(error));
        };
        if (owned) {
            operation_.start<Result>(
                [work = steps.work, asking](std::stop_token stop, const ProgressFunction&) {
                    return work(stop, asking);
                },
                onResult, onError);
        } else {
            BackgroundOperation::detached<Result>(
                model_, [work = steps.work, asking] { return work(std::stop_token(), asking); }, onResult,
                onError, pool_);
        }
    }

    QObject* model_;
    TaskPool& pool_;
    BackgroundOperation operation_;
    bool started_ = false;
    bool closed_ = false;
};

}  // namespace vantrel::app
