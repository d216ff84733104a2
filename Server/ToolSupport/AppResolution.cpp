#include "Server/ToolSupport/AppResolution.hpp"

#include <algorithm>

#include "Core/Foundation/Text.hpp"
#include "Server/ToolContract/Tool.hpp"
#include "Server/ToolSupport/ToolArguments.hpp"

namespace vantrel::mcp {

namespace {

// Every character a decimal digit. Non-ASCII numerals are left to the name rules.
bool isNumeric(const std::string& text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string lower(const std::optional<std::string>& text) {
    return text::lowercased(text.value_or(""));
}

}  // namespace

ASCResource<ASCAppAttributes> resolveApp(const ASCClientProtocol& client, const std::string& query) {
    const std::string trimmed = text::trimmedWhiteSpace(query);
    if (isNumeric(trimmed)) {
        for (auto& app : client.getApps(std::nullopt, 200)) {
            if (app.id == trimmed)
                return app;
        }
    }
    if (trimmed.find('.') != std::string::npos) {
        auto filtered = client.getApps(trimmed, 1);
        if (!filtered.empty())
            return filtered.front();
    }
    const auto apps = client.getApps(std::nullopt, 200);
    const std::string q = text::lowercased(trimmed);
    for (const auto& app : apps) {
        if (lower(app.attributes.name) == q)
            return app;
    }
    for (const auto& app : apps) {
        if (lower(app.attributes.bundleId) == q)
            return app;
    }
    const ASCResource<ASCAppAttributes>* shortest = nullptr;
    std::size_t shortestLength = 0;
    for (const auto& app : apps) {
        const std::string name = lower(app.attributes.name);
        if (!name.starts_with(q))
            continue;
        const std::size_t length = text::graphemeCount(app.attributes.name.value_or(""));
        if (shortest == nullptr || length < shortestLength) {
            shortest = &app;
            shortestLength = length;
        }
    }
    if (shortest != nullptr)
        return *shortest;
    for (const auto& app : apps) {
        if (lower(app.attributes.name).find(q) != std::string::npos)
            return app;
    }
    throw ToolError::appNotFound(query);
}

ToolArgument appArgument(std::string description) {
    return ToolArgument::string("app", std::move(description)).required();
}

std::string requireAppQuery(const ToolArguments& arguments) {
    std::string query = requireString(arguments, "app");
    if (text::trimmedWhiteSpace(query).empty())
        throw ToolError::badArgument("missing required string 'app'");
    return query;
}

std::optional<ReadableVersion> editableOrRecentVersion(const ASCClientProtocol& client,
                                                       const std::string& appId, ASCPlatform platform) {
    if (auto version = client.getEditableAppStoreVersion(appId, platform))
        return ReadableVersion{std::move(*version), true};
    for (auto& recent : client.getRecentAppStoreVersions(appId)) {
        if (recent.attributes.platform == rawValue(platform))
            return ReadableVersion{std::move(recent), false};
    }
    return std::nullopt;
}

ASCResource<AppStoreVersionAttributes> requireEditableVersion(const ASCClientProtocol& client,
                                                              const std::string& appId,
                                                              ASCPlatform platform) {
    if (auto version = client.getEditableAppStoreVersion(appId, platform))
        return *version;
    std::vector<std::string> platforms;
    for (const auto& version : client.getEditableAppStoreVersions(appId)) {
        if (version.attributes.platform && !version.attributes.platform->empty())
            platforms.push_back(*version.attributes.platform);
    }
    if (platforms.empty())
        throw ToolError::noEditableVersion();
    throw ToolError::badArgument("No editable " + std::string(rawValue(platform)) +
                                 " App Store version for this app. " +
                                 "Editable right now: " + text::joined(platforms, ", ") +
                                 ". Retry with platform: \"" + platforms.front() + "\" to target that one.");
}

}  // namespace vantrel::mcp
