// Server/Release/ReleaseArguments.hpp
//
// The arguments the release tools share, read and declared one way: a "platform" enumerating the four
// App Store Connect codes, the platform code as given upper-cased (no aliases: "iphone" stays "IPHONE"
// and matches nothing), and the "poll_minutes" wait budget.
//
// Thread-safety: free functions without state.
#pragma once

#include <cstdint>
#include <string>

#include "Server/ToolSupport/ArgumentList.hpp"
#include "Server/ToolSupport/ToolArguments.hpp"

namespace vantrel::mcp {

ToolArgument platformCodeArgument(std::string description);

// "platform" upper-cased, `fallback` when absent.
std::string upperPlatformArg(const ToolArguments& arguments, const std::string& fallback = "IOS");

// "poll_minutes" clamped to 1...90, times 60; 1800 when absent.
std::int64_t waitBudgetSeconds(const ToolArguments& arguments);

inline constexpr std::int64_t kPollIntervalSec = 30;

}  // namespace vantrel::mcp
