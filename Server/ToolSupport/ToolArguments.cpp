/*
 * Checks a call's arguments against the tool's declared list, then hands them out by type. With a
 * list that refuses undeclared names, the constructor walks the given object, going down into
 * arrays of objects, and throws at the first mismatch. With any other list nothing is checked up
 * front, and the typed readers treat a wrong type as absent. The readers fetch their value through
 * ToolArguments::member, so a name missing from the list throws under both kinds of list.
 */
#include "Server/ToolSupport/ToolArguments.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <stdexcept>

#include "Core/Foundation/Text.hpp"

namespace vantrel::mcp {

namespace {

std::string typeWords(const ToolArgument& argument) {
    if (argument.type == "string")
        return "a string";
    if (argument.type == "integer")
        return "an integer";
    if (argument.type == "number")
        return "a number";
    if (argument.type == "boolean")
        return "true or false";
    return argument.itemFields ? "an array of objects" : "an array of strings";
}

// A type name without a branch here admits any value, so a newly introduced type goes unchecked
// until it gets one.
bool hasType(const JSON& value, const std::string& type) {
    if (type == "string")
        return value.is_string();
    if (type == "integer")
        return value.is_number_integer();  // 7.0 was read as 7 already
    if (type == "number")
        return value.is_number();
    if (type == "boolean")
        return value.is_boolean();
    if (type == "array")
        return value.is_array();
    return true;
}

void requireChoice(const ToolArgument& argument, const std::string& given, const std::string& name) {
    if (argument.choices.empty())
        return;
    // The speller turns an alias into its canonical code before the lookup: with platformCode,
    // "mac" becomes "MAC_OS" and is found. A text it does not know becomes "", which is refused as
    // long as "" is not a choice. The argument itself keeps the caller's spelling, so a reader has
    // to convert it again, as optionalPlatformArg does.
    const std::string spelled = argument.spelledChoice ? argument.spelledChoice(given).value_or("") : given;
    if (std::find(argument.choices.begin(), argument.choices.end(), spelled) == argument.choices.end()) {
        throw ToolError::badArgument(name + " '" + argumentExcerpt(given) + "' is not one of " +
                                     text::joined(argument.choices, " / "));
    }
}

// Declared ahead because the two functions call each other: an array item that is an object is
// checked like a whole argument object.
void requireDeclaredForms(const ArgumentList& declared, const JSON& given, const std::string& prefix);

// Null stands for an absent value, as every reader takes it.
void requireDeclaredForm(const ToolArgument& argument, const JSON& value, const std::string& name) {
    if (value.is_null())
        return;
    if (!hasType(value, argument.type))
        throw ToolError::badArgument(name + " must be " + typeWords(argument));
    if (value.is_string())
        requireChoice(argument, value.get_ref<const std::string&>(), name);
    if (argument.type != "array")
        return;
    // Type and choices apply to each item on its own. A null item is refused, unlike a null
    // argument, because it is neither an object nor a string.
    for (std::size_t index = 0; index < value.size(); ++index) {
        const JSON& item = value[index];
        const std::string itemName = name + "[" + std::to_string(index) + "]";
        if (argument.itemFields) {
            if (!item.is_object())
                throw ToolError::badArgument(itemName + " must be an object");
            requireDeclaredForms(*argument.itemFields, item, itemName + ".");
        } else {
            if (!item.is_string())
                throw ToolError::badArgument(itemName + " must be a string");
            requireChoice(argument, item.get_ref<const std::string&>(), itemName);
        }
    }
}

// Walks the members that were given, not those declared, so a required argument that is missing
// passes here and is left to readers such as requireString. `prefix` is empty at the top level and
// "uploads[0]." inside an item.
void requireDeclaredForms(const ArgumentList& declared, const JSON& given, const std::string& prefix) {
    for (const auto& member : given.items()) {
        const ToolArgument* argument = declared.find(member.key());
        if (argument == nullptr) {
            // The flag is taken from the list at hand, so the list of an item's fields decides for
            // itself whether unknown members are refused or skipped.
            if (declared.refusesUndeclared())
                throw ToolError::badArgument("unknown argument '" + prefix + argumentExcerpt(member.key()) +
                                             "'");
            continue;
        }
        requireDeclaredForm(*argument, member.value(), prefix + member.key());
    }
}

}  // namespace

// Arguments that are not a JSON object pass without a check, since they have no members to
// compare.
ToolArguments::ToolArguments(const ArgumentList& declared, const JSONValue& given)
    : declared_(declared), given_(given) {
    if (declared_.refusesUndeclared() && given_.isObject())
        requireDeclaredForms(declared_, given_.json(), "");
}

const JSON* ToolArguments::member(std::string_view name) const {
    // The declaration is looked up before the value, so reading an undeclared name throws even in
    // a call that never sent it.
    if (declared_.find(name) == nullptr) {
        std::string declared;
        for (const auto& argument : declared_.arguments())
            declared += (declared.empty() ? "" : ", ") + argument.name;
        throw std::logic_error("argument '" + std::string(name) +
                               "' is read but not declared (declared: " + declared + ")");
    }
    return given_.member(name);
}

std::string requireString(const ToolArguments& arguments, std::string_view key) {
    const JSON* member = arguments.member(key);
    if (member == nullptr || !member->is_string() || member->get_ref<const std::string&>().empty()) {
        throw ToolError::badArgument("missing required string '" + std::string(key) + "'");
    }
    return member->get<std::string>();
}

// An empty string is returned as a present value; a caller for whom "" means nothing given must
// test for it, as vendorNumberArgument does.
std::optional<std::string> optionalString(const ToolArguments& arguments, std::string_view key) {
    const JSON* member = arguments.member(key);
    if (member == nullptr || !member->is_string())
        return std::nullopt;
    return member->get<std::string>();
}

std::optional<std::int64_t> truncatedInteger(const JSON& number) {
    // Signed integers are returned as they are. Unsigned ones go on through the double, where the
    // range test turns away 2^63 and above. A fraction loses its digits: 7.9 gives 7 and -7.9
    // gives -7.
    if (number.is_number_integer() && !number.is_number_unsigned())
        return number.get<std::int64_t>();
    if (!number.is_number())
        return std::nullopt;
    const double value = std::trunc(number.get<double>());
    // Doubles at or above 2^63 and below -2^63 do not convert.
    if (!std::isfinite(value) || value >= 9223372036854775808.0 || value < -9223372036854775808.0) {
        return std::nullopt;
    }
    return static_cast<std::int64_t>(value);
}

std::optional<std::int64_t> optionalInt(const ToolArguments& arguments, std::string_view key) {
    const JSON* member = arguments.member(key);
    if (member == nullptr)
        return std::nullopt;
    return truncatedInteger(*member);
}

std::optional<bool> optionalBool(const ToolArguments& arguments, std::string_view key) {
    const JSON* member = arguments.member(key);
    if (member == nullptr || !member->is_boolean())
        return std::nullopt;
    return member->get<bool>();
}

std::optional<std::vector<std::string>> optionalStringArray(const ToolArguments& arguments,
                                                            std::string_view key) {
    const JSON* member = arguments.member(key);
    if (member == nullptr || !member->is_array())
        return std::nullopt;
    std::vector<std::string> out;
    for (const auto& element : *member) {
        if (element.is_string())
            out.push_back(element.get<std::string>());
    }
    // An empty array, or one without strings, gives an empty list, which is not the same as
    // absent.
    return out;
}

std::optional<FieldType> parseFieldType(std::string_view text) {
    if (text == "name")
        return FieldType::name;
    if (text == "subtitle")
        return FieldType::subtitle;
    if (text == "description")
        return FieldType::description;
    if (text == "keywords")
        return FieldType::keywords;
    if (text == "promotionalText")
        return FieldType::promotionalText;
    if (text == "whatsNew" || text == "releaseNotes")
        return FieldType::releaseNotes;
    return std::nullopt;
}

std::string prettyJSON(const JSON& value) {
    try {
        // The qualified name is needed: unqualified, the call would find the overload in this
        // namespace and recurse without end.
        return vantrel::prettyJSON(value);
    } catch (const JSONEncodeError& error) {
        throw ToolError::unencodableResult(error.what());
    }
}

std::string prettyJSON(const JSONValue& value) {
    return prettyJSON(value.json());
}

std::int64_t limitArgument(const ToolArguments& arguments, const char* key, std::int64_t fallback,
                           std::int64_t maximum) {
    const auto given = optionalInt(arguments, key);
    // With a maximum of 200, a given 0 becomes 1 and 500 becomes 200. `fallback` is returned
    // without clamping, and `maximum` must be at least 1, because std::clamp requires ordered
    // bounds.
    return given ? std::clamp<std::int64_t>(*given, 1, maximum) : fallback;
}

std::optional<std::string> vendorNumberArgument(const ToolArguments& arguments) {
    if (auto given = optionalString(arguments, "vendor_number"); given && !given->empty())
        return given;
    const char* environment = std::getenv("VANTREL_ASC_VENDOR_NUMBER");
    if (environment != nullptr && *environment != '\0')
        return std::string(environment);
    return std::nullopt;
}

}  // namespace vantrel::mcp
