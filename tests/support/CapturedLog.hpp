// tests/support/CapturedLog.hpp
//
// Collects the messages of every logger (optionally of one category) for the life of the object and
// restores the default sink afterwards. Not for concurrent tests in one process.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "Core/Foundation/Log.hpp"

namespace vantrel::testing {

class CapturedLog {
public:
    explicit CapturedLog(std::string category = {}) : category_(std::move(category)) {
        setMinimumLogLevel(LogLevel::debug);
        setLogSink([this](const LogRecord& record) {
            if (!category_.empty() && record.category != category_)
                return;
            std::lock_guard guard(lock_);
            lines_.emplace_back(record.message);
        });
    }
    ~CapturedLog() {
        setLogSink({});
        setMinimumLogLevel(LogLevel::info);
    }
    CapturedLog(const CapturedLog&) = delete;
    CapturedLog& operator=(const CapturedLog&) = delete;

    std::vector<std::string> lines() const {
        std::lock_guard guard(lock_);
        return lines_;
    }

private:
    std::string category_;
    mutable std::mutex lock_;
    std::vector<std::string> lines_;
};

}  // namespace vantrel::testing
