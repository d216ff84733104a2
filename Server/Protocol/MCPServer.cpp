#include "Server/Protocol/MCPServer.hpp"

#include <sys/uio.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "Core/Foundation/JSON.hpp"
#include "Server/Foundation/ServerLog.hpp"
#include "Server/Registry/ToolRegistry.hpp"

namespace vantrel::mcp {

MCPServer::MCPServer(ToolRegistry& tools, int inputFD, int outputFD, std::size_t maxLineBytes)
    : tools_(tools), inputFD_(inputFD), outputFD_(outputFD), maxLineBytes_(maxLineBytes) {}

void MCPServer::run() {
    std::string buffer;
    bool skipping = false;  // inside a line that went over the cap, until its line feed
    char chunk[kReadSize];
    for (;;) {
        const ssize_t count = ::read(inputFD_, chunk, sizeof chunk);
        if (count < 0) {
            if (errno == EINTR)
                continue;
            log("stdin read error: errno=" + std::to_string(errno));
            return;
        }
        if (count == 0) {
            log("stdin EOF — shutting down");
            return;
        }
        std::string_view incoming(chunk, static_cast<std::size_t>(count));
        while (!incoming.empty()) {
            const auto lf = incoming.find('\n');
            if (skipping) {
                if (lf == std::string_view::npos)
                    break;
                skipping = false;
                incoming.remove_prefix(lf + 1);
                continue;
            }
            if (lf == std::string_view::npos) {
                buffer.append(incoming);
                if (buffer.size() > maxLineBytes_) {
                    buffer.clear();
                    buffer.shrink_to_fit();
                    skipping = true;
                    writeError(JSONValue(), -32700,
                               "Parse error: line longer than " + std::to_string(maxLineBytes_) + " bytes");
                }
                break;
            }
            const auto head = incoming.substr(0, lf);
            incoming.remove_prefix(lf + 1);
            if (buffer.size() + head.size() > maxLineBytes_) {
                buffer.clear();
                writeError(JSONValue(), -32700,
                           "Parse error: line longer than " + std::to_string(maxLineBytes_) + " bytes");
                continue;
            }
            if (buffer.empty()) {
                if (!head.empty())
                    handle(head);
            } else {
                buffer.append(head);
                std::string line;
                line.swap(buffer);
                handle(line);
            }
        }
    }
}

void MCPServer::handle(std::string_view line) {
    JSONRPCRequest request;
    try {
        request = readRequest(line);
    } catch (const InvalidRequestError& error) {
        writeError(error.id(), -32600, std::string("Invalid Request: ") + error.what());
        return;
    } catch (const std::exception& error) {
        writeError(JSONValue(), -32700, std::string("Parse error: ") + error.what());
        return;
    }
    if (!request.id) {
        log("notification: " + request.method);
        return;
    }
    const JSONValue& id = *request.id;
    const std::string& method = request.method;
    if (method == "initialize") {
        writeLine({initializeReply(id, request.params)});
    } else if (method == "tools/list") {
        writeToolsList(id);
    } else if (method == "tools/call") {
        try {
            handleToolsCall(id, request.params);
        } catch (const std::exception& error) {
            writeError(id, -32603, std::string("Internal error: ") + error.what());
        }
    } else if (method == "ping") {
        writeResult(id, JSON::object());
    } else if (method == "shutdown") {
        writeResult(id, JSON());
    } else {
        writeError(id, -32601, "Method not found: " + method);
    }
}

void MCPServer::handleToolsCall(const JSONValue& id, const std::optional<JSONValue>& params) {
    const JSON* name = params ? params->member("name") : nullptr;
    if (name == nullptr || !name->is_string()) {
        writeError(id, -32602, "tools/call requires { name, arguments }");
        return;
    }
    const JSON* given = params->member("arguments");
    const JSONValue arguments = given ? JSONValue(*given) : JSONValue::emptyObject();
    const ToolOutcome outcome = tools_.invoke(name->get<std::string>(), arguments);
    ToolCallResult result;
    result.content.push_back({"text", outcome.text});
    if (outcome.isError())
        result.isError = true;
    writeResult(id, toJSON(result));
}

void MCPServer::writeToolsList(const JSONValue& id) {
    if (!toolsListResult_) {
        try {
            toolsListResult_ = compactJSON(toJSON(ToolsListResult{tools_.descriptors()}));
        } catch (const std::exception& error) {
            log(std::string("write failed: ") + error.what());
            writeError(id, -32603,
                       std::string("Internal error: the reply could not be encoded: ") + error.what());
            return;
        }
    }
    writeLine({encodeResponseHead(id, "result"), *toolsListResult_, "}"});
}

void MCPServer::writeResult(const JSONValue& id, const JSON& result) {
    std::string line;
    try {
        line = encodeResultResponse(id, result);
    } catch (const std::exception& error) {
        log(std::string("write failed: ") + error.what());
        writeError(id, -32603,
                   std::string("Internal error: the reply could not be encoded: ") + error.what());
        return;
    }
    writeLine({line});
}

void MCPServer::writeError(const JSONValue& id, int code, std::string message) {
    std::string line;
    try {
        line = encodeErrorResponse(id, JSONRPCError{code, std::move(message), std::nullopt});
    } catch (const std::exception& error) {
        // Only a message built from undecodable input can fail here; the fixed text always encodes.
        log(std::string("write failed: ") + error.what());
        line = encodeErrorResponse(
            id, JSONRPCError{code, "Internal error: the reply could not be encoded", std::nullopt});
    }
    writeLine({line});
}

void MCPServer::writeLine(std::initializer_list<std::string_view> parts) {
    static constexpr std::size_t kMaxParts = 3;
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
            if (requested->get_ref<const std::string&>() == supported)
                return supported;
        }
    }
    return kProtocolVersion;
}

std::string MCPServer::initializeReply(const JSONValue& id, const std::optional<JSONValue>& params) {
    const std::string_view version = negotiatedVersion(params);
    return R"({"result":{"protocolVersion":)" + jsonString(version, false) +
           R"(,"capabilities":{"tools":{"listChanged":true}},"serverInfo":{"name":"vantrel-mcp","version":"0.1.0"}},"jsonrpc":"2.0","id":)" +
           encodeIDAsJSON(id) + "}";
}

}  // namespace vantrel::mcp
