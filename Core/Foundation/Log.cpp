/*
 * Hands each record at or above the minimum level to the one process-wide sink, or to standard
 * error when none is installed.
 */
#include "Core/Foundation/Log.hpp"

#include <atomic>
#include <cstdio>
#include <mutex>

namespace vantrel {

namespace {

struct LogState {
    std::mutex lock;
    LogSink sink;
    std::atomic<LogLevel> minimum{LogLevel::info};
};

LogState& state() {
    static LogState* shared = new LogState;  // never destroyed: threads may log during exit
    return *shared;
}

void writeToStandardError(const LogRecord& record) {
    std::string line;
    line.reserve(record.subsystem.size() + record.category.size() + record.message.size() + 4);
    line += '[';
    line += record.subsystem;
    line += '/';
    line += record.category;
    line += "] ";
    line += record.message;
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

}  // namespace

void setLogSink(LogSink sink) {
    auto& shared = state();
    // Waits for a running sink call to end, so the old sink gets no record after this returns.
    std::lock_guard guard(shared.lock);
    shared.sink = std::move(sink);
}

void setMinimumLogLevel(LogLevel level) {
    state().minimum.store(level);
}

Logger::Logger(std::string subsystem, std::string category)
    : subsystem_(std::move(subsystem)), category_(std::move(category)) {}

void Logger::write(LogLevel level, std::string_view message) const {
    auto& shared = state();
    if (level < shared.minimum.load())
        return;
    const LogRecord record{level, subsystem_, category_, message};
    // Held while the sink runs, and not recursive: a sink must not log or call setLogSink. The
    // record only views its texts, so a sink that keeps them must copy.
    std::lock_guard guard(shared.lock);
    if (shared.sink) {
        shared.sink(record);
    } else {
        writeToStandardError(record);
    }
}

}  // namespace vantrel
