// tests/support/FakeProcessTable.hpp
//
// The processes a job store sees, set by the test: pid to start time. For test programs that link the
// server library.
#pragma once

#include <map>
#include <mutex>

#include "Server/Jobs/WorkerProcesses.hpp"

namespace vantrel::testing {

class FakeProcessTable final : public mcp::ProcessTable {
public:
    void start(std::int32_t pid, std::int64_t startTime) {
        std::lock_guard guard(lock_);
        running_[pid] = startTime;
    }
    void end(std::int32_t pid) {
        std::lock_guard guard(lock_);
        running_.erase(pid);
    }
    std::optional<std::int64_t> startTime(std::int32_t pid) const override {
        std::lock_guard guard(lock_);
        const auto found = running_.find(pid);
        if (found == running_.end())
            return std::nullopt;
        return found->second;
    }

private:
    mutable std::mutex lock_;
    std::map<std::int32_t, std::int64_t> running_;
};

}  // namespace vantrel::testing
