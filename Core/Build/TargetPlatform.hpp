// Core/Build/TargetPlatform.hpp
//
// The two platforms a build can target and the words each puts on the build tools' command lines.
// Coded as its raw value, "ios" or "macos"; any other text (also "iOS") is no platform.
//
// Thread-safety: constants.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace vantrel {

enum class TargetPlatform { iOS, macOS };

inline constexpr std::array<TargetPlatform, 2> kAllTargetPlatforms{TargetPlatform::iOS,
                                                                   TargetPlatform::macOS};

std::string_view rawValue(TargetPlatform platform);
std::optional<TargetPlatform> targetPlatformFromRaw(std::string_view raw);
std::string_view displayName(TargetPlatform platform);
std::string_view systemImage(TargetPlatform platform);
std::string_view xcodebuildDestination(TargetPlatform platform);
std::string_view artifactExtension(TargetPlatform platform);
std::string_view altoolType(TargetPlatform platform);

}  // namespace vantrel
