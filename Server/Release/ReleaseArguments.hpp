// Server/Release/ReleaseArguments.hpp
//
// The arguments the release tools share, read and declared one way: the wait for a processed build,
// "wait_for_processing" and the "poll_minutes" budget. Each declaration takes the tool's own
// description. (Their "platform" is every tool's, PlatformArgument.)
//
// Thread-safety: free functions without state.
#pragma once

#include <cstdint>
#include <string>

#include "Server/ToolSupport/ArgumentList.hpp"
#include "Server/ToolSupport/ToolArguments.hpp"

namespace vantrel::mcp {

ToolArgument waitForProcessingArgument(std::string description);
// "wait_for_processing", true when absent.
bool waitsForProcessing(const ToolArguments& arguments);

ToolArgument pollMinutesArgument(
    std::string description = "Maximum minutes to wait for ASC processing. Clamped to [1, 90]. Default 30.");
// "poll_minutes" clamped to 1...90; 30 when absent.
std::int64_t waitBudgetMinutes(const ToolArguments& arguments);
// The same in seconds.
std::int64_t waitBudgetSeconds(const ToolArguments& arguments);

inline constexpr std::int64_t kPollIntervalSec = 30;

}  // namespace vantrel::mcp
