#include "Server/Release/ReleaseArguments.hpp"

#include <algorithm>

#include "Core/Foundation/Text.hpp"

namespace vantrel::mcp {

ToolArgument platformCodeArgument(std::string description) {
    return ToolArgument::oneOf("platform", {"IOS", "MAC_OS", "TV_OS", "VISION_OS"}, std::move(description));
}

std::string upperPlatformArg(const ToolArguments& arguments, const std::string& fallback) {
    const auto raw = optionalString(arguments, "platform");
    return raw ? text::uppercased(*raw) : fallback;
}

std::int64_t waitBudgetSeconds(const ToolArguments& arguments) {
    const auto minutes = optionalInt(arguments, "poll_minutes");
    if (!minutes)
        return 1800;
    return std::clamp<std::int64_t>(*minutes, 1, 90) * 60;
}

}  // namespace vantrel::mcp
