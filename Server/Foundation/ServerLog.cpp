/*
 * Turns a message into one escaped line and writes it straight to the standard error descriptor.
 * Core records reach log() through the sink, so their category and message get the same escaping
 * as the server's own messages.
 */
#include "Server/Foundation/ServerLog.hpp"

#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <string>

#include "Core/Foundation/Log.hpp"
#include "Core/Foundation/Text.hpp"

namespace vantrel::mcp {

namespace {

void appendHex(std::string& out, const char* format, unsigned value) {
    char buffer[12];
    std::snprintf(buffer, sizeof buffer, format, value);
    out += buffer;
}

}  // namespace

std::string escapedForLog(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    // Each pass takes one code point or some invalid bytes off the front; the loop ends only
    // because the reported length is above zero.
    while (!text.empty()) {
        const auto next = text::leadingCodePoint(text);
        if (!next.value) {
            // The cast keeps byte 0xff as ff; a signed char would widen to ffffffff.
            for (const char byte : text.substr(0, next.length))
                appendHex(out, "\\x%02x", static_cast<unsigned char>(byte));
            text.remove_prefix(next.length);
            continue;
        }
        const char32_t scalar = *next.value;
        if (scalar == '\n') {
            out += "\\n";
        } else if (scalar == '\r') {
            out += "\\r";
        } else if (scalar == '\t') {
            out += "\\t";
        } else if (scalar < 0x20 || (scalar >= 0x7f && scalar <= 0x9f) || scalar == 0x2028 ||
                   scalar == 0x2029) {
            appendHex(out, "\\u%04x", static_cast<unsigned>(scalar));
        } else {
            out.append(text.substr(0, next.length));
        }
        text.remove_prefix(next.length);
    }
    return out;
}

void log(std::string_view message) {
    const std::string safe = escapedForLog(message);
    std::string line;
    line.reserve(kLogPrefix.size() + safe.size() + 1);
    // The line feed is added after escaping, or it would itself come out as an escape.
    line.append(kLogPrefix).append(safe).push_back('\n');
    const char* data = line.data();
    std::size_t left = line.size();
    // write() may take only part of the line: 15 of 40 bytes leaves 25 for the next pass. An
    // interrupted call is retried; another error or a zero result gives up, so a dead descriptor
    // cannot keep the caller here.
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
