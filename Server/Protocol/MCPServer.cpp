/*
 * Serves requests with two threads: the one in run reads the input, and a second runs tool calls
 * one at a time. Bytes become lines in read and requests in accept. Notifications and quick
 * methods are dealt with there and then, while calls that name a tool pass through a bounded queue
 * to runQueued, so a ping or a cancellation need not wait for a running tool. lock_ guards the
 * queue, its totals and the state of the running call; writeLock_ keeps the reply lines of both
 * threads apart.
 */
#include "Server/Protocol/MCPServer.hpp"

#include <sys/uio.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <thread>

#include "Core/Foundation/JSON.hpp"
#include "Core/Foundation/Text.hpp"
#include "Server/Foundation/ServerLog.hpp"
#include "Server/Registry/ToolRegistry.hpp"

namespace vantrel::mcp {

namespace {

// What a message or log line quotes of a method name the client sent.
constexpr std::size_t kQuotedCharacters = 120;

// The tool a "tools/call" names, or nullptr when its params name none.
const JSON* calledTool(const std::optional<JSONValue>& params) {
    const JSON* name = params ? params->member("name") : nullptr;
    return name != nullptr && name->is_string() ? name : nullptr;
}

}  // namespace

MCPServer::MCPServer(ToolRegistry& tools, int inputFD, int outputFD)
    : MCPServer(tools, inputFD, outputFD, Limits()) {}

MCPServer::MCPServer(ToolRegistry& tools, int inputFD, int outputFD, Limits limits)
    : tools_(tools), inputFD_(inputFD), outputFD_(outputFD), limits_(limits) {}

void MCPServer::run() {
    std::thread calling([this] { runQueued(); });
    read();
    // Has to come before the join: it sets the flag that lets the calling thread leave its wait,
    // and without it the join could block for good.
    endInput();
    calling.join();
}

void MCPServer::read() {
    std::string buffer;                  // the start of a line that spans reads
    RequestLineScanner scanner;          // follows the line being read
    std::optional<std::string> refusal;  // why the line being read is skipped to its line feed
    char chunk[kReadSize];
    for (;;) {
        const ssize_t count = ::read(inputFD_, chunk, sizeof chunk);
        if (count < 0) {
            if (errno == EINTR)
                continue;
            log("stdin read error: errno=" + std::to_string(errno));
            return;
        }
        // Bytes still in the buffer have had no line feed, so they are not taken as a request.
        if (count == 0) {
            log("stdin EOF — shutting down");
            return;
        }
        std::string_view incoming(chunk, static_cast<std::size_t>(count));
        while (!incoming.empty()) {
            const auto lf = incoming.find('\n');
            // With "ab\ncd" in the chunk, the first pass takes "ab" and drops three characters;
            // the second finds no line feed, so substr takes all of "cd", which waits in the
            // buffer for the next read.
            const auto piece = incoming.substr(0, lf);
            incoming.remove_prefix(lf == std::string_view::npos ? incoming.size() : lf + 1);
            scanner.feed(piece);
            if (!refusal) {
                // Tested before the piece is stored, so the buffer never grows past the bound,
                // however long the line turns out to be.
                refusal = overBound(buffer.size() + piece.size(), scanner.values());
                if (refusal) {
                    // Swapping with a new string gives the memory back, which clear() need not do.
                    std::string().swap(buffer);
                } else if (lf == std::string_view::npos || !buffer.empty()) {
                    // Reached only by a line that spans reads. One that lies whole in the chunk
                    // skips the copy and goes to accept as a view.
                    buffer.append(piece);
                }
            }
            if (lf == std::string_view::npos)
                break;
            // The refusal is answered here and not where it was found, because the scanner is fed
            // the skipped rest too and may still meet the id in it. A line with neither refusal
            // nor content gets no answer.
            if (refusal) {
                log("request line refused unread: " + *refusal);
                writeLine(
                    {errorLine(scanner.id().value_or(JSONValue()), -32700, "Parse error: " + *refusal)});
            } else if (!buffer.empty()) {
                std::string line;
                line.swap(buffer);
                accept(line, scanner);
            } else if (!piece.empty()) {
                accept(piece, scanner);
            }
            // Scanner and refusal belong to one line; kept, they would charge the next line with
            // this one's values or skip it.
            scanner = RequestLineScanner();
            refusal.reset();
        }
    }
}

// Both limits are inclusive: with lineBytes at 100, a line of 100 bytes passes and one of 101 is
// refused. The line feed is not counted.
std::optional<std::string> MCPServer::overBound(std::size_t bytes, std::size_t values) const {
    if (bytes > limits_.lineBytes)
        return "the line is longer than the " + std::to_string(limits_.lineBytes) +
               " bytes a request may take";
    if (values > limits_.requestValues)
        return "the request holds more than the " + std::to_string(limits_.requestValues) +
               " values (objects, arrays, items and members) one may";
    return std::nullopt;
}

void MCPServer::accept(std::string_view line, const RequestLineScanner& scanner) {
    JSONRPCRequest request;
    // InvalidRequestError is itself a std::exception, so its handler has to stand first, or such
    // requests would be answered as parse errors.
    try {
        request = readRequest(line);
    } catch (const InvalidRequestError& error) {
        writeLine({errorLine(error.id(), -32600, std::string("Invalid Request: ") + error.what())});
        return;
    } catch (const std::exception& error) {
        // Text that did not parse yields no record to take an id from, so the scanner's finding is
        // used, or null.
        writeLine({errorLine(scanner.id().value_or(JSONValue()), -32700,
                             std::string("Parse error: ") + error.what())});
        return;
    }
    // No reply leaves this branch, whatever the method; a "tools/call" without an id is logged and
    // not run.
    if (!request.id) {
        log("notification: " + text::abbreviated(request.method, kQuotedCharacters));
        if (request.method == "notifications/cancelled")
            cancel(request.params);
        return;
    }
    // This test is what allows toolsCallReply to use the params and the tool name unchecked. A
    // call that names no tool falls through to answerAtOnce and is refused there.
    if (request.method == "tools/call" && calledTool(request.params) != nullptr) {
        enqueue(Queued{std::move(request), line.size(), scanner.values()});
        return;
    }
    answerAtOnce(request);
}

void MCPServer::answerAtOnce(const JSONRPCRequest& request) {
    const JSONValue& id = *request.id;
    const std::string& method = request.method;
    if (method == "initialize") {
        writeLine({initializeReply(id, request.params)});
    } else if (method == "tools/list") {
        writeToolsList(id);
    } else if (method == "tools/call") {
        writeLine({errorLine(id, -32602, "tools/call requires { name, arguments }")});
    } else if (method == "ping") {
        writeLine({resultLine(id, JSON::object())});
    } else if (method == "shutdown") {
        // The answer is a null result and nothing more: reading goes on until the input ends.
        writeLine({resultLine(id, JSON())});
    } else {
        writeLine(
            {errorLine(id, -32601, "Method not found: " + text::abbreviated(method, kQuotedCharacters))});
    }
}

void MCPServer::enqueue(Queued call) {
    {
        std::unique_lock guard(lock_);
        // An empty queue admits a call of any size, or one that exceeds a total by itself would
        // wait forever. While this waits, the reading thread takes in no further lines.
        room_.wait(guard, [&] {
            return queue_.empty() || (queuedBytes_ + call.bytes <= kMaxQueuedBytes &&
                                      queuedValues_ + call.values <= kMaxQueuedValues);
        });
        queuedBytes_ += call.bytes;
        queuedValues_ += call.values;
        queue_.push_back(std::move(call));
    }
    queued_.notify_one();
}

void MCPServer::cancel(const std::optional<JSONValue>& params) {
    const JSON* named = params ? params->member("requestId") : nullptr;
    if (named == nullptr || !(named->is_string() || named->is_number_integer()))
        return;
    const std::string label = text::abbreviated(compactJSON(*named), kQuotedCharacters);
    // One hold of the lock covers both the queue and the running id. runQueued moves a call from
    // one to the other under the same lock, so the call cannot slip between the two searches.
    std::lock_guard guard(lock_);
    const auto waiting = std::find_if(queue_.begin(), queue_.end(), [&](const Queued& queued) {
        return queued.request.id->json() == *named;
    });
    if (waiting != queue_.end()) {
        // The totals are lowered first, since erase invalidates the iterator they are read
        // through.
        queuedBytes_ -= waiting->bytes;
        queuedValues_ -= waiting->values;
        queue_.erase(waiting);
        room_.notify_one();
        log("request " + label + " cancelled before it started: it will not run");
    } else if (runningID_ && runningID_->json() == *named) {
        // Two separate effects: the stop asks the tool to end early, and the mark holds back the
        // reply even if the tool finishes normally.
        runningCancelled_ = true;
        runningStop_.request_stop();
        log("request " + label + " cancelled while running: asked it to stop");
    } else {
        log("request " + label + " cancelled, but it is neither waiting nor running");
    }
}

void MCPServer::endInput() {
    {
        std::lock_guard guard(lock_);
        inputEnded_ = true;
        // The client has gone: nothing it asked for may start now, and what runs stops where it can.
        if (!queue_.empty())
            log(std::to_string(queue_.size()) +
                " tool call(s) not started at the end of input: they will not run");
        // Emptied under the same lock that sets inputEnded_, so the calling thread next finds an
        // empty queue and returns.
        queue_.clear();
        queuedBytes_ = 0;
        queuedValues_ = 0;
        // With no call running this reaches the source of a finished call, or an unused one, and
        // changes nothing for later calls, as none will start.
        runningStop_.request_stop();
    }
    queued_.notify_one();
    room_.notify_one();
}

void MCPServer::runQueued() {
    for (;;) {
        JSONRPCRequest next;
        std::stop_token stop;
        {
            std::unique_lock guard(lock_);
            queued_.wait(guard, [this] { return !queue_.empty() || inputEnded_; });
            // The wait ends with an empty queue only once the input has ended, so this is the
            // thread's way out.
            if (queue_.empty())
                return;
            next = std::move(queue_.front().request);
            queuedBytes_ -= queue_.front().bytes;
            queuedValues_ -= queue_.front().values;
            queue_.pop_front();
            room_.notify_one();
            runningID_ = next.id;
            // Every call needs a new source: a stop_source once asked to stop stays so, and a
            // reused one would hand the next call a token that is already stopped.
            runningStop_ = std::stop_source();
            runningCancelled_ = false;
            stop = runningStop_.get_token();
        }
        // Runs without lock_, so that the reading thread can queue, cancel and end the input in
        // the meantime; a cancellation would otherwise wait for the very call it should stop.
        runCall(next, stop);
        std::lock_guard guard(lock_);
        // From here on a cancellation naming this id finds nothing running.
        runningID_.reset();
    }
}

void MCPServer::runCall(const JSONRPCRequest& request, std::stop_token stop) {
    const JSONValue& id = *request.id;
    std::string reply;
    try {
        reply = toolsCallReply(id, request.params, std::move(stop));
    } catch (const std::exception& error) {
        // Turned into a reply here, because an exception that left the thread's function would end
        // the process.
        reply = errorLine(id, -32603, std::string("Internal error: ") + error.what());
    }
    {
        // A call the client cancelled is not answered.
        std::lock_guard guard(lock_);
        // A cancellation that arrives after this check is too late, and the reply still goes out.
        if (runningCancelled_)
            return;
    }
    // lock_ is already released, so a client slow to take its output does not hold up the queue
    // through this write.
    writeLine({reply});
}

std::string MCPServer::toolsCallReply(const JSONValue& id, const std::optional<JSONValue>& params,
                                      std::stop_token stop) {
    const JSON* given = params->member("arguments");
    // Arguments the client left out reach the tool as an empty object.
    const JSONValue arguments = given ? JSONValue(*given) : JSONValue::emptyObject();
    const ToolOutcome outcome =
        tools_.invoke(calledTool(params)->get<std::string>(), arguments, std::move(stop));
    ToolCallResult result;
    result.content.push_back({"text", outcome.text});
    // A tool's failure goes back as a result marked isError, with the tool's text, and not as a
    // JSON-RPC error; the member is left out on success.
    if (outcome.isError())
        result.isError = true;
    return resultLine(id, toJSON(result));
}

void MCPServer::writeToolsList(const JSONValue& id) {
    // The encoded list is kept after the first success and reused for later requests. A failure
    // leaves it unset, so the next request tries again.
    if (!toolsListResult_) {
        try {
            toolsListResult_ = compactJSON(toJSON(ToolsListResult{tools_.descriptors()}));
        } catch (const std::exception& error) {
            log(std::string("write failed: ") + error.what());
            writeLine({errorLine(
                id, -32603, std::string("Internal error: the reply could not be encoded: ") + error.what())});
            return;
        }
    }
    // Sent in three parts so that the kept list is not copied into a new line for each request.
    writeLine({encodeResponseHead(id, "result"), *toolsListResult_, "}"});
}

std::string MCPServer::resultLine(const JSONValue& id, const JSON& result) const {
    std::string line;
    try {
        line = encodeResultResponse(id, result);
    } catch (const std::exception& error) {
        log(std::string("write failed: ") + error.what());
        return errorLine(id, -32603,
                         std::string("Internal error: the reply could not be encoded: ") + error.what());
    }
    // An oversized answer is replaced by a short error under the same id, so the client still gets
    // a reply to match.
    if (line.size() > limits_.replyBytes) {
        log("reply of " + std::to_string(line.size()) + " bytes refused");
        return errorLine(id, -32603,
                         "Internal error: the answer is " + std::to_string(line.size()) +
                             " bytes, over the bound of " + std::to_string(limits_.replyBytes) +
                             " bytes a reply may take; ask for less");
    }
    return line;
}

std::string MCPServer::errorLine(const JSONValue& id, int code, std::string message) {
    try {
        return encodeErrorResponse(id, JSONRPCError{code, std::move(message), std::nullopt});
    } catch (const std::exception& error) {
        // Only a message built from undecodable input can fail here; the fixed text always encodes.
        log(std::string("write failed: ") + error.what());
        return encodeErrorResponse(
            id, JSONRPCError{code, "Internal error: the reply could not be encoded", std::nullopt});
    }
}

void MCPServer::writeLine(std::initializer_list<std::string_view> parts) {
    static constexpr std::size_t kMaxParts = 3;
    // One slot more than the parts allowed, for the line feed.
    iovec pieces[kMaxParts + 1];
    int count = 0;
    for (const std::string_view part : parts) {
        if (count == static_cast<int>(kMaxParts))
            throw std::logic_error("a reply line has at most three parts");
        pieces[count++] = {const_cast<char*>(part.data()), part.size()};
    }
    static char lineFeed = '\n';
    pieces[count++] = {&lineFeed, 1};
    iovec* next = pieces;
    // Held until the whole line is out: writev may stop partway, and a line from the other thread
    // could otherwise land in the middle.
    std::lock_guard guard(writeLock_);
    while (count > 0) {
        const ssize_t written = ::writev(outputFD_, next, count);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            log(std::string("write failed: ") + std::strerror(errno));
            return;
        }
        // Steps over what went out: whole pieces, then the written start of the next.
        auto left = static_cast<std::size_t>(written);
        // With pieces of 10, 500, 1 and 1 bytes and 30 written, the first piece is passed, leaving
        // 20; the second then starts 20 bytes further on with 480 to go.
        while (count > 0 && left >= next->iov_len) {
            left -= next->iov_len;
            ++next;
            --count;
        }
        if (count > 0) {
            next->iov_base = static_cast<char*>(next->iov_base) + left;
            next->iov_len -= left;
        }
    }
}

std::string MCPServer::encodeIDAsJSON(const JSONValue& id) {
    switch (id.kind()) {
        case JSONValue::Kind::string:
            return jsonString(id.json().get_ref<const std::string&>(), false);
        case JSONValue::Kind::integer:
            // The two integer forms are read apart, since an id above the signed maximum, such as
            // 18446744073709551615, does not fit std::int64_t.
            return id.json().is_number_unsigned() ? std::to_string(id.json().get<std::uint64_t>())
                                                  : std::to_string(id.json().get<std::int64_t>());
        case JSONValue::Kind::real:
            return shortestDecimal(id.json().get<double>());
        default:
            return "null";
    }
}

std::string_view MCPServer::negotiatedVersion(const std::optional<JSONValue>& params) {
    const JSON* requested = params ? params->member("protocolVersion") : nullptr;
    if (requested != nullptr && requested->is_string()) {
        for (const std::string_view supported : kSupportedProtocolVersions) {
            // Returns the entry of the server's own list, not a view into the request, so the
            // result does not depend on the request's lifetime.
            if (requested->get_ref<const std::string&>() == supported)
                return supported;
        }
    }
    // A version that is missing, not text or not supported is answered with the server's own
    // instead of an error.
    return kProtocolVersion;
}

std::string MCPServer::initializeReply(const JSONValue& id, const std::optional<JSONValue>& params) {
    const std::string_view version = negotiatedVersion(params);
    // Built as text with "result" first, unlike the lines from encodeResultResponse. The version
    // and id are encoded separately, so that quotes or backslashes in a text id cannot break the
    // line.
    return R"({"result":{"protocolVersion":)" + jsonString(version, false) +
           R"(,"capabilities":{"tools":{"listChanged":true}},"serverInfo":{"name":"vantrel-mcp","version":"0.1.0"}},"jsonrpc":"2.0","id":)" +
           encodeIDAsJSON(id) + "}";
}

}  // namespace vantrel::mcp
