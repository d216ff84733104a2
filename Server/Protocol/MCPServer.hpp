// Server/Protocol/MCPServer.hpp
//
// The protocol engine: reads JSON-RPC requests from a file descriptor, one per line, and answers each
// with one line on another. Requests are handled strictly one at a time, in arrival order. A request
// without an id gets no reply. Replies that cannot be encoded are answered with -32603 for their id,
// so the client never waits forever; a line longer than the line cap is answered with -32700 and
// skipped up to its line feed. Diagnostics go to log(), never to the output.
//
// initialize answers the client's protocol version when it is one of kSupportedProtocolVersions, else
// the newest of them; the client then decides whether it can go on.
//
// run returns at the end of input or on a read error. Thread-safety: one thread drives an instance.
#pragma once

#include <array>
#include <cstddef>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "Server/Foundation/JSONValue.hpp"
#include "Server/Protocol/MCPRecords.hpp"

namespace vantrel::mcp {

class ToolRegistry;

class MCPServer {
public:
    // Newest first; the first is the answer to a version the server does not know.
    static constexpr std::array<std::string_view, 4> kSupportedProtocolVersions = {
        "2025-11-25", "2025-06-18", "2025-03-26", "2024-11-05"};
    static constexpr std::string_view kProtocolVersion = kSupportedProtocolVersions.front();
    static constexpr std::string_view kServerName = "vantrel-mcp";
    static constexpr std::string_view kServerVersion = "0.1.0";
    static constexpr std::size_t kReadSize = 4096;
    static constexpr std::size_t kMaxLineBytes = std::size_t{64} * 1024 * 1024;

    explicit MCPServer(ToolRegistry& tools, int inputFD = 0, int outputFD = 1,
                       std::size_t maxLineBytes = kMaxLineBytes);

    void run();
    // One complete line without its line feed.
    void handle(std::string_view line);

    static std::string encodeIDAsJSON(const JSONValue& id);
    // The version initialize answers for these params.
    static std::string_view negotiatedVersion(const std::optional<JSONValue>& params);
    // The hand-built initialize reply, without its line feed.
    static std::string initializeReply(const JSONValue& id, const std::optional<JSONValue>& params);

private:
    void handleToolsCall(const JSONValue& id, const std::optional<JSONValue>& params);
    void writeToolsList(const JSONValue& id);
    void writeResult(const JSONValue& id, const JSON& result);
    void writeError(const JSONValue& id, int code, std::string message);
    // Writes the parts one after another and a line feed, as one line, without joining them first.
    void writeLine(std::initializer_list<std::string_view> parts);

    ToolRegistry& tools_;
    int inputFD_;
    int outputFD_;
    std::size_t maxLineBytes_;
    // The encoded tools/list result, made at the first tools/list: the list never changes in a process.
    std::optional<std::string> toolsListResult_;
};

}  // namespace vantrel::mcp
