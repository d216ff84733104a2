/*
 * Builds one prefixed line per message and pushes it to standard error with raw write calls, both
 * for direct callers and for Core log records.
 */
#include "ServerLog.hpp"

#include <unistd.h>
#include <cerrno>
#include <string>

#include "Foundation/Log.hpp"

namespace vantrel::mcp {

void log(std::string_view message) {
    std::string line;
    line.reserve(kLogPrefix.size() + message.size() + 1);
    line.append(kLogPrefix).append(message).push_back('\n');
    const char* data = line.data();
    std::size_t left = line.size();
    // A write may take only part of the line, so the loop resumes after the bytes already
    // accepted.
    while (left > 0) {
        const ssize_t written = ::write(STDERR_FILENO, data, left);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return;
        data += written;
        left -= static_cast<std::size_t>(written);
    }
}

void installServerLogSink() {
    setLogSink([](const LogRecord& record) {
        std::string message(record.category);
        message.append(": ").append(record.message);
        log(message);
    });
}

}  // namespace vantrel::mcp
