/*
 * Turns text into nlohmann values, reads those values with errors that name a path, and writes
 * them back as text. parseJSON scans the bracket depth before it calls the library and turns the
 * library's exceptions into JSONDecodeError. A JSONReader steps from a value to its members or
 * elements, lengthening the path at each step, so that a failure deep in a document can say where
 * it is. The pretty, indented and compact writers differ only in how they set up Writer, which
 * recurses over the value and appends to one string.
 */
#include "Core/Foundation/JSON.hpp"
#include "Core/Foundation/IndentedJSON.hpp"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "Core/Foundation/Text.hpp"

namespace vantrel {

namespace {

// The platform decoder refuses documents nested deeper than this; so do we, which also keeps the
// recursive writer far from the end of the stack.
constexpr std::size_t kMaxDepth = 512;

// The article is part of each phrase because callers put it straight after "found " or "cannot
// encode ". The default covers nlohmann's binary and discarded values.
std::string typeName(const JSON& value) {
    switch (value.type()) {
        case JSON::value_t::null:
            return "null";
        case JSON::value_t::boolean:
            return "a boolean";
        case JSON::value_t::string:
            return "a string";
        case JSON::value_t::number_integer:
        case JSON::value_t::number_unsigned:
        case JSON::value_t::number_float:
            return "a number";
        case JSON::value_t::object:
            return "an object";
        case JSON::value_t::array:
            return "an array";
        default:
            return "an unsupported value";
    }
}

// The UTF-8 check comes before the opening quote, so nothing of a bad string reaches `out`. For
// a/b with escaped slashes, the run "a" is copied at the slash, then "\/" is added, and the tail
// "b" follows after the loop.
void writeString(std::string& out, std::string_view text, bool escapeSlashes) {
    static constexpr char kHex[] = "0123456789abcdef";
    if (!text::isValidUTF8(text))
        throw JSONEncodeError("string is not valid UTF-8");
    out.push_back('"');
    // Bytes that need no escape are copied a run at a time.
    std::size_t runStart = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        // A slash ends the run even when it is not escaped; the switch then writes it as it
        // stands.
        const bool plain = c >= 0x20 && c != '"' && c != '\\' && c != '/';
        if (plain)
            continue;
        out.append(text.substr(runStart, i - runStart));
        runStart = i + 1;
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '/':
                out += escapeSlashes ? "\\/" : "/";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                out += "\\u00";
                out.push_back(kHex[c >> 4]);
                out.push_back(kHex[c & 0xF]);
        }
    }
    out.append(text.substr(runStart));
    out.push_back('"');
}

// The platform's text of a double: shortest digits that read back to the same value, plain decimal
// notation between 1e-4 and 2^54, exponent notation ("1e-05", "1.5e+20") outside, and no ".0" on
// whole numbers.
void writeDouble(std::string& out, double value) {
    // JSON has no notation for NaN or the infinities.
    if (!std::isfinite(value))
        throw JSONEncodeError("cannot encode a non-finite number");
    char buffer[64];
    // Without a precision, to_chars gives the shortest digits that read back to the same value.
    // The text is split into digits and a decimal exponent and laid out again below: 1234.5 comes
    // as "1.2345e+03", so digits "12345" and exponent 3.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    std::string_view scientific(buffer, static_cast<std::size_t>(result.ptr - buffer));

    const bool negative = scientific.front() == '-';
    if (negative)
        scientific.remove_prefix(1);
    const auto ePosition = scientific.find('e');
    std::string digits;
    for (char c : scientific.substr(0, ePosition)) {
        if (c != '.')
            digits.push_back(c);
    }
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();
    int exponent = 0;
    const auto exponentText = scientific.substr(ePosition + 1);
    // from_chars does not accept a leading '+', so it is stepped over; a '-' is read as part of
    // the number.
    std::from_chars(exponentText.data() + (exponentText.front() == '+' ? 1 : 0),
                    exponentText.data() + exponentText.size(), exponent);

    if (negative)
        out.push_back('-');
    // Also true for negative zero, whose sign is already out, so that is written "-0".
    if (value == 0.0) {
        out.push_back('0');
        return;
    }
    // The exponent decides at the small end and the value at the large end: 0.0001 has exponent -4
    // and stays plain, 0.00001 becomes "1e-05", and 2^54 itself is still plain.
    if (exponent < -4 || std::fabs(value) > 0x1.0p54) {
        out.push_back(digits.front());
        if (digits.size() > 1) {
            out.push_back('.');
            out.append(digits, 1);
        }
        out.push_back('e');
        out.push_back(exponent < 0 ? '-' : '+');
        // The exponent has at least two digits: 5 is written "05", 20 and 100 as they are.
        const int magnitude = std::abs(exponent);
        if (magnitude < 10)
            out.push_back('0');
        out += std::to_string(magnitude);
        return;
    }
    // 0.025 has digits "25" and exponent -2, so one zero goes between "0." and the digits.
    if (exponent < 0) {
        out += "0.";
        out.append(static_cast<std::size_t>(-exponent - 1), '0');
        out += digits;
        return;
    }
    // How many digits stand before the decimal point. 1234.5 has exponent 3, so four: "1234", then
    // ".5". 1500 has only the digits "15", so two zeros fill it up and no point is written.
    const auto integerDigits = static_cast<std::size_t>(exponent) + 1;
    if (digits.size() <= integerDigits) {
        out += digits;
        out.append(integerDigits - digits.size(), '0');
    } else {
        out.append(digits, 0, integerDigits);
        out.push_back('.');
        out.append(digits, integerDigits);
    }
}

// Built by brace initialisation, so the order of the fields is part of its use: prettyJSON and
// compactJSON stop after `out` and take the default indent and colon, while indentedJSON gives all
// five. The two views must outlive the call to write.
struct Writer {
    bool pretty;
    bool escapeSlashes;
    std::string out;
    std::string_view indent = "  ";
    std::string_view colon = " : ";

    void newline(std::size_t depth) {
        out.push_back('\n');
        for (std::size_t level = 0; level < depth; ++level)
            out += indent;
    }

    // `depth` is the number of containers around the value. A value inside 512 of them is written
    // and one inside 513 is refused, which bounds the recursion. A throw leaves `out` half
    // written; the callers let the exception pass and the Writer goes with it.
    void write(const JSON& value, std::size_t depth) {
        if (depth > kMaxDepth)
            throw JSONEncodeError("value is nested too deeply");
        switch (value.type()) {
            case JSON::value_t::null:
                out += "null";
                break;
            case JSON::value_t::boolean:
                out += value.get<bool>() ? "true" : "false";
                break;
            case JSON::value_t::number_integer:
                out += std::to_string(value.get<std::int64_t>());
                break;
            // Kept apart from the signed case so that numbers above the signed 64-bit maximum keep
            // their value.
            case JSON::value_t::number_unsigned:
                out += std::to_string(value.get<std::uint64_t>());
                break;
            case JSON::value_t::number_float:
                writeDouble(out, value.get<double>());
                break;
            case JSON::value_t::string:
                writeString(out, value.get_ref<const std::string&>(), escapeSlashes);
                break;
            case JSON::value_t::array: {
                // An empty array stays "[]" in the pretty layout too, with no line break between
                // the brackets; empty objects do likewise.
                if (value.empty()) {
                    out += "[]";
                    break;
                }
                out.push_back('[');
                bool first = true;
                for (const auto& element : value) {
                    if (!first)
                        out.push_back(',');
                    first = false;
                    if (pretty)
                        newline(depth + 1);
                    write(element, depth + 1);
                }
                // The closing bracket is indented one level less than the elements, in line with
                // the start of the array.
                if (pretty)
                    newline(depth);
                out.push_back(']');
                break;
            }
            case JSON::value_t::object: {
                if (value.empty()) {
                    out += "{}";
                    break;
                }
                out.push_back('{');
                bool first = true;
                // nlohmann keeps object members in a std::map: ascending byte order of the keys.
                for (const auto& [key, member] : value.items()) {
                    if (!first)
                        out.push_back(',');
                    first = false;
                    if (pretty)
                        newline(depth + 1);
                    // Keys take the same escaping and UTF-8 check as string values.
                    writeString(out, key, escapeSlashes);
                    out += pretty ? colon : ":";
                    write(member, depth + 1);
                }
                if (pretty)
                    newline(depth);
                out.push_back('}');
                break;
            }
            default:
                throw JSONEncodeError("cannot encode " + typeName(value));
        }
    }
};

// One pass over the bytes, calling `onDepth(offset, depth)` at each bracket outside strings with the
// nesting depth after it, until it returns false. A closing bracket at depth 0 is passed over.
template <class OnDepth>
void walkBrackets(std::string_view text, OnDepth onDepth) {
    // For {"a":"]"} the callback gets (0, 1) and (8, 0); the bracket in the string is not counted.
    // The kinds of bracket are not matched, so [} also comes back to depth 0, and telling them
    // apart is left to the parser.
    std::size_t depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            if (!onDepth(i, ++depth))
                return;
        } else if ((c == '}' || c == ']') && depth > 0) {
            // The test for depth 0 keeps the unsigned counter from wrapping to a huge depth.
            if (!onDepth(i, --depth))
                return;
        }
    }
}

// Counts the open brackets in one pass. The parser's own callback would do the same, but it switches
// nlohmann to a parser that rescans each parent container at the end of every member, which is
// quadratic in the length of an array of objects.
void checkDepth(std::string_view text) {
    // The 512th open bracket passes and the 513th throws, which ends the walk from inside the
    // callback.
    walkBrackets(text, [](std::size_t, std::size_t depth) {
        if (depth > kMaxDepth)
            throw JSONDecodeError("$", "the document is nested too deeply");
        return true;
    });
}

// The parser's message ends with the bytes it was reading ("; last read: '...'"), which may be a
// secret cut in half; keep the kind of fault and its byte position, never the bytes.
std::string describeParseError(const JSON::parse_error& error) {
    std::string message = error.what();
    if (const auto read = message.find("; last read:"); read != std::string::npos)
        message.erase(read);
    if (const auto colon = message.find(": "); colon != std::string::npos)
        message.erase(0, colon + 2);
    return message + " at byte " + std::to_string(error.byte);
}

// "$" and "data" give "$.data". The key goes in as it is, so a key with a dot in it looks like two
// steps.
std::string memberPath(const std::string& path, std::string_view key) {
    std::string out = path;
    out.push_back('.');
    out.append(key);
    return out;
}

}  // namespace

// The base class is initialised first, so the message is put together before path and problem are
// moved into the fields.
JSONDecodeError::JSONDecodeError(std::string path, std::string problem)
    : std::runtime_error(path + ": " + problem), path_(std::move(path)), problem_(std::move(problem)) {}

// The handlers run from the specific exceptions to their common base; with the base first, the
// others would never be reached. When a key occurs twice in an object, nlohmann keeps the last
// value.
JSON parseJSON(std::string_view text) {
    checkDepth(text);
    try {
        return JSON::parse(text.begin(), text.end());
    } catch (const JSON::parse_error& error) {
        throw JSONDecodeError("$", "the data is not valid JSON (" + describeParseError(error) + ")");
    } catch (const JSON::out_of_range& error) {
        // 406: a number too large for a double ("1e309"), which the reader does not position.
        throw JSONDecodeError(
            "$", error.id == 406 ? "the data holds a number too large to read"
                                 : "the data is not valid JSON (error " + std::to_string(error.id) + ")");
    } catch (const JSON::exception& error) {
        throw JSONDecodeError("$", "the data is not valid JSON (error " + std::to_string(error.id) + ")");
    }
}

std::optional<LeadingJSON> parseLeadingJSON(std::string_view text) {
    // Leading white space is not skipped, so " {}" gives absent.
    if (text.empty() || (text.front() != '{' && text.front() != '['))
        return std::nullopt;
    std::optional<std::size_t> end;
    // Stops at the bracket that brings the depth back to 0, so what follows is not looked at. For
    // {"a":1} with text behind it, that bracket is at offset 6 and the length is 7.
    walkBrackets(text, [&](std::size_t at, std::size_t depth) {
        if (depth == 0)
            end = at + 1;
        return depth != 0;
    });
    if (!end)
        return std::nullopt;
    // Brackets that balance prove little: [} gets this far and is turned down by the parser.
    try {
        return LeadingJSON{parseJSON(text.substr(0, *end)), *end};
    } catch (const JSONDecodeError&) {
        return std::nullopt;
    }
}

JSONReader::JSONReader(const JSON& value, std::string path) : value_(&value), path_(std::move(path)) {}

// Where `required` and `optional` throw on a value that is not an object, this answers false.
bool JSONReader::contains(std::string_view key) const {
    if (!value_->is_object())
        return false;
    const auto found = value_->find(key);
    return found != value_->end() && !found->is_null();
}

// A missing or null member is reported under its own path, such as "$.data"; a value that is no
// object is reported under the path of this reader.
JSONReader JSONReader::required(std::string_view key) const {
    if (!value_->is_object())
        fail("expected an object, found " + typeName(*value_));
    const auto found = value_->find(key);
    if (found == value_->end())
        throw JSONDecodeError(memberPath(path_, key), "required member is missing");
    if (found->is_null())
        throw JSONDecodeError(memberPath(path_, key), "required member is null");
    return JSONReader(*found, memberPath(path_, key));
}

// The member's type is not checked here, only when the returned reader is decoded.
std::optional<JSONReader> JSONReader::optional(std::string_view key) const {
    if (!value_->is_object())
        fail("expected an object, found " + typeName(*value_));
    const auto found = value_->find(key);
    if (found == value_->end() || found->is_null())
        return std::nullopt;
    return JSONReader(*found, memberPath(path_, key));
}

// The readers point into this array and carry its path with the index, as in "$.data[0]". Null
// elements are kept, so positions match the array.
std::vector<JSONReader> JSONReader::elements() const {
    if (!value_->is_array())
        fail("expected an array, found " + typeName(*value_));
    std::vector<JSONReader> out;
    out.reserve(value_->size());
    for (std::size_t i = 0; i < value_->size(); ++i) {
        out.emplace_back((*value_)[i], path_ + "[" + std::to_string(i) + "]");
    }
    return out;
}

std::string JSONReader::string() const {
    if (!value_->is_string())
        fail("expected a string, found " + typeName(*value_));
    return value_->get<std::string>();
}

bool JSONReader::boolean() const {
    if (!value_->is_boolean())
        fail("expected a boolean, found " + typeName(*value_));
    return value_->get<bool>();
}

// nlohmann parses 7 as unsigned, -7 as signed, and 7.0 or 7e0 as a double, so all three forms have
// to be accepted.
std::int64_t JSONReader::integer() const {
    switch (value_->type()) {
        case JSON::value_t::number_integer:
            return value_->get<std::int64_t>();
        case JSON::value_t::number_unsigned: {
            const auto unsignedValue = value_->get<std::uint64_t>();
            // 9223372036854775807 is the largest value that passes; one more would not fit the
            // signed result.
            if (unsignedValue > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
                fail("number out of range");
            }
            return static_cast<std::int64_t>(unsignedValue);
        }
        case JSON::value_t::number_float: {
            const double real = value_->get<double>();
            // NaN fails here because it is unequal to itself; infinity equals its own truncation
            // and is stopped by the range test.
            if (real != std::trunc(real))
                fail("expected a whole number, found a fraction");
            // [-2^63, 2^63) is exactly the range that converts without overflow.
            if (!(real >= -0x1.0p63 && real < 0x1.0p63))
                fail("number out of range");
            return static_cast<std::int64_t>(real);
        }
        default:
            fail("expected a whole number, found " + typeName(*value_));
    }
}

// Integers are accepted too, rounded to the nearest double where they need more than 53 bits:
// 9007199254740993 reads as 9007199254740992.
double JSONReader::number() const {
    if (!value_->is_number())
        fail("expected a number, found " + typeName(*value_));
    const double real = value_->get<double>();
    if (!std::isfinite(real))
        fail("number out of range");
    return real;
}

void JSONReader::fail(const std::string& problem) const {
    throw JSONDecodeError(path_, problem);
}

std::string prettyJSON(const JSON& value) {
    Writer writer{true, true, {}};
    writer.write(value, 0);
    // The explicit move is needed because `out` is a member, not a local variable, and would
    // otherwise be copied.
    return std::move(writer.out);
}

std::string indentedJSON(const JSON& value, std::string_view indent, std::string_view colon,
                         bool escapeSlashes) {
    Writer writer{true, escapeSlashes, {}, indent, colon};
    writer.write(value, 0);
    return std::move(writer.out);
}

std::string compactJSON(const JSON& value, bool escapeSlashes) {
    // With `pretty` false the writer uses neither indent nor colon and puts a bare ":" after each
    // key.
    Writer writer{false, escapeSlashes, {}};
    writer.write(value, 0);
    return std::move(writer.out);
}

std::string jsonString(std::string_view text, bool escapeSlashes) {
    std::string out;
    writeString(out, text, escapeSlashes);
    return out;
}

}  // namespace vantrel
