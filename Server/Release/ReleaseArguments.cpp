#include "Server/Release/ReleaseArguments.hpp"

#include <algorithm>

namespace vantrel::mcp {

std::int64_t waitBudgetSeconds(const ToolArguments& arguments) {
    const auto minutes = optionalInt(arguments, "poll_minutes");
    if (!minutes)
        return 1800;
    return std::clamp<std::int64_t>(*minutes, 1, 90) * 60;
}

}  // namespace vantrel::mcp
