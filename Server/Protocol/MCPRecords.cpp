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
std::optional<JSONValue> idValue(const JSON& id) {
    if (id.is_null())
        return std::nullopt;
    if (id.is_string() || id.is_number_integer())
        return id.is_number_unsigned() &&
                       id.get<std::uint64_t>() >
                           static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())
                   ? JSONValue::unsignedInteger(id.get<std::uint64_t>())
                   : JSONValue(id);
    if (id.is_number_float()) {
        // An integral number written with a fraction or exponent ("7.0", "1e3") is still that integer.
        JSONValue value(id);
        if (value.kind() == JSONValue::Kind::integer)
            return value;
        throw InvalidRequestError(JSONValue(), "the id must be a string or an integer of at most 64 bits");
    }
    throw InvalidRequestError(JSONValue(), "the id must be a string or an integer");
}

std::optional<JSONValue> requestID(const JSON& object) {
    const auto it = object.find("id");
    return it == object.end() ? std::nullopt : idValue(*it);
}

// Takes the value of the top-level "id" of an object and passes over everything else, at any depth.
class TopLevelID final : public nlohmann::json_sax<JSON> {
public:
    // The id when the text was a whole object with a scalar id.
    std::optional<JSON> id() const { return isObject_ ? id_ : std::nullopt; }

    bool null() override { return scalar(JSON(nullptr)); }
    bool boolean(bool value) override { return scalar(JSON(value)); }
    bool number_integer(number_integer_t value) override { return scalar(JSON(value)); }
    bool number_unsigned(number_unsigned_t value) override { return scalar(JSON(value)); }
    bool number_float(number_float_t value, const string_t&) override { return scalar(JSON(value)); }
    bool string(string_t& value) override { return scalar(JSON(value)); }
    bool binary(binary_t&) override { return scalar(JSON()); }
    bool start_object(std::size_t) override {
        if (depth_ == 0)
            isObject_ = true;
        return open();
    }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override { return open(); }
    bool end_array() override { return close(); }
    bool key(string_t& name) override {
        atID_ = depth_ == 1 && name == "id";
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
        return false;
    }

private:
    bool scalar(JSON value) {
        if (atID_)
            id_ = std::move(value);
        atID_ = false;
        return true;
    }
    bool open() {
        if (atID_)
            id_.reset();  // an object or array id is none a client can match
        atID_ = false;
        ++depth_;
        return true;
    }
    bool close() {
        --depth_;
        return true;
    }

    std::size_t depth_ = 0;
    bool atID_ = false;
    bool isObject_ = false;
    std::optional<JSON> id_;
};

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

std::optional<JSONValue> readableRequestID(std::string_view line) {
    TopLevelID handler;
    try {
        // The SAX reader keeps its nesting on the heap, not the stack, whatever the depth.
        if (!JSON::sax_parse(line.begin(), line.end(), &handler) || !handler.id())
            return std::nullopt;
        return idValue(*handler.id());
    } catch (const std::exception&) {
        return std::nullopt;
    }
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
