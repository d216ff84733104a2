/*
 * Maps the text a caller gives for "platform" to one canonical code. The declared argument carries
 * platformCode as its speller, and the readers run the same function on the value, so the check
 * against the choices and the later reading accept the same aliases.
 */
#include "Server/ToolSupport/PlatformArgument.hpp"

#include <vector>

#include "Core/Foundation/Text.hpp"

namespace vantrel::mcp {

namespace {

// The schema's choices and the list in the error message. A code returned by platformCode has to
// stand here too, or requireChoice refuses the alias that led to it.
const std::vector<std::string> kCodes = {"IOS", "MAC_OS", "TV_OS", "VISION_OS"};

}  // namespace

ToolArgument platformArgument(std::string description) {
    return ToolArgument::oneOf("platform", kCodes, std::move(description)).spelledBy(&platformCode);
}

std::optional<std::string> platformCode(std::string_view given) {
    struct Alias {
        const char* platform;
        std::vector<std::string_view> names;
    };
    static const std::vector<Alias> aliases = {
        {"IOS", {"IOS", "IPADOS", "IPHONEOS", "IPHONE", "IPAD"}},
        {"MAC_OS", {"MAC_OS", "MACOS", "MAC", "OSX", "OS_X"}},
        {"TV_OS", {"TV_OS", "TVOS", "TV", "APPLETV"}},
        {"VISION_OS", {"VISION_OS", "VISIONOS", "XROS", "VISION"}},
    };
    // The comparison below is exact, so the alias names must be written in upper case: " macOS "
    // becomes "MACOS" and gives MAC_OS.
    const std::string code = text::uppercased(text::trimmedHorizontalView(given));
    for (const auto& alias : aliases) {
        for (const auto name : alias.names) {
            if (code == name)
                return alias.platform;
        }
    }
    return std::nullopt;
}

std::optional<std::string> optionalPlatformArg(const ToolArguments& arguments) {
    const auto given = optionalString(arguments, "platform");
    if (!given)
        return std::nullopt;
    auto code = platformCode(*given);
    if (!code) {
        throw ToolError::badArgument("platform '" + argumentExcerpt(*given) + "' is not one of " +
                                     text::joined(kCodes, " / "));
    }
    return code;
}

std::string platformArg(const ToolArguments& arguments, const std::string& fallback) {
    return optionalPlatformArg(arguments).value_or(fallback);
}

}  // namespace vantrel::mcp
