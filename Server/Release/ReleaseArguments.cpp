#include "Server/Release/ReleaseArguments.hpp"

#include <algorithm>

#include "Core/Foundation/Text.hpp"
#include "Server/ToolSupport/SchemaProperties.hpp"
#include "Server/ToolSupport/ToolArguments.hpp"

namespace vantrel::mcp {

JSON appQueryProperty() {
    return property("string", "App name, bundle id, or numeric ASC app id. Required.");
}

JSON platformCodeProperty(const char* description) {
    return enumProperty({"IOS", "MAC_OS", "TV_OS", "VISION_OS"}, description);
}

std::string upperPlatformArg(const JSONValue& arguments, const std::string& fallback) {
    const auto raw = optionalString(arguments, "platform");
    return raw ? text::uppercased(*raw) : fallback;
}

std::int64_t waitBudgetSeconds(const JSONValue& arguments) {
    const auto minutes = optionalInt(arguments, "poll_minutes");
    if (!minutes)
        return 1800;
    return std::clamp<std::int64_t>(*minutes, 1, 90) * 60;
}

}  // namespace vantrel::mcp
