#include "Server/Protocol/MCPRecords.hpp"

#include <cstdint>
#include <limits>

#include "Core/Foundation/Text.hpp"

namespace vantrel::mcp {

namespace {

std::optional<JSONValue> optionalMember(const JSON& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return std::nullopt;
    return JSONValue(*it);
}

std::string requiredText(const JSON& object, const char* key, const JSONValue& id) {
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        throw InvalidRequestError(id, std::string("the member \"") + key + "\" is missing");
    if (!it->is_string())
        throw InvalidRequestError(id, std::string("the member \"") + key + "\" is not text");
    return it->get<std::string>();
}

// A string, or an integer that fits 64 bits, kept exact; anything else cannot be matched by a client.
std::optional<JSONValue> requestID(const JSON& object) {
    const auto it = object.find("id");
    if (it == object.end() || it->is_null())
        return std::nullopt;
    if (it->is_string() || it->is_number_integer())
        return it->is_number_unsigned() &&
                       it->get<std::uint64_t>() >
                           static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())
                   ? JSONValue::unsignedInteger(it->get<std::uint64_t>())
                   : JSONValue(*it);
    if (it->is_number_float()) {
        // An integral number written with a fraction or exponent ("7.0", "1e3") is still that integer.
        JSONValue value(*it);
        if (value.kind() == JSONValue::Kind::integer)
            return value;
        throw InvalidRequestError(JSONValue(), "the id must be a string or an integer of at most 64 bits");
    }
    throw InvalidRequestError(JSONValue(), "the id must be a string or an integer");
}

std::string envelope(const JSONValue& id, const char* member, const JSON& payload) {
    std::string line = encodeResponseHead(id, member);
    line += compactJSON(payload);
    line += '}';
    return line;
}

}  // namespace

std::string encodeResponseHead(const JSONValue& id, std::string_view member) {
    std::string head = R"({"jsonrpc":"2.0","id":)";
    head += id.compactText();
    head += ",\"";
    head += member;
    head += "\":";
    return head;
}

JSONRPCRequest readRequest(std::string_view line) {
    // Checked first: the JSON reader's own message would quote the broken bytes.
    if (!text::isValidUTF8(line))
        throw JSONDecodeError("$", "the line is not valid UTF-8");
    const JSON document = parseJSON(line);
    if (document.is_array())
        throw InvalidRequestError(JSONValue(), "batches are not supported; send one request per line");
    if (!document.is_object())
        throw InvalidRequestError(JSONValue(), "expected a JSON-RPC request object");
    JSONRPCRequest request;
    request.id = requestID(document);
    const JSONValue replyID = request.id.value_or(JSONValue());
    request.jsonrpc = requiredText(document, "jsonrpc", replyID);
    request.method = requiredText(document, "method", replyID);
    request.params = optionalMember(document, "params");
    return request;
}

JSON toJSON(const JSONRPCError& error) {
    JSON out = JSON::object();
    out["code"] = error.code;
    out["message"] = error.message;
    if (error.data)
        out["data"] = error.data->json();
    return out;
}

JSON toJSON(const ToolDescriptor& descriptor) {
    return JSON{{"name", descriptor.name},
                {"description", descriptor.description},
                {"inputSchema", descriptor.inputSchema.json()}};
}

JSON toJSON(const ToolsListResult& result) {
    JSON tools = JSON::array();
    for (const auto& descriptor : result.tools)
        tools.push_back(toJSON(descriptor));
    return JSON{{"tools", std::move(tools)}};
}

JSON toJSON(const ToolCallResult& result) {
    JSON content = JSON::array();
    for (const auto& item : result.content)
        content.push_back(JSON{{"type", item.type}, {"text", item.text}});
    JSON out = JSON::object();
    out["content"] = std::move(content);
    if (result.isError)
        out["isError"] = *result.isError;
    return out;
}

std::string encodeResultResponse(const JSONValue& id, const JSON& result) {
    return envelope(id, "result", result);
}

std::string encodeErrorResponse(const JSONValue& id, const JSONRPCError& error) {
    return envelope(id, "error", toJSON(error));
}

}  // namespace vantrel::mcp
