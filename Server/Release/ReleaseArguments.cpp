/*
 * Declares and reads the wait arguments shared by release tools, keeping each argument's name,
 * default and limits together.
 */
#include "Server/Release/ReleaseArguments.hpp"

#include <algorithm>

namespace vantrel::mcp {

ToolArgument waitForProcessingArgument(std::string description) {
    return ToolArgument::boolean("wait_for_processing", std::move(description));
}

bool waitsForProcessing(const ToolArguments& arguments) {
    return optionalBool(arguments, "wait_for_processing").value_or(true);
}

ToolArgument pollMinutesArgument(std::string description) {
    return ToolArgument::integer("poll_minutes", std::move(description));
}

std::int64_t waitBudgetMinutes(const ToolArguments& arguments) {
    const auto minutes = optionalInt(arguments, "poll_minutes");
    // The clamp applies to given values only: 0 becomes 1, 500 becomes 90, and an absent value
    // gives 30.
    return minutes ? std::clamp<std::int64_t>(*minutes, 1, 90) : 30;
}

std::int64_t waitBudgetSeconds(const ToolArguments& arguments) {
    // The result therefore lies between 60 and 5400, with 1800 by default.
    return waitBudgetMinutes(arguments) * 60;
}

}  // namespace vantrel::mcp
