/*
 * Reads an app's store texts and either returns them or checks them against a table of field
 * rules. Both tools take the same path: parse the arguments, resolve the app for reading, choose a
 * version on the platform, then fetch the texts, which come in one set belonging to the version
 * and another belonging to the app info. The pull falls back to a recent version when none is
 * editable, while the validation insists on an editable one. The validation merges the two sets by
 * locale before applying the rules, so each locale is judged as a whole.
 */
#include "Server/Tools/MetadataReadTools.hpp"

#include <set>

#include "Core/Foundation/Text.hpp"
#include "Core/Metadata/FieldType.hpp"
#include "Server/ToolContract/Tool.hpp"
#include "Server/ToolSupport/AppResolution.hpp"
#include "Server/ToolSupport/MetadataPayload.hpp"
#include "Server/ToolSupport/PlatformArgument.hpp"
#include "Server/ToolSupport/ToolArguments.hpp"

namespace vantrel::mcp {

namespace {

// No value means that the caller gave no list and no filter applies. An empty list is different:
// it gives an empty set, which lets no locale through in the validation. Repeated locales collapse
// into one.
std::optional<std::set<std::string>> localeFilter(const ToolArguments& arguments) {
    auto list = optionalStringArray(arguments, "locales");
    if (!list)
        return std::nullopt;
    return std::set<std::string>(list->begin(), list->end());
}

// Ties a text to its length limit and to what an empty value means. The key is used both to find
// the text in the per-locale map and to name the field in a finding. Required is tested before
// recommended, so a field with both flags yields a single ERROR when empty.
struct FieldRule {
    const char* key;
    FieldType field;
    bool required;
    bool recommended;
};

// The keys must match those ValidateMetadataTool::run writes into its map, since a key not found
// there counts as an empty text. The order of the rows is the order of the findings within a
// locale. An empty promotionalText has neither flag and yields no finding; only its length is
// checked.
const FieldRule kRules[] = {
    {"name", FieldType::name, true, true},
    {"subtitle", FieldType::subtitle, false, true},
    {"description", FieldType::description, true, true},
    {"keywords", FieldType::keywords, false, true},
    {"promotionalText", FieldType::promotionalText, false, false},
    {"whatsNew", FieldType::releaseNotes, false, true},
};

const ArgumentList& pullMetadataArguments() {
    static const ArgumentList list{
        appArgument("App name (case-insensitive) or bundle ID. Required."),
        ToolArgument::strings(
            "locales", "Optional. Subset of locales to fetch (e.g. ['en-US','de-DE']). Defaults to all."),
        platformArgument("Target platform: IOS (default), MAC_OS, TV_OS, or VISION_OS. For multi-platform "
                         "apps, pass MAC_OS to read the macOS version's fields instead of iOS."),
    };
    return list;
}

}  // namespace

ToolDescriptor PullMetadataTool::descriptor() {
    return ToolDescriptor{"vantrel_pull_metadata",
                          "Fetch the current App Store Connect metadata for an app —\n"
                          "all locales, all editable fields, current version state.\n"
                          "Read-only; never mutates ASC.",
                          JSONValue(pullMetadataArguments().schema())};
}

// The app query and the locale list are read before the app is resolved, and the version is chosen
// before any texts are fetched, because the fetch needs the ids of both.
ToolOutcome PullMetadataTool::run(const ASCClientProtocol& client, const JSONValue& given) {
    const ToolArguments arguments(pullMetadataArguments(), given);
    const std::string query = requireAppQuery(arguments);
    const auto filter = localeFilter(arguments);
    const auto app = resolveApp(client, query, AppUse::read);
    // The result is dereferenced unchecked, so platformArg must return a name that
    // platformFromRawValue knows. A platform added to one has to be added to the other.
    const auto platform = *platformFromRawValue(platformArg(arguments));
    // May return a version that cannot be edited; the editable flag tells which kind it is and
    // decides the note in the summary. The error below is thrown only when there is neither.
    const auto chosen = editableOrRecentVersion(client, app.id, platform);
    if (!chosen)
        throw ToolError::noEditableVersion();
    // Refers into chosen, which therefore has to stay alive until the answer is built.
    const auto& version = chosen->version;
    const LocaleTexts texts = fetchLocaleTexts(client, app.id, version.id);
    JSON locales = localesObject(texts, filter, true);

    // The number of locales is read here, before the object is moved into the answer.
    std::string summary = app.attributes.name.value_or("(unknown)") + " — version " +
                          version.attributes.versionString.value_or("?") + " (" +
                          version.attributes.appStoreState.value_or("?") + ") — " +
                          std::to_string(locales.size()) + " locale(s) returned";
    // Tells the caller that the texts can be read but not changed at present, which the version
    // number alone would not show.
    if (!chosen->editable) {
        summary +=
            " (read-only — no editable version exists right now; this is the most recent "
            "shipped/in-review release)";
    }
    summary += ".";
    return ToolOutcome::success(prettyJSON(JSON{{"app", appObject(app)},
                                                {"version", versionObject(version)},
                                                {"locales", std::move(locales)},
                                                {"summary", summary}}));
}

namespace {

const ArgumentList& validateMetadataArguments() {
    static const ArgumentList list{
        appArgument("App name (case-insensitive) or bundle ID. Required."),
        ToolArgument::strings(
            "locales", "Optional. Subset of locales to validate (e.g. ['en-US','de-DE']). Defaults to all."),
        platformArgument(
            "Target platform: IOS (default), MAC_OS, TV_OS, or VISION_OS. For multi-platform apps — when "
            "iOS is in review the editable version is macOS, so pass MAC_OS to validate that one."),
    };
    return list;
}

}  // namespace

ToolDescriptor ValidateMetadataTool::descriptor() {
    return ToolDescriptor{"vantrel_validate_metadata",
                          "Dry-run validation of the editable AppStoreVersion +\n"
                          "AppInfo localizations against ASC's per-field rules.\n"
                          "Per (locale, field), reports:\n"
                          "  · ERROR — exceeds Apple's char limit, or required\n"
                          "    field is empty (name, description).\n"
                          "  · WARN — recommended field is empty (subtitle,\n"
                          "    keywords, whatsNew).\n"
                          "No writes. Use before bulk push / translate to catch\n"
                          "char-limit overruns that would otherwise leave a\n"
                          "locale set half-updated.",
                          JSONValue(validateMetadataArguments().schema())};
}

// Collects the texts per locale, applies the rules to each one and totals the findings. Unlike the
// pull, it does not fall back to a version that is already shipped or in review.
ToolOutcome ValidateMetadataTool::run(const ASCClientProtocol& client, const JSONValue& given) {
    const ToolArguments arguments(validateMetadataArguments(), given);
    const std::string query = requireAppQuery(arguments);
    const auto filter = localeFilter(arguments);
    const auto app = resolveApp(client, query, AppUse::read);
    const auto platform = *platformFromRawValue(platformArg(arguments));
    const auto version = requireEditableVersion(client, app.id, platform);
    const LocaleTexts texts = fetchLocaleTexts(client, app.id, version.id);

    // Without a filter every locale passes; otherwise only the listed ones do.
    auto admitted = [&](const std::string& locale) { return !filter || filter->contains(locale); };
    // Maps a locale to its texts by field key. Being ordered maps, they report locales in the same
    // sorted order on each run. A locale found in just one of the two sets keeps the other set's
    // keys missing: one with only version texts has no "name" and gets a required_empty error.
    std::map<std::string, std::map<std::string, std::string>> fields;
    for (const auto& localization : texts.versionLocalizations) {
        const auto& a = localization.attributes;
        if (!admitted(a.locale))
            continue;
        auto& entry = fields[a.locale];
        entry["description"] = a.description.value_or("");
        entry["keywords"] = a.keywords.value_or("");
        entry["promotionalText"] = a.promotionalText.value_or("");
        entry["whatsNew"] = a.whatsNew.value_or("");
    }
    for (const auto& localization : texts.appInfoLocalizations) {
        const auto& a = localization.attributes;
        if (!admitted(a.locale))
            continue;
        // Extends the entry made by the loop above, or starts a new one if the version has no
        // texts in this locale.
        auto& entry = fields[a.locale];
        entry["name"] = a.name.value_or("");
        entry["subtitle"] = a.subtitle.value_or("");
    }

    std::int64_t errors = 0;
    std::int64_t warnings = 0;
    JSON locales = JSON::object();
    // Inside this loop, texts is the map of one locale and hides the fetched LocaleTexts of the
    // same name.
    for (const auto& [locale, texts] : fields) {
        JSON issues = JSON::array();
        for (const FieldRule& rule : kRules) {
            const auto found = texts.find(rule.key);
            const std::string value = found == texts.end() ? std::string() : found->second;
            const std::string key = rule.key;
            if (!value.empty()) {
                const auto limit = static_cast<std::int64_t>(maxLength(rule.field));
                // Length is counted in graphemes, so a letter with a combining accent counts once.
                // A text exactly at the limit passes: with a limit of 30, 30 characters give no
                // finding and 31 give an error with actual 31.
                const auto actual = static_cast<std::int64_t>(text::graphemeCount(value));
                if (actual > limit) {
                    issues.push_back(
                        JSON{{"field", key},
                             {"severity", "ERROR"},
                             {"rule", "char_limit"},
                             {"limit", limit},
                             {"actual", actual},
                             {"message", key + " exceeds " + std::to_string(limit) +
                                             " chars (actual: " + std::to_string(actual) + ")"}});
                    ++errors;
                }
            } else if (rule.required) {
                issues.push_back(JSON{{"field", key},
                                      {"severity", "ERROR"},
                                      {"rule", "required_empty"},
                                      {"message", key + " is required but empty"}});
                ++errors;
            } else if (rule.recommended) {
                issues.push_back(
                    JSON{{"field", key},
                         {"severity", "WARN"},
                         {"rule", "recommended_empty"},
                         {"message",
                          key + " is empty (recommended for ASO / required for updates if releaseNotes)"}});
                ++warnings;
            }
        }
        // The count is taken before the issues are moved into the object. A locale without
        // findings still gets an entry, with an empty list and a count of 0.
        const auto count = static_cast<std::int64_t>(issues.size());
        locales[locale] = JSON{{"issues", std::move(issues)}, {"issueCount", count}};
    }

    // Counts the locales checked, not those with findings. If one of two locales has two errors,
    // the summary says "2 error(s) across 2 locale(s)".
    const auto localeCount = static_cast<std::int64_t>(fields.size());
    // Errors alone decide between FAIL and OK, by the same test as "ok" in the totals. Warnings
    // are counted but never change the verdict.
    const std::string summary =
        errors > 0 ? "FAIL — " + std::to_string(errors) + " error(s) across " + std::to_string(localeCount) +
                         " locale(s) would block push. Plus " + std::to_string(warnings) + " warning(s)."
                   : "OK — " + std::to_string(localeCount) +
                         " locale(s) pass char-limit + required-field validation. " +
                         std::to_string(warnings) + " warning(s) — review but not blocking.";
    return ToolOutcome::success(prettyJSON(
        JSON{{"app", appObject(app)},
             {"version", versionObject(version)},
             {"locales", std::move(locales)},
             {"totals",
              {{"errors", errors}, {"warnings", warnings}, {"locales", localeCount}, {"ok", errors == 0}}},
             {"summary", summary}}));
}

}  // namespace vantrel::mcp
