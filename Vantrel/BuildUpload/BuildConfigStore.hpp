// Vantrel/BuildUpload/BuildConfigStore.hpp
//
// Each app's build configuration per platform, kept in the application's settings under
// "Pondrel.BuildConfig." + bundle id + ".ios" or ".macos" as the configuration's JSON; the older key
// without a platform ("Pondrel.BuildConfig." + bundle id) is only read. Every save is mirrored into the
// configuration file the server's build tools read (MCPBuildConfigStore), so both build alike.
//
// Loading never fails: missing or undecodable data falls back to the older key when it holds the
// platform asked for, then to the default configuration of that platform. Saving reports a failed
// mirror write to its caller and throws nothing; the settings copy is written all the same.
//
// Thread-safety: GUI thread only (AppSettings).
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <QString>

#include "Core/Build/BuildConfig.hpp"
#include "Core/Build/MCPBuildConfigStore.hpp"
#include "Core/Build/TargetPlatform.hpp"

namespace vantrel::app {

class AppSettings;

class BuildConfigStore {
public:
    explicit BuildConfigStore(AppSettings& settings, MCPBuildConfigStore mirror = MCPBuildConfigStore());

    static QString key(const std::string& bundleId, TargetPlatform platform);
    static QString olderKey(const std::string& bundleId);
    static BuildConfig defaultConfig(TargetPlatform platform);

    // The platforms with data under their own key (decodable or not), iOS first; else the platform of a
    // decodable older entry; else none.
    std::vector<TargetPlatform> storedPlatforms(const std::string& bundleId) const;
    BuildConfig load(const std::string& bundleId, TargetPlatform platform) const;
    // The first stored platform's configuration, else the iOS one.
    BuildConfig load(const std::string& bundleId) const;
    // The project of that configuration; none while no project is picked.
    std::optional<std::filesystem::path> project(const std::string& bundleId) const;
    // None when both copies were written; otherwise what went wrong, for the user.
    std::optional<QString> save(const BuildConfig& config, const std::string& bundleId,
                                TargetPlatform platform) const;

private:
    std::optional<BuildConfig> decoded(const QString& key) const;

    AppSettings* settings_;
    MCPBuildConfigStore mirror_;
};

}  // namespace vantrel::app
