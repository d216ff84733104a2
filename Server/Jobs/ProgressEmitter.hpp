// Server/Jobs/ProgressEmitter.hpp
//
// Carries a job pipeline's reports (stage, progress, log lines) into the job's status file. Every
// report is merged into a pending stage and progress; an unforced report is written only when the last
// write is at least 2.0 seconds old, a forced one always. A failed write is logged to standard error
// and the pipeline goes on; the pending values go out with the next write.
//
// Thread-safety: reports may come from any thread; they run one at a time, in arrival order, and the
// caller returns once its report is merged and, where due, written.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "Core/Foundation/Time.hpp"
#include "Server/Jobs/JobRecords.hpp"
#include "Server/Jobs/JobStore.hpp"

namespace vantrel::mcp {

class ProgressEmitter {
public:
    static constexpr double kMinimumInterval = 2.0;  // seconds between unforced writes

    ProgressEmitter(JobStore store, std::string jobID,
                    std::shared_ptr<const Clock> clock = std::make_shared<SystemClock>());

    void emit(std::optional<std::string> stage, std::optional<std::string> message,
              std::optional<std::int64_t> completed, std::optional<std::int64_t> total,
              std::optional<JobLogEntry::Level> logLevel, bool force);
    // A forced report that names the stage, resets completed to 0 and logs the name.
    void beginStage(const std::string& name);

private:
    JobStore store_;
    std::string jobID_;
    std::shared_ptr<const Clock> clock_;
    std::mutex lock_;
    std::optional<TimePoint> lastWriteAt_;  // absent: never written, so the first report always is
    std::optional<std::string> pendingStage_;
    std::optional<JobProgress> pendingProgress_;
};

}  // namespace vantrel::mcp
