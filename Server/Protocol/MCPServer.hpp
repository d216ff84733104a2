// Server/Protocol/MCPServer.hpp
//
// The protocol engine: reads JSON-RPC requests from a file descriptor, one per line, and answers each
// with one line on another.
//
// Tool calls run one at a time, in arrival order, on a thread of their own; the reading goes on ahead
// of them, and everything else is answered by the reader at once: ping, initialize, tools/list,
// shutdown, an unknown method, and every refusal. So a client's keep-alive is answered while a call
// runs for minutes, and replies may come in another order than their requests (the client matches
// them by id). A "notifications/cancelled" reaches a call that waits its turn or runs: one that has not
// started is dropped; a running one is asked to stop (its client and its waits end with
// OperationCancelled); neither is answered, as the protocol asks. At the end of input the calls that
// have not started are dropped, the running one is asked to stop, and run returns once it is done.
// What is read ahead waits within the queue bounds (kMaxQueuedBytes of lines holding at most
// kMaxQueuedValues values): past them, reading waits for room, as a blocking read would.
//
// What one line may cost is bounded: a line longer than the line bound, or holding more values than
// the value bound (objects, arrays and the items and members in them, as RequestLineScanner counts
// them), is never held whole or read: it is answered with -32700 and the id of its top level, read as
// the line streams past, and skipped to its line feed. A line that does not parse is answered with
// -32700 and that id too, when it can be read, whatever else the line holds. A request without an id
// gets no reply. Replies that cannot be encoded are answered with -32603 for their id, and so is a
// reply longer than the reply cap, which the client's reader could not take: the client never waits
// forever and never loses the session. Messages quote at most the start of what a client sent.
// Diagnostics go to log(), never to the output.
//
// initialize answers the client's protocol version when it is one of kSupportedProtocolVersions, else
// the newest of them; the client then decides whether it can go on.
//
// run returns at the end of input or on a read error. Thread-safety: one thread calls run; it starts
// and joins the thread that runs the calls. Replies are written one whole line at a time.
#pragma once

#include <array>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <initializer_list>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

#include "Server/Foundation/JSONValue.hpp"
#include "Server/Protocol/MCPRecords.hpp"
#include "Server/Protocol/RequestLineScanner.hpp"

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
    // A little above the 10 MiB the official clients read at once.
    static constexpr std::size_t kMaxLineBytes = std::size_t{16} * 1024 * 1024;
    // Far more than any tool takes (a chart takes 5,000 points); reading costs about 100 bytes each.
    static constexpr std::size_t kMaxRequestValues = std::size_t{1} << 18;
    // The official clients read at most 10 MiB at once; a reply stays well below that.
    static constexpr std::size_t kMaxReplyBytes = std::size_t{8} * 1024 * 1024;
    static constexpr std::size_t kMaxQueuedBytes = kMaxLineBytes;
    static constexpr std::size_t kMaxQueuedValues = kMaxRequestValues;

    struct Limits {
        std::size_t lineBytes = kMaxLineBytes;
        std::size_t requestValues = kMaxRequestValues;
        std::size_t replyBytes = kMaxReplyBytes;
    };

    explicit MCPServer(ToolRegistry& tools, int inputFD = 0, int outputFD = 1);
    MCPServer(ToolRegistry& tools, int inputFD, int outputFD, Limits limits);

    void run();

    static std::string encodeIDAsJSON(const JSONValue& id);
    // The version initialize answers for these params.
    static std::string_view negotiatedVersion(const std::optional<JSONValue>& params);
    // The hand-built initialize reply, without its line feed.
    static std::string initializeReply(const JSONValue& id, const std::optional<JSONValue>& params);

private:
    // A tool call waiting its turn.
    struct Queued {
        JSONRPCRequest request;
        std::size_t bytes = 0;   // of the line it was read from
        std::size_t values = 0;  // in that line
    };

    // The reading side.
    void read();
    // Why a line of this many bytes and values is refused unread; absent within the bounds.
    std::optional<std::string> overBound(std::size_t bytes, std::size_t values) const;
    // One complete line without its line feed, within the bounds: answered, queued, or, for a
    // cancellation, acted on at once.
    void accept(std::string_view line, const RequestLineScanner& scanner);
    void answerAtOnce(const JSONRPCRequest& request);
    void enqueue(Queued call);
    void cancel(const std::optional<JSONValue>& params);
    void endInput();

    // The calling side.
    void runQueued();
    void runCall(const JSONRPCRequest& request, std::stop_token stop);
    std::string toolsCallReply(const JSONValue& id, const std::optional<JSONValue>& params,
                               std::stop_token stop);

    void writeToolsList(const JSONValue& id);
    // The reply line of a result, or of the error that stands for it when it cannot be sent.
    std::string resultLine(const JSONValue& id, const JSON& result) const;
    static std::string errorLine(const JSONValue& id, int code, std::string message);
    // Writes the parts one after another and a line feed, as one line, without joining them first.
    void writeLine(std::initializer_list<std::string_view> parts);

    ToolRegistry& tools_;
    int inputFD_;
    int outputFD_;
    Limits limits_;
    // The encoded tools/list result, made at the first tools/list: the list never changes in a process.
    // The reader's alone.
    std::optional<std::string> toolsListResult_;
    std::mutex writeLock_;  // one line at a time on the output

    // Shared by the two sides.
    std::mutex lock_;
    std::condition_variable queued_;
    std::condition_variable room_;
    std::deque<Queued> queue_;
    std::size_t queuedBytes_ = 0;
    std::size_t queuedValues_ = 0;
    bool inputEnded_ = false;
    std::optional<JSONValue> runningID_;  // the call being run
    std::stop_source runningStop_;
    bool runningCancelled_ = false;
};

}  // namespace vantrel::mcp
