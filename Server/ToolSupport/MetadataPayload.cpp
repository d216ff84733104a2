/*
 * Gathers an app's store texts from two records and merges them into one JSON object per locale.
 * fetchMetadataPayload picks the version, fetchLocaleTexts reads that version's localizations and
 * those of the editable app info, and localesObject joins the two by locale code. An absent text
 * within a localization becomes "", so its key is still there.
 */
#include "Server/ToolSupport/MetadataPayload.hpp"

#include "Server/ToolContract/Tool.hpp"

namespace vantrel::mcp {

LocaleTexts fetchLocaleTexts(const ASCClientProtocol& client, const std::string& appId,
                             const std::string& versionId) {
    LocaleTexts texts;
    texts.versionLocalizations = client.getAppStoreVersionLocalizations(versionId);
    // Without an editable app info the list stays empty, and the locales come out without "name"
    // and "subtitle".
    if (auto info = client.getEditableAppInfo(appId))
        texts.appInfoLocalizations = client.getAppInfoLocalizations(info->id);
    return texts;
}

JSON localesObject(const LocaleTexts& texts, const std::optional<std::set<std::string>>& filter,
                   bool withIds) {
    JSON locales = JSON::object();
    // An absent filter admits every locale, while a present but empty set admits none.
    auto admitted = [&](const std::string& locale) { return !filter || filter->contains(locale); };
    for (const auto& localization : texts.versionLocalizations) {
        const auto& a = localization.attributes;
        if (!admitted(a.locale))
            continue;
        JSON& entry = locales[a.locale];
        if (entry.is_null())
            entry = JSON::object();
        entry["description"] = a.description.value_or("");
        entry["keywords"] = a.keywords.value_or("");
        entry["promotionalText"] = a.promotionalText.value_or("");
        entry["whatsNew"] = a.whatsNew.value_or("");
        entry["supportUrl"] = a.supportUrl.value_or("");
        entry["marketingUrl"] = a.marketingUrl.value_or("");
        if (withIds)
            entry["_versionLocalizationId"] = localization.id;
    }
    for (const auto& localization : texts.appInfoLocalizations) {
        const auto& a = localization.attributes;
        if (!admitted(a.locale))
            continue;
        JSON& entry = locales[a.locale];
        // An entry made by the first loop must be kept, or its version texts would be lost. Ids
        // aside, a locale on both sides ends with eight fields, and one with a version
        // localization alone has six.
        if (entry.is_null())
            entry = JSON::object();
        entry["name"] = a.name.value_or("");
        entry["subtitle"] = a.subtitle.value_or("");
        if (withIds)
            entry["_appInfoLocalizationId"] = localization.id;
    }
    return locales;
}

JSON appObject(const ASCResource<ASCAppAttributes>& app) {
    return JSON{{"id", app.id},
                {"name", app.attributes.name.value_or("")},
                {"bundleId", app.attributes.bundleId.value_or("")}};
}

JSON appNameObject(const ASCResource<ASCAppAttributes>& app) {
    return JSON{{"name", app.attributes.name.value_or("")},
                {"bundleId", app.attributes.bundleId.value_or("")}};
}

JSON versionObject(const ASCResource<AppStoreVersionAttributes>& version) {
    return JSON{{"id", version.id},
                {"versionString", version.attributes.versionString.value_or("")},
                {"state", version.attributes.appStoreState.value_or("")},
                {"platform", version.attributes.platform.value_or("")}};
}

JSON fetchMetadataPayload(const ASCClientProtocol& client, const ASCResource<ASCAppAttributes>& app) {
    bool wasEditable = true;
    auto version = client.getEditableAppStoreVersion(app.id, ASCPlatform::iOS);
    if (!version) {
        const auto recent = client.getRecentAppStoreVersions(app.id);
        if (recent.empty())
            throw ToolError::noEditableVersion();
        // The fallback call names no platform, and which version comes first is left to the
        // client's order; "wasEditable" tells the reader that this path was taken.
        version = recent.front();
        wasEditable = false;
    }
    const LocaleTexts texts = fetchLocaleTexts(client, app.id, version->id);
    JSON versionJSON = versionObject(*version);
    versionJSON["wasEditable"] = wasEditable;
    // The {} is an absent filter, not an empty set, so every locale is included.
    return JSON{
        {"app", appObject(app)}, {"version", versionJSON}, {"locales", localesObject(texts, {}, false)}};
}

}  // namespace vantrel::mcp
