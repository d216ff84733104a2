// Core/Foundation/Log.hpp
//
// The logging facade: a subsystem and a category per logger, levels, and one process-wide sink. The
// default sink writes "[subsystem/category] message" lines to standard error; the server installs a
// sink with its own prefix. Never pass a secret (keys, tokens, passwords) to a logger.
//
// Thread-safety: loggers may be used from any thread; the sink is called under a lock.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace vantrel {

enum class LogLevel { debug, info, notice, error, fault };

struct LogRecord {
    LogLevel level;
    std::string_view subsystem;
    std::string_view category;
    std::string_view message;
};

using LogSink = std::function<void(const LogRecord&)>;

// Replaces the process-wide sink; an empty function restores the default.
void setLogSink(LogSink sink);
// Records below this level are dropped before reaching the sink (default: info).
void setMinimumLogLevel(LogLevel level);

class Logger {
public:
    Logger(std::string subsystem, std::string category);
    void debug(std::string_view message) const { write(LogLevel::debug, message); }
    void info(std::string_view message) const { write(LogLevel::info, message); }
    void notice(std::string_view message) const { write(LogLevel::notice, message); }
    void error(std::string_view message) const { write(LogLevel::error, message); }
    void fault(std::string_view message) const { write(LogLevel::fault, message); }
    void write(LogLevel level, std::string_view message) const;

private:
    std::string subsystem_;
    std::string category_;
};

// The system's own subsystem, "com.quenlow.pondrel".
inline constexpr std::string_view kLogSubsystem = "com.quenlow.pondrel";

}  // namespace vantrel
