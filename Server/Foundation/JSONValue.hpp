// Server/Foundation/JSONValue.hpp
//
// The server's free-form JSON datum: request ids, request parameters, tool arguments, input schemas
// and job arguments. It holds a JSON document in one normal form, so that every number has exactly one
// reading: a number that is integral and fits a signed 64-bit integer is an integer (7.0 included),
// every other number is a double (2^63 included). Values are immutable once built.
//
// Reading fails with JSONDecodeError (malformed text, invalid UTF-8); writing a non-finite double fails
// with JSONEncodeError.
//
// Thread-safety: immutable values.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "Core/Foundation/JSON.hpp"

namespace vantrel::mcp {

class JSONValue {
public:
    enum class Kind { boolean, integer, real, string, array, object, null };

    JSONValue() = default;  // null
    // Brings any nlohmann document into the normal form.
    explicit JSONValue(const JSON& document);

    // One complete JSON text.
    static JSONValue parse(std::string_view text);
    static JSONValue emptyObject() { return JSONValue(JSON::object()); }
    // An integer above the signed range, kept exact rather than brought to a double. Only request ids
    // take this form, so that a reply echoes the id the client sent.
    static JSONValue unsignedInteger(std::uint64_t value);

    Kind kind() const noexcept;
    bool isNull() const noexcept { return json_.is_null(); }
    bool isObject() const noexcept { return json_.is_object(); }
    bool isArray() const noexcept { return json_.is_array(); }
    bool isString() const noexcept { return json_.is_string(); }
    bool isNumber() const noexcept { return json_.is_number(); }

    // The member of an object, or nullptr when this is no object or has no such member.
    const JSON* member(std::string_view key) const;

    // The document in normal form: integers are number_integer, other numbers number_float.
    const JSON& json() const noexcept { return json_; }

    // Compact JSON text; throws JSONEncodeError for a non-finite double.
    std::string compactText() const;

private:
    JSON json_;
};

// The normal form of a document (see JSONValue).
JSON normalizedJSON(const JSON& document);

// Shortest decimal text that reads back as the same double, as JSON numbers are written.
std::string shortestDecimal(double value);

}  // namespace vantrel::mcp
