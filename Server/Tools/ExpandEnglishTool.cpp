/*
 * Copies chosen en-US store texts to the other English locales. A run first reads all it needs:
 * the editable version, its localizations and, if there is one, the editable app info with its
 * own. From these it builds two patches, one for the version texts and one for name and subtitle,
 * and checks their lengths. Only then does it write, sending the same two patches to each target
 * in turn, so a failed precondition leaves App Store Connect unchanged.
 */
#include "Server/Tools/ExpandEnglishTool.hpp"

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Core/Foundation/Text.hpp"
#include "Core/Metadata/LocalizationWriter.hpp"
#include "Server/ToolContract/Tool.hpp"
#include "Server/ToolSupport/AppResolution.hpp"
#include "Server/ToolSupport/FieldLimits.hpp"
#include "Server/ToolSupport/MetadataPayload.hpp"
#include "Server/ToolSupport/ToolArguments.hpp"

namespace vantrel::mcp {

namespace {

const char* const kSource = "en-US";
const std::vector<std::string> kTargets = {"en-AU", "en-CA", "en-GB"};
// Serves both as the accepted values of the "fields" argument and as the default when it is
// omitted. The strings must match the names passed to selected() below, or a chosen field would
// silently not be sent.
const std::vector<std::string> kFields = {"name", "subtitle", "description", "keywords", "promotionalText"};

// The value a selected field sends: the source's text, an absent one as empty; unselected: nothing.
OptionalText selected(const std::set<std::string>& fields, const char* field, const OptionalText& source) {
    // Absent and empty mean different things in a patch. With only "keywords" chosen, the
    // description stays nullopt; if en-US has no keywords, "" is returned, so the targets'
    // keywords are emptied to match the source.
    if (!fields.contains(field))
        return std::nullopt;
    return source.value_or("");
}

// When skipped has entries, texts is left without values: the fields are either all taken from the
// source or all left out.
struct AppInfoTexts {
    AppInfoLocalizationPatchAttributes texts;
    std::vector<std::string> skipped;  // selected fields left out for want of an en-US source
};

// Without an en-US app-info localization there is nothing to copy: sending empty texts would blank
// the other English locales' names and subtitles, so those fields are left out instead.
AppInfoTexts appInfoTexts(const std::set<std::string>& fields,
                          const std::vector<ASCResource<AppInfoLocalizationAttributes>>& localizations) {
    AppInfoTexts texts;
    const auto* source = findLocalization(localizations, kSource);
    if (!source) {
        for (const char* field : {"name", "subtitle"}) {
            if (fields.contains(field))
                texts.skipped.push_back(field);
        }
        return texts;
    }
    // Here the en-US localization exists, so a subtitle it lacks is sent as empty text, unlike the
    // case above where nothing is sent.
    texts.texts = {.name = selected(fields, "name", source->attributes.name),
                   .subtitle = selected(fields, "subtitle", source->attributes.subtitle)};
    return texts;
}

const ArgumentList& expandEnglishArguments() {
    static const ArgumentList list =
        ArgumentList{
            appArgument("App name or bundle ID. Required."),
            ToolArgument::stringsOf("fields", kFields,
                                    "Optional. Subset of fields to copy. Defaults to all five."),
        }
            .refusingUndeclared();
    return list;
}

}  // namespace

ToolDescriptor ExpandEnglishTool::descriptor() {
    return ToolDescriptor{"vantrel_expand_english",
                          "Take the en-US version of selected metadata fields and copy\n"
                          "them to en-AU, en-CA and en-GB. Creates the target\n"
                          "localizations if they don't already exist. Default fields\n"
                          "are name, subtitle, description, keywords, promotional text.",
                          JSONValue(expandEnglishArguments().schema())};
}

ToolOutcome ExpandEnglishTool::run(const ASCClientProtocol& client, const JSONValue& given) {
    const ToolArguments arguments(expandEnglishArguments(), given);
    const std::string query = requireAppQuery(arguments);
    const auto list = optionalStringArray(arguments, "fields").value_or(kFields);
    // The set drops duplicates and sorts: ["subtitle", "name", "name"] becomes {name, subtitle},
    // which is also the order in the summary.
    const std::set<std::string> fields(list.begin(), list.end());

    const auto app = resolveApp(client, query, AppUse::write);
    // The tool has no platform argument: only iOS is consulted.
    const auto version = client.getEditableAppStoreVersion(app.id, ASCPlatform::iOS);
    if (!version)
        throw ToolError::noEditableVersion();
    const auto versionLocalizations = client.getAppStoreVersionLocalizations(version->id);
    // The en-US version localization is required whichever fields were chosen, even for "name"
    // alone. The pointer is used again further down through e, so versionLocalizations must stay
    // alive and unmodified until the patch is built.
    const auto* source = findLocalization(versionLocalizations, kSource);
    if (!source)
        throw ToolError::missingSource("the app has no en-US App Store version localization");

    const auto appInfo = client.getEditableAppInfo(app.id);
    // Stays empty without an editable app info; the name and subtitle steps are then passed over
    // and the version texts are still copied.
    std::vector<ASCResource<AppInfoLocalizationAttributes>> appInfoLocalizations;
    if (appInfo)
        appInfoLocalizations = client.getAppInfoLocalizations(appInfo->id);

    const auto& e = source->attributes;
    const VersionLocalizationPatchAttributes versionTexts{
        .description = selected(fields, "description", e.description),
        .keywords = selected(fields, "keywords", e.keywords),
        .promotionalText = selected(fields, "promotionalText", e.promotionalText)};
    const AppInfoTexts infoTexts = appInfo ? appInfoTexts(fields, appInfoLocalizations) : AppInfoTexts{};
    // One check covers all targets because each gets identical texts; the joined locale names
    // stand in for a single locale. It has to come before the loop, or a text that is too long
    // could be noticed after some locales were already changed.
    requireWithinLimits(text::joined(kTargets, ", "), infoTexts.texts, versionTexts);

    const LocalizationWriter writer(client, {});
    JSON results = JSON::array();
    // Both localization lists were read once, before the loop. They need no refresh after a
    // localization is created, since each target occurs once in kTargets. If a write for en-CA
    // throws, en-AU is already done and en-GB has not been touched.
    for (const auto& target : kTargets) {
        const auto written = writer.writeVersion(version->id, versionLocalizations, target, versionTexts);
        // The result records what happened to the version localization; whether the app-info one
        // was created or updated is not reported.
        results.push_back(
            JSON{{"locale", target}, {"versionLocalization", written.created ? "created" : "updated"}});
        if (appInfo)
            writer.writeAppInfo(appInfo->id, appInfoLocalizations, target, infoTexts.texts);
    }

    // The parentheses list the chosen fields, including skipped ones, which the next sentence then
    // takes back. For {name, keywords} without en-US app info it reads "(keywords, name)" and then
    // "Skipped name: ...".
    std::string summary = "Expanded en-US into " + text::joined(kTargets, ", ") + " (" +
                          text::joined(std::vector<std::string>(fields.begin(), fields.end()), ", ") +
                          ") for " + app.attributes.name.value_or("(unknown)") + ".";
    if (!infoTexts.skipped.empty()) {
        summary += " Skipped " + text::joined(infoTexts.skipped, ", ") +
                   ": no en-US app info localization to copy from.";
    }
    return ToolOutcome::success(prettyJSON(JSON{{"results", std::move(results)}, {"summary", summary}}));
}

}  // namespace vantrel::mcp
