// Core/Foundation/JSON.hpp
//
// JSON on nlohmann::json: a strict reader whose errors name the path of the failing member, helpers
// that write optional members only when present, and the two writers the stored files and tool
// answers are specified in.
//
// Reading: `JSONReader` wraps one value (which must outlive it) and its path ("$",
// "$.data[0].attributes.locale"). A required member that is missing, null or of the wrong type throws
// JSONDecodeError; an optional member that is missing or null reads as absent; a present member of the wrong
// type throws. Unknown keys are ignored. Records plug in with a free function `void from_json(const
// JSONReader&, T&)` found by ADL.
//
// Writing: prettyJSON is the layout of the platform's encoder with sorted keys (two-space indent,
// `"key" : value`, "/" written as "\/", integers plain, doubles in shortest round-trip form with no
// ".0" on whole numbers); compactJSON is the same without white space. Non-finite doubles throw
// JSONEncodeError.
//
// Thread-safety: values only; no shared state.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

namespace vantrel {

using JSON = nlohmann::json;

class JSONDecodeError : public std::runtime_error {
public:
    JSONDecodeError(std::string path, std::string problem);
    const std::string& path() const noexcept { return path_; }
    const std::string& problem() const noexcept { return problem_; }

private:
    std::string path_;
    std::string problem_;
};

class JSONEncodeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Parses text as JSON; throws JSONDecodeError (path "$") on malformed text, invalid UTF-8 or nesting
// deeper than 512 levels.
JSON parseJSON(std::string_view text);

// The whole object or array the text starts with, and the bytes it takes; text may follow it. Absent
// when the text starts otherwise, ends before the value closes, or the value does not parse.
struct LeadingJSON {
    JSON value;
    std::size_t length = 0;
};
std::optional<LeadingJSON> parseLeadingJSON(std::string_view text);

class JSONReader {
public:
    explicit JSONReader(const JSON& value, std::string path = "$");

    const JSON& value() const noexcept { return *value_; }
    const std::string& path() const noexcept { return path_; }
    bool isNull() const noexcept { return value_->is_null(); }
    bool isObject() const noexcept { return value_->is_object(); }
    bool isArray() const noexcept { return value_->is_array(); }
    bool contains(std::string_view key) const;  // present and not null

    // Members of an object. `required` throws when the member is missing or null (or this is not an
    // object); `optional` gives absent for missing or null.
    JSONReader required(std::string_view key) const;
    std::optional<JSONReader> optional(std::string_view key) const;
    // Elements of an array; throws when this is not an array.
    std::vector<JSONReader> elements() const;

    // Scalars; each throws JSONDecodeError naming the path and the expected type.
    std::string string() const;
    bool boolean() const;
    std::int64_t integer() const;  // a whole number that fits; 7.0 counts, 7.5 does not
    double number() const;         // any finite number

    // Decodes this value as T: std::string, bool, integral types, double, std::vector<U>,
    // std::optional<U> (null gives absent) and any type with from_json(const JSONReader&, T&).
    template <class T>
    T as() const;

    // Convenience: required member as T; optional member as T (absent when missing or null).
    template <class T>
    T get(std::string_view key) const {
        return required(key).as<T>();
    }
    template <class T>
    std::optional<T> getOptional(std::string_view key) const {
        auto member = optional(key);
        if (!member)
            return std::nullopt;
        return member->as<T>();
    }

    [[noreturn]] void fail(const std::string& problem) const;

private:
    const JSON* value_;
    std::string path_;
};

namespace detail {
template <class T>
struct IsVector : std::false_type {};
template <class U, class A>
struct IsVector<std::vector<U, A>> : std::true_type {};
template <class T>
struct IsOptional : std::false_type {};
template <class U>
struct IsOptional<std::optional<U>> : std::true_type {};
}  // namespace detail

template <class T>
T JSONReader::as() const {
    if constexpr (std::is_same_v<T, std::string>) {
        return string();
    } else if constexpr (std::is_same_v<T, bool>) {
        return boolean();
    } else if constexpr (std::is_integral_v<T>) {
        const auto whole = integer();
        if (whole < static_cast<std::int64_t>(std::numeric_limits<T>::min()) ||
            (whole > 0 &&
             static_cast<std::uint64_t>(whole) > static_cast<std::uint64_t>(std::numeric_limits<T>::max()))) {
            fail("number out of range");
        }
        return static_cast<T>(whole);
    } else if constexpr (std::is_floating_point_v<T>) {
        return static_cast<T>(number());
    } else if constexpr (detail::IsOptional<T>::value) {
        if (isNull())
            return std::nullopt;
        return as<typename T::value_type>();
    } else if constexpr (detail::IsVector<T>::value) {
        T out;
        for (const auto& element : elements())
            out.push_back(element.template as<typename T::value_type>());
        return out;
    } else {
        T out{};
        from_json(*this, out);
        return out;
    }
}

// Writes `key` only when the optional holds a value; request bodies never write null.
template <class T>
void putIfPresent(JSON& object, const char* key, const std::optional<T>& value) {
    if (value)
        object[key] = *value;
}

// Both throw JSONEncodeError on a non-finite double or a string that is not valid UTF-8.
std::string prettyJSON(const JSON& value);
// `escapeSlashes` false writes "/" as it stands (the signed token's header and claims).
std::string compactJSON(const JSON& value, bool escapeSlashes = true);
// One string as both writers write it, quotes included, for replies built by hand. Throws
// JSONEncodeError on text that is not valid UTF-8.
std::string jsonString(std::string_view text, bool escapeSlashes = true);

}  // namespace vantrel
