/*
 * Folds the arguments of each report into the pending stage and progress first and looks at the
 * clock second, so a report held back by the interval still shapes the next write.
 */
#include "Server/Jobs/ProgressEmitter.hpp"

#include "Server/Foundation/ServerLog.hpp"

namespace vantrel::mcp {

ProgressEmitter::ProgressEmitter(JobStore store, std::string jobID, std::shared_ptr<const Clock> clock)
    : store_(std::move(store)), jobID_(std::move(jobID)), clock_(std::move(clock)) {}

void ProgressEmitter::emit(std::optional<std::string> stage, std::optional<std::string> message,
                           std::optional<std::int64_t> completed, std::optional<std::int64_t> total,
                           std::optional<JobLogEntry::Level> logLevel, bool force) {
    std::lock_guard guard(lock_);
    if (stage)
        pendingStage_ = *stage;
    if (message || completed || total) {
        JobProgress next;
        // Whatever a report leaves out is carried over: after 3 of 10, a report with just a
        // message still reads 3 of 10.
        next.completed = completed ? *completed : pendingProgress_ ? pendingProgress_->completed : 0;
        next.total = total ? total : pendingProgress_ ? pendingProgress_->total : std::nullopt;
        if (message) {
            next.message = *message;
        } else if (pendingProgress_) {
            next.message = pendingProgress_->message;
        } else if (pendingStage_) {
            next.message = *pendingStage_;
        } else {
            next.message = "Working…";
        }
        pendingProgress_ = std::move(next);
    }
    const TimePoint now = clock_->now();
    // The bound itself passes: after a write at 10.0 s, an unforced report at 11.9 s is held back
    // and one at 12.0 s is written.
    if (!force && lastWriteAt_ &&
        std::chrono::duration<double>(now - *lastWriteAt_).count() < kMinimumInterval) {
        return;
    }
    std::optional<JobLogEntry> line;
    if (message)
        line = JobLogEntry{iso8601(now), logLevel.value_or(JobLogEntry::Level::info), *message};
    try {
        store_.update(jobID_, [&](JobStatus& status) {
            if (pendingStage_)
                status.stage = pendingStage_;
            if (pendingProgress_)
                status.progress = pendingProgress_;
            if (line)
                status.log.push_back(*line);
        });
    } catch (const std::exception& error) {
        log(std::string("progress write failed: ") + error.what());
    }
    // Set after a failed write as well, so that unforced reports do not retry a failing store
    // before the interval has passed.
    lastWriteAt_ = now;
}

void ProgressEmitter::beginStage(const std::string& name) {
    emit(name, name, 0, std::nullopt, std::nullopt, true);
}

}  // namespace vantrel::mcp
