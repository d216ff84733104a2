#include "Server/ToolSupport/ToolArguments.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <stdexcept>

#include "Core/Foundation/Text.hpp"

namespace vantrel::mcp {

ToolArguments::ToolArguments(const ArgumentList& declared, const JSONValue& given)
    : declared_(declared), given_(given) {
    if (!declared_.refusesUndeclared() || !given_.isObject())
        return;
    for (const auto& member : given_.json().items()) {
        if (declared_.find(member.key()) == nullptr)
            throw ToolError::badArgument("unknown argument '" + member.key() + "'");
    }
}

const JSON* ToolArguments::member(std::string_view name) const {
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

std::optional<std::string> optionalString(const ToolArguments& arguments, std::string_view key) {
    const JSON* member = arguments.member(key);
    if (member == nullptr || !member->is_string())
        return std::nullopt;
    return member->get<std::string>();
}

std::optional<std::int64_t> truncatedInteger(const JSON& number) {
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
    return out;
}

std::string resolvePlatformArg(const ToolArguments& arguments) {
    const auto raw = optionalString(arguments, "platform");
    if (!raw)
        return "IOS";
    const std::string code = text::uppercased(text::trimmedHorizontal(*raw));
    struct Alias {
        const char* platform;
        std::vector<std::string_view> names;
    };
    static const std::vector<Alias> aliases = {
        {"IOS", {"", "IOS", "IPADOS", "IPHONEOS", "IPHONE", "IPAD"}},
        {"MAC_OS", {"MAC_OS", "MACOS", "MAC", "OSX", "OS_X"}},
        {"TV_OS", {"TV_OS", "TVOS", "TV", "APPLETV"}},
        {"VISION_OS", {"VISION_OS", "VISIONOS", "XROS", "VISION"}},
    };
    for (const auto& alias : aliases) {
        for (const auto name : alias.names) {
            if (code == name)
                return alias.platform;
        }
    }
    return "IOS";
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
