// Server/ToolSupport/ToolArguments.hpp
//
// How every tool reads its arguments and writes its result. A tool reads the arguments of a call
// through the list it declared (ArgumentList): asking for a name the list does not hold throws
// std::logic_error, a programming error the tool's tests meet, never the caller's. The readers consult
// the members of the arguments only when they are a JSON object (anything else reads as an object
// without members), match member names exactly, and never fail otherwise except requireString, which
// throws ToolError::badArgument. Wrong JSON kinds read as absent.
//
// A list that refuses undeclared arguments (the write tools') makes the constructor check the whole
// arguments first and throw ToolError::badArgument for the first member, in an array item too, that
// it does not declare ("unknown argument 'uploads[0].dry_run'"), that has another JSON type than
// declared ("subtitle must be a string"; null stays absent), or that is a text outside its choices
// ("mode 'replace-set' is not one of append / replace_set"). So the readers of a write tool only ever
// meet what its schema allows.
//
// Thread-safety: ToolArguments refers to the list and the arguments it is given, which must outlive
// it; the free functions keep no state.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Core/Metadata/FieldType.hpp"
#include "Server/Foundation/JSONValue.hpp"
#include "Server/ToolContract/Tool.hpp"
#include "Server/ToolSupport/ArgumentList.hpp"

namespace vantrel::mcp {

// One call's arguments as the tool's declared list lets it read them.
class ToolArguments {
public:
    ToolArguments(const ArgumentList& declared, const JSONValue& given);

    // The member `name`, or nullptr when it is missing or the arguments are no object. Throws
    // std::logic_error when the list does not declare `name`.
    const JSON* member(std::string_view name) const;

private:
    const ArgumentList& declared_;
    const JSONValue& given_;
};

// A string of at least one character (blanks count, nothing is trimmed); else throws
// "missing required string '<key>'".
std::string requireString(const ToolArguments& arguments, std::string_view key);
std::optional<std::string> optionalString(const ToolArguments& arguments, std::string_view key);
// A JSON integer, or a number with a fraction truncated toward zero; a number outside the signed
// 64-bit range, strings, booleans and null are absent.
std::optional<std::int64_t> optionalInt(const ToolArguments& arguments, std::string_view key);
std::optional<bool> optionalBool(const ToolArguments& arguments, std::string_view key);
// The string elements of an array in order (others dropped); a lone string is absent.
std::optional<std::vector<std::string>> optionalStringArray(const ToolArguments& arguments,
                                                            std::string_view key);
// An optional integer argument: `fallback` when absent, else clamped to [1, maximum].
std::int64_t limitArgument(const ToolArguments& arguments, const char* key, std::int64_t fallback,
                           std::int64_t maximum);
// The "vendor_number" argument when present and non-empty, else VANTREL_ASC_VENDOR_NUMBER when set
// and non-empty; absent otherwise. Neither is trimmed.
std::optional<std::string> vendorNumberArgument(const ToolArguments& arguments);
// The field kind of an exact field name; "whatsNew" and "releaseNotes" both name the release notes.
std::optional<FieldType> parseFieldType(std::string_view text);

// A number truncated toward zero when it lies in the signed 64-bit range; absent otherwise.
std::optional<std::int64_t> truncatedInteger(const JSON& number);

// Pretty-printed JSON with sorted keys, the layout of every tool result. A value that cannot be encoded
// (a non-finite double, text that is not UTF-8) throws ToolError::unencodableResult naming why, so the
// caller answers an error, never an empty success.
std::string prettyJSON(const JSONValue& value);
std::string prettyJSON(const JSON& value);

}  // namespace vantrel::mcp
