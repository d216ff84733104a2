// Server/Jobs/WorkerProcesses.hpp
//
// Whether a job's recorded worker process still runs. A pid alone can be reused by a later, unrelated
// process, so a worker is known by its pid together with its start time.
//
// Errors: none; a process that cannot be looked up counts as not running.
//
// Thread-safety: any thread.
#pragma once

#include <cstdint>
#include <optional>

namespace vantrel::mcp {

class ProcessTable {
public:
    virtual ~ProcessTable() = default;
    // The start time of the running process `pid`, in clock ticks after boot; absent when no process
    // with that pid runs (a zombie has ended).
    virtual std::optional<std::int64_t> startTime(std::int32_t pid) const = 0;
};

// Reads /proc/<pid>/stat.
class ProcProcessTable final : public ProcessTable {
public:
    std::optional<std::int64_t> startTime(std::int32_t pid) const override;
};

}  // namespace vantrel::mcp
