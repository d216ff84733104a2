// Core/AI/ClaudeCostRecorder.hpp
//
// The cost log of AI calls: UTF-8 JSON Lines, one compact object per call that reached the service
// ({"timestamp": seconds since 2001-01-01 UTC, "model", "inputTokens", "outputTokens", "costUSD",
// "cached"}), only ever appended to. Reading skips blank lines and lines that do not decode; a log that
// is missing, unreadable or not UTF-8 reads as empty.
//
// Errors: the constructor throws files::FileError when the log's folder cannot be created. Recording
// never fails: a line that cannot be written is lost.
//
// Thread-safety: the operations of one instance run one at a time. Instances sharing a log append
// whole lines with O_APPEND.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Core/AI/ClaudeModels.hpp"
#include "Core/Foundation/Time.hpp"

namespace vantrel {

class ClaudeCostRecorder {
public:
    struct LogEntry {
        TimePoint timestamp;
        std::string model;
        std::int64_t inputTokens = 0;
        std::int64_t outputTokens = 0;
        double costUSD = 0;
        bool cached = false;
        friend bool operator==(const LogEntry&, const LogEntry&) = default;
    };

    explicit ClaudeCostRecorder(std::filesystem::path logURL,
                                std::shared_ptr<const Clock> clock = std::make_shared<SystemClock>());

    const std::filesystem::path& logURL() const noexcept { return logURL_; }

    // Appends one line: the request's model, the reply's token counts, and the cost (0 when cached).
    void record(const ClaudeRequest& request, const ClaudeResponse& response, bool cached) const;
    std::vector<LogEntry> readLog() const;
    // The cost of every entry whose timestamp is at or after now - `seconds`.
    double totalSpend(double seconds) const;

private:
    std::vector<LogEntry> readLogLocked() const;

    std::filesystem::path logURL_;
    std::shared_ptr<const Clock> clock_;
    mutable std::mutex lock_;
};

}  // namespace vantrel
