// Server/Release/ReleaseArguments.hpp
//
// The arguments the release tools share, read and declared one way: the "app" property, a "platform"
// enumerating the four App Store Connect codes, the platform code as given upper-cased (no aliases:
// "iphone" stays "IPHONE" and matches nothing), and the "poll_minutes" wait budget.
//
// Thread-safety: free functions without state.
#pragma once

#include <cstdint>
#include <string>

#include "Core/Foundation/JSON.hpp"
#include "Server/Foundation/JSONValue.hpp"

namespace vantrel::mcp {

JSON appQueryProperty();
JSON platformCodeProperty(const char* description);

// "platform" upper-cased, `fallback` when absent.
std::string upperPlatformArg(const JSONValue& arguments, const std::string& fallback = "IOS");

// "poll_minutes" clamped to 1...90, times 60; 1800 when absent.
std::int64_t waitBudgetSeconds(const JSONValue& arguments);

inline constexpr std::int64_t kPollIntervalSec = 30;

}  // namespace vantrel::mcp
