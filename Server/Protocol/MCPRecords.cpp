#include "Protocol/MCPRecords.hpp"

namespace vantrel::mcp {

namespace {

std::optional<JSONValue> optionalMember(const JSON& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return std::nullopt;
    return JSONValue(*it);
}

std::string requiredText(const JSON& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        throw JSONDecodeError(std::string("$.") + key, "missing member");
    if (!it->is_string())
        throw JSONDecodeError(std::string("$.") + key, "expected a string");
    return it->get<std::string>();
}

std::string envelope(const JSONValue& id, const char* member, const JSON& payload) {
    std::string line = R"({"jsonrpc":"2.0","id":)";
    line += id.compactText();
    line += ",\"";
    line += member;
    line += "\":";
    line += compactJSON(payload);
    line += '}';
    return line;
}

}  // namespace

JSONRPCRequest readRequest(std::string_view line) {
    const JSON document = parseJSON(line);
    if (!document.is_object())
        throw JSONDecodeError("$", "expected a JSON-RPC request object");
    JSONRPCRequest request;
    request.jsonrpc = requiredText(document, "jsonrpc");
    request.method = requiredText(document, "method");
    request.id = optionalMember(document, "id");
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
