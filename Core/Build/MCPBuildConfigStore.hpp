// Core/Build/MCPBuildConfigStore.hpp
//
// The build configurations the application writes and the server reads: one JSON file,
// "mcp-build-configs.json", in the shared support folder, keyed by "<bundle id>#<platform>" (or, for
// entries of older files, the bare bundle id). Every read loads the file afresh and never fails: a
// missing, unreadable or undecodable file reads as version 1 with no configurations. Upserts rewrite
// the whole file atomically (folder 0700, file 0600); a file that exists but does not decode is first
// renamed to "mcp-build-configs.json.bad-<UTC time>" so its content is not lost. Write errors throw
// files::FileError.
//
// Thread-safety: no state but the folder; concurrent upserts from several processes are last-writer-wins.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Core/Build/BuildConfig.hpp"

namespace vantrel {

struct MCPBuildConfigsBlob {
    std::int64_t version = 1;
    std::map<std::string, BuildConfig> configs;
    friend bool operator==(const MCPBuildConfigsBlob&, const MCPBuildConfigsBlob&) = default;
};

class MCPBuildConfigStore {
public:
    static constexpr const char* defaultService = "com.quenlow.pondrel";
    static constexpr const char* fileName = "mcp-build-configs.json";

    // The user's application-support folder (read from the environment on each call).
    static std::filesystem::path defaultBaseDirectory();

    explicit MCPBuildConfigStore(const std::string& service = defaultService);
    MCPBuildConfigStore(const std::string& service, const std::filesystem::path& baseDirectory);

    const std::filesystem::path& directory() const { return directory_; }
    std::filesystem::path fileURL() const { return directory_ / fileName; }

    MCPBuildConfigsBlob load() const;
    void saveAll(const MCPBuildConfigsBlob& blob) const;
    void upsert(const BuildConfig& config, const std::string& key) const;
    std::optional<BuildConfig> find(const std::string& key) const;

    static std::string key(const std::string& bundleId, TargetPlatform platform);
    std::optional<BuildConfig> find(const std::string& bundleId, TargetPlatform platform) const;
    void upsert(const BuildConfig& config, const std::string& bundleId, TargetPlatform platform) const;
    std::optional<std::pair<BuildConfig, TargetPlatform>> findUnambiguous(const std::string& bundleId) const;
    std::vector<TargetPlatform> configuredPlatforms(const std::string& bundleId) const;

private:
    // The loaded blob, after moving an undecodable file aside.
    MCPBuildConfigsBlob loadForWriting() const;

    std::filesystem::path directory_;
};

}  // namespace vantrel
