/*
 * Translates a platform into the fixed strings used for display and by the build tools, with pick
 * choosing between two literals. The returned views point to those literals and so stay valid for
 * the whole run.
 */
#include "Core/Build/TargetPlatform.hpp"

namespace vantrel {
namespace {

constexpr std::string_view pick(TargetPlatform platform, std::string_view iOS, std::string_view macOS) {
    // Anything but iOS yields the macOS text, so a further platform would need its own branch
    // here.
    return platform == TargetPlatform::iOS ? iOS : macOS;
}

}  // namespace

std::string_view rawValue(TargetPlatform platform) {
    return pick(platform, "ios", "macos");
}

std::optional<TargetPlatform> targetPlatformFromRaw(std::string_view raw) {
    // Searching through rawValue keeps both directions in step. The match is exact: "ios" is
    // found, "iOS" is not.
    for (const auto platform : kAllTargetPlatforms)
        if (rawValue(platform) == raw)
            return platform;
    return std::nullopt;
}

std::string_view displayName(TargetPlatform platform) {
    return pick(platform, "iOS", "macOS");
}

std::string_view systemImage(TargetPlatform platform) {
    return pick(platform, "iphone", "macbook");
}

std::string_view xcodebuildDestination(TargetPlatform platform) {
    return pick(platform, "generic/platform=iOS", "generic/platform=macOS");
}

std::string_view artifactExtension(TargetPlatform platform) {
    return pick(platform, "ipa", "pkg");
}

std::string_view altoolType(TargetPlatform platform) {
    return pick(platform, "ios", "macos");
}

}  // namespace vantrel
