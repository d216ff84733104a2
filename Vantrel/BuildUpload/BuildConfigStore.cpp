/*
 * Keeps build configurations as JSON in the application's settings and copies each save to the
 * mirror. Reading goes from the platform's own key to the older key and then to a default, with
 * decoded() turning absent and broken data alike into none. The mirror is written by save() and
 * never read here.
 */
#include "Vantrel/BuildUpload/BuildConfigStore.hpp"

#include <exception>

#include <QByteArray>

#include "Core/Foundation/JSON.hpp"
#include "Vantrel/Foundation/AppSettings.hpp"

namespace vantrel::app {

namespace {

constexpr const char* kPrefix = "Pondrel.BuildConfig.";

}  // namespace

BuildConfigStore::BuildConfigStore(AppSettings& settings, MCPBuildConfigStore mirror)
    : settings_(&settings), mirror_(std::move(mirror)) {}

// For "com.example.app" on iOS this gives "Pondrel.BuildConfig.com.example.app.ios". The older key
// is the part before the platform, so changing its form would lose sight of entries already stored
// under both.
QString BuildConfigStore::key(const std::string& bundleId, TargetPlatform platform) {
    return olderKey(bundleId) + QLatin1Char('.') + QString::fromLatin1(rawValue(platform).data());
}

QString BuildConfigStore::olderKey(const std::string& bundleId) {
    return QString::fromLatin1(kPrefix) + QString::fromStdString(bundleId);
}

BuildConfig BuildConfigStore::defaultConfig(TargetPlatform platform) {
    BuildConfig config;
    config.platform = platform;
    return config;
}

// Parsing and conversion both sit inside the try, so malformed JSON and JSON of the wrong shape
// end the same way. The view passed to the parser points into bytes, which must outlive the call.
std::optional<BuildConfig> BuildConfigStore::decoded(const QString& key) const {
    if (!settings_->contains(key))
        return std::nullopt;
    const QByteArray bytes = settings_->value(key).toByteArray();
    try {
        const JSON value =
            parseJSON(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
        return JSONReader(value).as<BuildConfig>();
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// A platform counts as soon as its key exists, even if its data cannot be decoded. The older entry
// is consulted only when no such key is found, and must decode because its platform is known from
// its content.
std::vector<TargetPlatform> BuildConfigStore::storedPlatforms(const std::string& bundleId) const {
    std::vector<TargetPlatform> platforms;
    for (const TargetPlatform platform : kAllTargetPlatforms)
        if (settings_->contains(key(bundleId, platform)))
            platforms.push_back(platform);
    if (platforms.empty())
        if (const auto older = decoded(olderKey(bundleId)))
            platforms.push_back(older->platform);
    return platforms;
}

BuildConfig BuildConfigStore::load(const std::string& bundleId, TargetPlatform platform) const {
    if (auto own = decoded(key(bundleId, platform)))
        return *own;
    // The older entry names its own platform, so it may answer for that one alone. Asked for iOS
    // while it holds macOS, load() goes on to the iOS default.
    if (auto older = decoded(olderKey(bundleId)); older && older->platform == platform)
        return *older;
    return defaultConfig(platform);
}

BuildConfig BuildConfigStore::load(const std::string& bundleId) const {
    const auto platforms = storedPlatforms(bundleId);
    // If the iOS key holds broken data, iOS still comes first here, and the result can be the iOS
    // default even when a good macOS entry exists.
    return load(bundleId, platforms.empty() ? TargetPlatform::iOS : platforms.front());
}

std::optional<std::filesystem::path> BuildConfigStore::project(const std::string& bundleId) const {
    return load(bundleId).projectURL();
}

std::optional<QString> BuildConfigStore::save(const BuildConfig& config, const std::string& bundleId,
                                              TargetPlatform platform) const {
    const std::string bytes = compactJSON(toJSON(config));
    // The settings copy is written before the mirror is tried, so a mirror that throws leaves the
    // new configuration in the settings and its message goes back to the caller.
    settings_->setValue(key(bundleId, platform),
                        QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
    try {
        mirror_.upsert(config, bundleId, platform);
    } catch (const std::exception& error) {
        return QString::fromStdString(error.what());
    }
    return std::nullopt;
}

}  // namespace vantrel::app
