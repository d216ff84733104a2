/*
 * Maps platform spellings to a target platform and uses them to pick a saved build configuration.
 * A platform argument is binding, while without one the store must have a single unambiguous
 * answer. The compliance check reads the same store but takes App Store Connect platform codes and
 * falls back to true instead of throwing.
 */
#include "Server/Release/BuildConfigResolution.hpp"

#include <vector>

#include "Core/Foundation/Text.hpp"
#include "Server/ToolContract/Tool.hpp"

namespace vantrel::mcp {

// The whole word must match after lower-casing, so " ios" with its space gives nullopt. Callers
// trim first, as resolveBuildConfig does, and decide what an unknown word means.
std::optional<TargetPlatform> parsePlatform(std::string_view text) {
    const std::string word = text::lowercased(text);
    if (word == "ios" || word == "iphone" || word == "ipad")
        return TargetPlatform::iOS;
    if (word == "macos" || word == "mac" || word == "osx" || word == "mac_os")
        return TargetPlatform::macOS;
    return std::nullopt;
}

std::pair<BuildConfig, TargetPlatform> resolveBuildConfig(const MCPBuildConfigStore& store,
                                                          const std::string& bundleId,
                                                          const std::optional<std::string>& appName,
                                                          const std::optional<std::string>& platformArg) {
    // The name serves only the error texts; lookups use the bundle id.
    const std::string name = appName.value_or(bundleId);
    // A blank argument ends up the same as an absent one: "  " trims to empty and skips the
    // platform branch, while " iPad " becomes "iPad" and selects iOS.
    const std::string trimmed = platformArg ? text::trimmedWhiteSpace(*platformArg) : std::string();
    if (!trimmed.empty()) {
        const auto platform = parsePlatform(trimmed);
        if (!platform)
            throw ToolError::badArgument("platform must be 'iOS' or 'macOS' (got '" +
                                         argumentExcerpt(trimmed) + "')");
        // A named platform without a configuration throws below and never falls back to the other
        // platform's.
        if (auto config = store.find(bundleId, *platform))
            return {*config, *platform};
        const std::string word(rawValue(*platform));
        throw ToolError::badArgument("No " + word + " build config for " + name + ".\nOpen Vantrel → " +
                                     name + " → Settings → Build & Ship, switch the\nPlatform picker to " +
                                     word + ", pick the Xcode project + scheme,\nand save once.");
    }
    if (auto only = store.findUnambiguous(bundleId))
        return *only;
    // No single answer can mean none saved or several saved. The list tells them apart, because
    // the user has to do something different in each case.
    const auto platforms = store.configuredPlatforms(bundleId);
    if (platforms.empty()) {
        throw ToolError::badArgument(
            "No build config for " + name + ".\nOpen Vantrel → " + name +
            " → Settings → Build & Ship and pick the Xcode\nproject + scheme. (For apps with both an iOS and "
            "a "
            "macOS target, save once\nper platform — flip the Platform picker between saves.)");
    }
    std::vector<std::string> words;
    for (const auto platform : platforms)
        words.emplace_back(rawValue(platform));
    throw ToolError::badArgument(name + " has build configs for multiple platforms (" +
                                 text::joined(words, ", ") +
                                 "). Re-run\nthis tool with a `platform` argument, e.g. platform: \"iOS\" or "
                                 "platform: \"macOS\".");
}

bool declaresComplianceFor(const MCPBuildConfigStore& store, const std::optional<std::string>& bundleId,
                           const std::string& platformCode) {
    // Without a bundle id there is no configuration to consult, so the default of declaring
    // applies.
    if (!bundleId || bundleId->empty())
        return true;
    std::optional<TargetPlatform> platform;
    // The codes are compared exactly, unlike the spellings in parsePlatform: "ios" matches neither
    // code and gives true.
    if (platformCode == "IOS")
        platform = TargetPlatform::iOS;
    else if (platformCode == "MAC_OS")
        platform = TargetPlatform::macOS;
    if (!platform)
        return true;
    const auto config = store.find(*bundleId, *platform);
    // The order of the test matters, as config may be empty and is dereferenced only when present.
    return !config || config->autoDeclareEncryptionExempt;
}

}  // namespace vantrel::mcp
