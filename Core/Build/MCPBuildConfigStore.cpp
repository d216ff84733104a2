/*
 * Keeps build configurations in one JSON document per service, as a map from key to configuration.
 * Lookups read the file afresh, and each upsert loads the whole map, changes it and writes it all
 * back. Entries are keyed by bundle id and platform; older ones under the bare bundle id are still
 * honoured, with their own platform field telling what they are for. Reading and writing load
 * differently: load treats a damaged file as empty, while loadForWriting first moves it out of the
 * way.
 */
#include "Core/Build/MCPBuildConfigStore.hpp"

#include <chrono>

#include "Core/Foundation/Files.hpp"
#include "Core/Foundation/Paths.hpp"
#include "Core/Foundation/Time.hpp"

namespace vantrel {
namespace {

// All or nothing: a decoding error in the version or in a single configuration gives up the whole
// document, so a partly read map can never be saved over the full one.
std::optional<MCPBuildConfigsBlob> decode(const std::string& bytes) {
    try {
        const auto document = parseJSON(bytes);
        const JSONReader reader(document);
        MCPBuildConfigsBlob blob;
        blob.version = reader.get<std::int64_t>("version");
        const auto configs = reader.required("configs");
        if (!configs.isObject())
            configs.fail("expected an object");
        for (const auto& [key, value] : configs.value().items())
            blob.configs.emplace(key, JSONReader(value, configs.path() + "." + key).as<BuildConfig>());
        return blob;
    } catch (const JSONDecodeError&) {
        return std::nullopt;
    }
}

}  // namespace

std::filesystem::path MCPBuildConfigStore::defaultBaseDirectory() {
    return paths::applicationSupportFolder();
}

MCPBuildConfigStore::MCPBuildConfigStore(const std::string& service)
    : MCPBuildConfigStore(service, defaultBaseDirectory()) {}

MCPBuildConfigStore::MCPBuildConfigStore(const std::string& service,
                                         const std::filesystem::path& baseDirectory)
    : directory_(baseDirectory / "Pondrel" / service) {}

// A missing, unreadable or undecodable file gives a default blob, and the file is left as it is,
// so a lookup has no side effects.
MCPBuildConfigsBlob MCPBuildConfigStore::load() const {
    try {
        if (const auto bytes = files::readFileIfExists(fileURL()))
            if (auto blob = decode(*bytes))
                return std::move(*blob);
    } catch (const files::FileError&) {
    }
    return MCPBuildConfigsBlob{};
}

// Used ahead of saveAll, which replaces the whole file. A file that exists but does not decode is
// therefore renamed first, keeping its content under a name with ".bad-" and the time.
MCPBuildConfigsBlob MCPBuildConfigStore::loadForWriting() const {
    std::optional<std::string> bytes;
    try {
        bytes = files::readFileIfExists(fileURL());
    } catch (const files::FileError&) {
        // Unreadable (a folder in its place, no permission): the write below reports the real problem.
        return MCPBuildConfigsBlob{};
    }
    if (!bytes)
        return MCPBuildConfigsBlob{};
    if (auto blob = decode(*bytes))
        return std::move(*blob);
    auto aside = fileURL();
    aside += ".bad-" + iso8601(std::chrono::system_clock::now());
    std::error_code error;
    std::filesystem::rename(fileURL(), aside, error);
    // Throwing here stops the upsert before saveAll, so the undecodable file is not overwritten
    // when it could not be moved.
    if (error)
        throw files::FileError(fileURL(), "could not move the undecodable file aside: " + error.message());
    return MCPBuildConfigsBlob{};
}

void MCPBuildConfigStore::saveAll(const MCPBuildConfigsBlob& blob) const {
    // The folder must exist before the write; the modes limit folder and file to their owner.
    files::createFolders(directory_, 0700);
    JSON configs = JSON::object();
    for (const auto& [key, config] : blob.configs)
        configs[key] = toJSON(config);
    const JSON document{{"version", blob.version}, {"configs", std::move(configs)}};
    files::writeFileAtomically(fileURL(), prettyJSON(document), 0600);
}

// Takes the key as given: unlike the overload with a platform, it neither adjusts the
// configuration nor removes a bare bundle id entry.
void MCPBuildConfigStore::upsert(const BuildConfig& config, const std::string& key) const {
    auto blob = loadForWriting();
    blob.configs.insert_or_assign(key, config);
    saveAll(blob);
}

std::optional<BuildConfig> MCPBuildConfigStore::find(const std::string& key) const {
    auto blob = load();
    const auto found = blob.configs.find(key);
    if (found == blob.configs.end())
        return std::nullopt;
    return found->second;
}

// For the bundle id com.example.app the key is "com.example.app#" followed by the platform's raw
// value. Changing this form would orphan entries already saved.
std::string MCPBuildConfigStore::key(const std::string& bundleId, TargetPlatform platform) {
    return bundleId + "#" + std::string(rawValue(platform));
}

std::optional<BuildConfig> MCPBuildConfigStore::find(const std::string& bundleId,
                                                     TargetPlatform platform) const {
    const auto blob = load();
    if (const auto found = blob.configs.find(key(bundleId, platform)); found != blob.configs.end())
        return found->second;
    // The bare entry answers only for the platform it names; otherwise a caller could get another
    // platform's configuration.
    if (const auto legacy = blob.configs.find(bundleId);
        legacy != blob.configs.end() && legacy->second.platform == platform)
        return legacy->second;
    return std::nullopt;
}

void MCPBuildConfigStore::upsert(const BuildConfig& config, const std::string& bundleId,
                                 TargetPlatform platform) const {
    auto blob = loadForWriting();
    auto copy = config;
    // The platform argument wins over the one in the configuration, so the stored field agrees
    // with the key.
    copy.platform = platform;
    blob.configs.insert_or_assign(key(bundleId, platform), std::move(copy));
    // The new entry replaces a bare one for the same platform. A bare entry for another platform
    // stays, as find can still return it for that platform.
    if (const auto legacy = blob.configs.find(bundleId);
        legacy != blob.configs.end() && legacy->second.platform == platform)
        blob.configs.erase(legacy);
    saveAll(blob);
}

// Answers only when exactly one configuration is a candidate. Entries for two platforms give
// nothing, as does none at all, so the caller has to name a platform.
std::optional<std::pair<BuildConfig, TargetPlatform>> MCPBuildConfigStore::findUnambiguous(
    const std::string& bundleId) const {
    const auto blob = load();
    std::vector<std::pair<BuildConfig, TargetPlatform>> found;
    for (const auto platform : kAllTargetPlatforms)
        if (const auto entry = blob.configs.find(key(bundleId, platform)); entry != blob.configs.end())
            found.emplace_back(entry->second, platform);
    // The bare entry is consulted only when no platform has its own, so it never makes a single
    // platform entry ambiguous.
    if (found.empty())
        if (const auto legacy = blob.configs.find(bundleId); legacy != blob.configs.end())
            found.emplace_back(legacy->second, legacy->second.platform);
    if (found.size() != 1)
        return std::nullopt;
    return found.front();
}

// The result follows the order of kAllTargetPlatforms, not the order of saving. A bare entry
// contributes its platform only when no keyed entry exists.
std::vector<TargetPlatform> MCPBuildConfigStore::configuredPlatforms(const std::string& bundleId) const {
    const auto blob = load();
    std::vector<TargetPlatform> platforms;
    for (const auto platform : kAllTargetPlatforms)
        if (blob.configs.contains(key(bundleId, platform)))
            platforms.push_back(platform);
    if (platforms.empty())
        if (const auto legacy = blob.configs.find(bundleId); legacy != blob.configs.end())
            platforms.push_back(legacy->second.platform);
    return platforms;
}

}  // namespace vantrel
