// Server/Foundation/ServerLog.hpp
//
// The server's one diagnostic writer. Every line goes to standard error as "[vantrel-mcp] ", the
// message and a line feed, in one write, because standard output carries the protocol alone. The
// Core loggers are routed here too once installServerLogSink() ran. Never pass a secret.
//
// Messages often quote what a client sent (a method name, a job id), so every line feed, other control
// character, line separator and invalid UTF-8 byte is written as an escape: one call is one line, and
// no client can forge a line of its own or steer the reader's terminal.
//
// Thread-safety: callable from any thread; each call is a single write of one whole line.
#pragma once

#include <string>
#include <string_view>

namespace vantrel::mcp {

inline constexpr std::string_view kLogPrefix = "[vantrel-mcp] ";

// The text with control characters, U+2028, U+2029 and invalid UTF-8 bytes written as \n, \r, \t,
// \u00XX or \xXX.
std::string escapedForLog(std::string_view text);

// Writes one diagnostic line; a failed write is ignored.
void log(std::string_view message);

// Sends every Core log record to log(), so nothing of Core reaches standard output.
void installServerLogSink();

}  // namespace vantrel::mcp
