// Server/Protocol/MCPRecords.hpp
//
// The JSON-RPC 2.0 records of the Model Context Protocol as the server reads and writes them, one
// message per line. A request is read whole or not at all. A line that is not JSON (invalid UTF-8
// included) throws JSONDecodeError, whose text the loop shows after "Parse error: ". JSON that is no
// usable request throws InvalidRequestError: a batch array or other non-object, an id that is neither a
// string nor an integer of at most 64 bits, or a missing or non-text "jsonrpc" or "method". It carries
// the id when the id itself was usable, so the client can match the refusal. Integer ids stay exact
// over the whole signed and unsigned 64-bit range.
// Writing throws JSONEncodeError when a value cannot be encoded (a non-finite double, text that is not
// UTF-8).
//
// Thread-safety: values and free functions only.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "Server/Foundation/JSONValue.hpp"
#include "Server/ToolContract/Tool.hpp"

namespace vantrel::mcp {

struct JSONRPCRequest {
    std::string jsonrpc;
    std::optional<JSONValue> id;  // absent also when the member is JSON null
    std::string method;
    std::optional<JSONValue> params;  // absent also when the member is JSON null
};

class InvalidRequestError : public std::runtime_error {
public:
    InvalidRequestError(JSONValue id, const std::string& problem)
        : std::runtime_error(problem), id_(std::move(id)) {}
    // The request's id, or null when it was missing or unusable.
    const JSONValue& id() const noexcept { return id_; }

private:
    JSONValue id_;
};

// Reads one input line (without its line feed). An escaped surrogate that is not half of a pair (an
// emoji cut in half by a length cap, "\ud83d") is read as U+FFFD.
JSONRPCRequest readRequest(std::string_view line);
// `id` as a request id a client can match: a string, or an integer of at most 64 bits kept exact;
// absent for any other value.
std::optional<JSONValue> usableRequestID(const JSON& id);

struct JSONRPCError {
    int code = 0;
    std::string message;
    std::optional<JSONValue> data;
};

struct ToolsListResult {
    std::vector<ToolDescriptor> tools;
};

struct ToolCallResult {
    struct Content {
        std::string type = "text";
        std::string text;
    };
    std::vector<Content> content;
    std::optional<bool> isError;
};

JSON toJSON(const JSONRPCError& error);
JSON toJSON(const ToolDescriptor& descriptor);
JSON toJSON(const ToolsListResult& result);
JSON toJSON(const ToolCallResult& result);

// One response line without its line feed, members in the order "jsonrpc", "id", then "result" or
// "error". A null id is written as null.
std::string encodeResultResponse(const JSONValue& id, const JSON& result);
std::string encodeErrorResponse(const JSONValue& id, const JSONRPCError& error);
// The start of a response line up to its "result" or "error" member's value: the line is this, the
// value's compact JSON and a closing brace.
std::string encodeResponseHead(const JSONValue& id, std::string_view member);

}  // namespace vantrel::mcp
