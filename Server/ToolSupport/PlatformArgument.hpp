// Server/ToolSupport/PlatformArgument.hpp
//
// The "platform" argument, declared and read one way by every tool that takes one. Its schema lists
// the four App Store Connect codes; a given text names one when, spaces and tabs trimmed and case
// aside, it is the code or one of its plain aliases (IPHONE, MACOS, OSX, APPLETV, XROS, …). Any other
// text is refused before the tool acts, so nothing is read from or written to a platform other than
// the one asked for.
//
// Errors: ToolError::badArgument "platform '…' is not one of IOS / MAC_OS / TV_OS / VISION_OS".
//
// Thread-safety: free functions without state.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "Server/ToolSupport/ArgumentList.hpp"
#include "Server/ToolSupport/ToolArguments.hpp"

namespace vantrel::mcp {

ToolArgument platformArgument(std::string description);

// The code `given` names, or absent.
std::optional<std::string> platformCode(std::string_view given);

// The code "platform" names; absent when it is missing or null, or, for a tool that reads leniently,
// not a string. A blank text names no platform.
std::optional<std::string> optionalPlatformArg(const ToolArguments& arguments);
// The same with `fallback` for absent.
std::string platformArg(const ToolArguments& arguments, const std::string& fallback = "IOS");

}  // namespace vantrel::mcp
