/*
 * Turns request lines into records and reply records into response lines. Reading checks the
 * bytes, repairs escapes, parses, and only then looks at members; the id is settled before the
 * other members, so that a refusal of those can carry it. Replies go the other way, through the
 * toJSON overloads into an envelope put together as text around the compact payload.
 */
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

std::optional<JSONValue> requestID(const JSON& object) {
    const auto it = object.find("id");
    if (it == object.end() || it->is_null())
        return std::nullopt;
    if (auto id = usableRequestID(*it))
        return id;
    // Refused under a null id, because the value the client sent cannot be echoed as an id.
    throw InvalidRequestError(JSONValue(), it->is_number()
                                               ? "the id must be a string or an integer of at most 64 bits"
                                               : "the id must be a string or an integer");
}

// Reads the four hexadecimal digits of a \u escape at `at`; absent when they are not four such digits.
std::optional<unsigned> escapedUnit(std::string_view text, std::size_t at) {
    // The length test comes first and keeps every later index in range. The character at `at` is
    // not looked at; the caller has to know that it is a backslash.
    if (at + 6 > text.size() || text[at + 1] != 'u')
        return std::nullopt;
    unsigned unit = 0;
    for (std::size_t i = at + 2; i < at + 6; ++i) {
        const char c = text[i];
        const int digit = c >= '0' && c <= '9'   ? c - '0'
                          : c >= 'a' && c <= 'f' ? c - 'a' + 10
                          : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                 : -1;
        if (digit < 0)
            return std::nullopt;
        // For "d83d" the value goes 13, 216, 3459, 55357, which is 0xD83D.
        unit = unit * 16 + static_cast<unsigned>(digit);
    }
    return unit;
}

bool isHighSurrogate(unsigned unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool isLowSurrogate(unsigned unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// The line with every escaped surrogate that is not half of a pair written as U+FFFD (an emoji cut in
// half by a length cap), or absent when it holds none. The escapes keep their length.
std::optional<std::string> withLoneSurrogatesReplaced(std::string_view line) {
    std::optional<std::string> repaired;
    for (std::size_t at = line.find('\\'); at != std::string_view::npos; at = line.find('\\', at)) {
        const auto unit = escapedUnit(line, at);
        if (!unit || !(isHighSurrogate(*unit) || isLowSurrogate(*unit))) {
            // Both characters are stepped over, so in an escaped backslash followed by "ud83d" the
            // second backslash is not taken for the start of an escape. `at` may now lie past the
            // end, where find returns npos and the loop stops.
            at += 2;  // any other escape, an escaped backslash included
            continue;
        }
        if (isHighSurrogate(*unit)) {
            // The low half has to follow directly. escapedUnit refuses a position too near the
            // end, so line[at + 6] is read last and only when it exists.
            if (const auto next = escapedUnit(line, at + 6);
                next && isLowSurrogate(*next) && line[at + 6] == '\\') {
                // A whole pair is two escapes of six characters and stays as it is.
                at += 12;
                continue;
            }
        }
        // The copy is made at the first lone surrogate, so a line without one costs no allocation.
        if (!repaired)
            repaired.emplace(line);
        // Six characters replace six, so `at` keeps pointing to the same place in the copy and in
        // `line`, which is still the text being searched.
        repaired->replace(at, 6, "\\ufffd");
        at += 6;
    }
    return repaired;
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

std::optional<JSONValue> usableRequestID(const JSON& id) {
    if (id.is_string())
        return JSONValue(id);
    // Covers what a signed integer cannot hold: 9223372036854775808 is kept here as unsigned,
    // while 9223372036854775807 goes on to the general case below.
    if (id.is_number_unsigned() &&
        id.get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
        return JSONValue::unsignedInteger(id.get<std::uint64_t>());
    if (!id.is_number())
        return std::nullopt;
    // An integral number written with a fraction or exponent ("7.0", "1e3") is still that integer.
    JSONValue value(id);
    if (value.kind() == JSONValue::Kind::integer)
        return value;
    return std::nullopt;
}

JSONRPCRequest readRequest(std::string_view line) {
    // Checked first: the JSON reader's own message would quote the broken bytes.
    if (!text::isValidUTF8(line))
        throw JSONDecodeError("$", "the line is not valid UTF-8");
    // Kept in a local because the view given to the parser points into it.
    const auto repaired = withLoneSurrogatesReplaced(line);
    const JSON document = parseJSON(repaired ? std::string_view(*repaired) : line);
    if (document.is_array())
        throw InvalidRequestError(JSONValue(), "batches are not supported; send one request per line");
    if (!document.is_object())
        throw InvalidRequestError(JSONValue(), "expected a JSON-RPC request object");
    JSONRPCRequest request;
    request.id = requestID(document);
    // Without an id the refusals below go out under null.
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
    // Absent data leaves the member out instead of writing null; isError of a tool result is
    // treated the same way.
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
