/*
 * Derives usable build settings from the stored ones and converts them to and from JSON. The
 * fields keep their text as given; trimming and the "Release" fallback apply only to what the
 * methods return. toJSON and from_json must agree on key names, or a setting comes back as its
 * default after a save and load.
 */
#include "Core/Build/BuildConfig.hpp"

#include "Core/Foundation/Text.hpp"

namespace vantrel {

bool BuildConfig::isComplete() const {
    return !text::trimmedHorizontal(projectPath).empty() && !text::trimmedHorizontal(scheme).empty();
}

// Absent when trimming leaves nothing, the same test isComplete makes for the path.
// "App.xcodeproj//" loses both slashes, while "//" stops at "/" because the loop keeps the last
// character.
std::optional<std::filesystem::path> BuildConfig::projectURL() const {
    auto trimmed = text::trimmedHorizontal(projectPath);
    if (trimmed.empty())
        return std::nullopt;
    // "App.xcodeproj/" names the package itself: its folder, extension and parent are those of
    // "App.xcodeproj", so the working folder lands beside it.
    while (trimmed.size() > 1 && trimmed.back() == '/')
        trimmed.pop_back();
    return std::filesystem::path(std::move(trimmed));
}

// The field itself stays empty, so toJSON writes the empty string and not "Release".
std::string BuildConfig::effectiveConfiguration() const {
    return configuration.empty() ? "Release" : configuration;
}

JSON toJSON(const BuildConfig& config) {
    return JSON{{"projectPath", config.projectPath},
                {"scheme", config.scheme},
                {"configuration", config.configuration},
                {"exportMethod", config.exportMethod},
                {"autoDeclareEncryptionExempt", config.autoDeclareEncryptionExempt},
                {"autoAttachBuildToVersion", config.autoAttachBuildToVersion},
                {"platform", std::string(rawValue(config.platform))},
                {"autoIncrementBuildNumber", config.autoIncrementBuildNumber}};
}

void from_json(const JSONReader& reader, BuildConfig& out) {
    if (!reader.isObject())
        reader.fail("expected an object");
    // Supplies the value for each absent key, so JSON lacking some keys still loads and nothing
    // out held before survives.
    const BuildConfig defaults;
    out.projectPath = reader.getOptional<std::string>("projectPath").value_or(defaults.projectPath);
    out.scheme = reader.getOptional<std::string>("scheme").value_or(defaults.scheme);
    out.configuration = reader.getOptional<std::string>("configuration").value_or(defaults.configuration);
    out.exportMethod = reader.getOptional<std::string>("exportMethod").value_or(defaults.exportMethod);
    out.autoDeclareEncryptionExempt = reader.getOptional<bool>("autoDeclareEncryptionExempt")
                                          .value_or(defaults.autoDeclareEncryptionExempt);
    out.autoAttachBuildToVersion =
        reader.getOptional<bool>("autoAttachBuildToVersion").value_or(defaults.autoAttachBuildToVersion);
    out.autoIncrementBuildNumber =
        reader.getOptional<bool>("autoIncrementBuildNumber").value_or(defaults.autoIncrementBuildNumber);
    out.platform = defaults.platform;
    if (auto platform = reader.optional("platform")) {
        const auto parsed = targetPlatformFromRaw(platform->string());
        // An absent platform takes the default, but an unknown name is an error. The call to fail
        // must not return, since parsed is dereferenced next.
        if (!parsed)
            platform->fail("unknown platform");
        out.platform = *parsed;
    }
}

}  // namespace vantrel
