// Server/ServerLog.hpp
//
// The server's one diagnostic writer. Every line goes to standard error as "[vantrel-mcp] ", the
// message and a line feed, in one write, because standard output carries the protocol alone. The
// Core loggers are routed here too once installServerLogSink() ran. Never pass a secret.
//
// Thread-safety: callable from any thread; each call is a single write of one whole line.
#pragma once

#include <string_view>

namespace vantrel::mcp {

inline constexpr std::string_view kLogPrefix = "[vantrel-mcp] ";

// Writes one diagnostic line; a failed write is ignored.
void log(std::string_view message);

// Sends every Core log record to log(), so nothing of Core reaches standard output.
void installServerLogSink();

}  // namespace vantrel::mcp
