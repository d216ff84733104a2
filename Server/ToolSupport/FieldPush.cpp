/*
 * Splits one set of texts between the two App Store Connect records that hold them and reports
 * what was done to each. pushFieldsForOneApp finds the editable version, then runs the version
 * push and the app-info push, each only when it has a text to write. Both read the existing
 * localizations first and hand them to LocalizationWriter, whose result tells a creation from an
 * update. fromArguments() and arguments() have to agree on the argument names, since one reads
 * what the other declares.
 */
#include "Server/ToolSupport/FieldPush.hpp"

#include "Core/Metadata/LocalizationWriter.hpp"
#include "Server/ToolSupport/AppResolution.hpp"

namespace vantrel::mcp {

namespace {

// A new localization borrows the URLs App Store Connect requires from the app's other ones.
const LocalizationWriter::Policy kBorrowFromEnglish{
    .versionAddresses = LocalizationWriter::Borrowing::fromEnglish(),
    .privacyPolicyUrl = LocalizationWriter::Borrowing::fromEnglish(),
};

std::string pushVersionTexts(const ASCClientProtocol& client, const std::string& versionId,
                             const std::string& locale, const FieldTexts& texts) {
    // URLs are left alone on an update: they were chosen when the locale was created.
    const auto written = LocalizationWriter(client, kBorrowFromEnglish)
                             .writeVersion(versionId, client.getAppStoreVersionLocalizations(versionId),
                                           locale, texts.versionTexts());
    if (!written.created)
        return "updated version localization";
    const OptionalText& supportUrl = written.created->supportUrl;
    // Presence is tested before the dereference. An absent or empty address takes the second text,
    // and the localization has been created either way.
    return isUsableURL(supportUrl)
               ? "created version localization (supportUrl copied from source: " + *supportUrl + ")"
               : "created version localization (no supportUrl available — ASC may reject)";
}

std::string pushAppInfoTexts(const ASCClientProtocol& client, const std::string& appId,
                             const std::string& locale, const FieldTexts& texts) {
    const auto info = client.getEditableAppInfo(appId);
    // Returned as an action text rather than thrown, so version texts pushed just before are still
    // reported to the caller.
    if (!info)
        return "skipped name/subtitle: no editable app info";
    const auto written =
        LocalizationWriter(client, kBorrowFromEnglish)
            .writeAppInfo(info->id, client.getAppInfoLocalizations(info->id), locale, texts.appInfoTexts());
    if (!written.created)
        return "updated app info localization";
    const OptionalText& privacyUrl = written.created->privacyPolicyUrl;
    return isUsableURL(privacyUrl)
               ? "created app info localization (privacy policy copied from source: " + *privacyUrl + ")"
               : "created app info localization (no privacy policy available — ASC may reject)";
}

}  // namespace

// Designated initializers must keep the declaration order of the patch type. A text left absent is
// passed on as absent, which is different from an empty one.
VersionLocalizationPatchAttributes FieldTexts::versionTexts() const {
    return {.description = description,
            .keywords = keywords,
            .promotionalText = promotionalText,
            .whatsNew = whatsNew};
}

AppInfoLocalizationPatchAttributes FieldTexts::appInfoTexts() const {
    return {.name = name, .subtitle = subtitle};
}

FieldTexts FieldTexts::fromArguments(const ToolArguments& arguments) {
    // Filled by position: all six members have the same type, so a swapped pair would compile and
    // send texts to the wrong fields.
    return FieldTexts{optionalString(arguments, "name"),
                      optionalString(arguments, "subtitle"),
                      optionalString(arguments, "description"),
                      optionalString(arguments, "keywords"),
                      optionalString(arguments, "promotionalText"),
                      optionalString(arguments, "whatsNew")};
}

// The lengths are only part of the descriptions: property() writes no length limit into the
// schema.
ArgumentList FieldTexts::arguments() {
    return {ToolArgument::string("name", "App name (≤30 chars)"),
            ToolArgument::string("subtitle", "App subtitle (≤30 chars)"),
            ToolArgument::string("description", "Full description (≤4000 chars)"),
            ToolArgument::string("keywords", "Comma-separated keywords (≤100 chars)"),
            ToolArgument::string("promotionalText", "Promotional text (≤170 chars)"),
            ToolArgument::string("whatsNew", "What's new in this version (≤4000 chars)")};
}

std::vector<std::string> pushFieldsForOneApp(const ASCClientProtocol& client,
                                             const ASCResource<ASCAppAttributes>& app,
                                             const std::string& locale, const FieldTexts& texts,
                                             ASCPlatform platform) {
    // Looked up even for app-info texts alone, so a push to an app with nothing editable fails alike.
    const auto version = requireEditableVersion(client, app.id, platform);
    // With only a subtitle given, the result holds one app-info entry; with none of the six texts
    // it is empty, although the lookup above has still run.
    std::vector<std::string> actions;
    if (texts.hasVersionTexts())
        actions.push_back(pushVersionTexts(client, version.id, locale, texts));
    if (texts.hasAppInfoTexts())
        actions.push_back(pushAppInfoTexts(client, app.id, locale, texts));
    return actions;
}

}  // namespace vantrel::mcp
