// Server/Release/ReleaseArguments.hpp
//
// The arguments the release tools share, read and declared one way: the "poll_minutes" wait budget.
// (Their "platform" is every tool's, PlatformArgument.)
//
// Thread-safety: free functions without state.
#pragma once

#include <cstdint>
#include <string>

#include "Server/ToolSupport/ArgumentList.hpp"
#include "Server/ToolSupport/ToolArguments.hpp"

namespace vantrel::mcp {

// "poll_minutes" clamped to 1...90, times 60; 1800 when absent.
std::int64_t waitBudgetSeconds(const ToolArguments& arguments);

inline constexpr std::int64_t kPollIntervalSec = 30;

}  // namespace vantrel::mcp
