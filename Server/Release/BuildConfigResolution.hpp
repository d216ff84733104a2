// Server/Release/BuildConfigResolution.hpp
//
// Which saved build configuration a build tool uses: the one of the named platform ("iOS" or
// "macOS" in the accepted spellings), else the app's only one. Every way of failing names the app
// and says what to do in the desktop app's Build & Ship settings. Also whether the submit paths may
// declare export compliance for an app: not when its saved configuration for the platform turned
// the automatic declaration off.
//
// Errors: ToolError::badArgument with the texts the user reads. Nothing is cached: the store is read
// afresh on every call.
//
// Thread-safety: free functions.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "Core/Build/BuildConfig.hpp"
#include "Core/Build/MCPBuildConfigStore.hpp"
#include "Core/Build/TargetPlatform.hpp"

namespace vantrel::mcp {

// Lower-cases (no trimming): "ios", "iphone", "ipad" give iOS; "macos", "mac", "osx", "mac_os" macOS.
std::optional<TargetPlatform> parsePlatform(std::string_view text);

std::pair<BuildConfig, TargetPlatform> resolveBuildConfig(const MCPBuildConfigStore& store,
                                                          const std::string& bundleId,
                                                          const std::optional<std::string>& appName,
                                                          const std::optional<std::string>& platformArg);

// False only when the app has a saved configuration for the App Store Connect platform code
// ("IOS", "MAC_OS") whose automatic export-compliance declaration is off.
bool declaresComplianceFor(const MCPBuildConfigStore& store, const std::optional<std::string>& bundleId,
                           const std::string& platformCode);

}  // namespace vantrel::mcp
