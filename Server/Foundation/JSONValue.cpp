/*
 * Brings numbers to one form and gives read access to the result. parse() and the public
 * constructor go through normalizedJSON(), which rebuilds arrays and objects recursively and hands
 * each number to normalizedNumber(). unsignedInteger() goes around that by writing json_ directly.
 */
#include "Server/Foundation/JSONValue.hpp"

#include <charconv>
#include <cmath>
#include <limits>

namespace vantrel::mcp {

namespace {

// Doubles at or above 2^63 do not fit; -2^63 does.
constexpr double kTwoTo63 = 9223372036854775808.0;

// Examples: 7.0 becomes the integer 7, 7.5 stays a double, an unsigned 5 becomes a signed 5, and
// the unsigned 18446744073709551615 becomes the double 2^64.
JSON normalizedNumber(const JSON& number) {
    if (number.is_number_integer() && !number.is_number_unsigned())
        return number;
    if (number.is_number_unsigned()) {
        const auto value = number.get<std::uint64_t>();
        if (value <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
            return JSON(static_cast<std::int64_t>(value));
        }
        return JSON(static_cast<double>(value));
    }
    const double value = number.get<double>();
    // The range test has to precede the cast, because converting a double outside the signed range
    // is undefined behaviour. 1e300 is integral but fails the test and stays a double; NaN and the
    // infinities stop at isfinite().
    if (std::isfinite(value) && std::trunc(value) == value && value >= -kTwoTo63 && value < kTwoTo63) {
        return JSON(static_cast<std::int64_t>(value));
    }
    return JSON(value);
}

}  // namespace

JSON normalizedJSON(const JSON& document) {
    switch (document.type()) {
        case JSON::value_t::number_integer:
        case JSON::value_t::number_unsigned:
        case JSON::value_t::number_float:
            return normalizedNumber(document);
        case JSON::value_t::array: {
            JSON out = JSON::array();
            for (const auto& element : document)
                out.push_back(normalizedJSON(element));
            return out;
        }
        case JSON::value_t::object: {
            JSON out = JSON::object();
            for (auto it = document.begin(); it != document.end(); ++it)
                out[it.key()] = normalizedJSON(*it);
            return out;
        }
        default:
            return document;
    }
}

JSONValue::JSONValue(const JSON& document) : json_(normalizedJSON(document)) {}

JSONValue JSONValue::unsignedInteger(std::uint64_t value) {
    JSONValue out;
    // Assigned past the normalizing constructor, which would make a double of 2^63 or more.
    // Building a new JSONValue from this one's json() can therefore round the id.
    out.json_ = JSON(value);
    return out;
}

JSONValue JSONValue::parse(std::string_view text) {
    return JSONValue(parseJSON(text));
}

JSONValue::Kind JSONValue::kind() const noexcept {
    switch (json_.type()) {
        case JSON::value_t::boolean:
            return Kind::boolean;
        case JSON::value_t::number_integer:
        case JSON::value_t::number_unsigned:
            return Kind::integer;
        case JSON::value_t::number_float:
            return Kind::real;
        case JSON::value_t::string:
            return Kind::string;
        case JSON::value_t::array:
            return Kind::array;
        case JSON::value_t::object:
            return Kind::object;
        default:
            return Kind::null;
    }
}

const JSON* JSONValue::member(std::string_view key) const {
    if (!json_.is_object())
        return nullptr;
    const auto it = json_.find(key);
    // The pointer leads into json_, so it is valid only while this JSONValue lives.
    return it == json_.end() ? nullptr : &*it;
}

std::string JSONValue::compactText() const {
    return compactJSON(json_);
}

std::string shortestDecimal(double value) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    // to_chars() writes no terminating zero, so the length comes from result.ptr.
    return std::string(buffer, result.ptr);
}

}  // namespace vantrel::mcp
