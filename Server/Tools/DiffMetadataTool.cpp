/*
 * Compares two sets of store texts, locale by locale and field by field, and answers with one JSON
 * document of differences. A run checks its arguments, resolves the app, loads the "before" side
 * from the snapshot directory and then the "after" side, from a second snapshot file or through
 * the client. Both sides are reduced to the same kind of locale table first, so a saved file and a
 * live answer go through one comparison.
 */
#include "Server/Tools/DiffMetadataTool.hpp"

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "Core/Foundation/Files.hpp"
#include "Core/Foundation/Text.hpp"
#include "Server/Snapshots/MetadataSnapshotStore.hpp"
#include "Server/ToolContract/Tool.hpp"
#include "Server/ToolSupport/AppResolution.hpp"
#include "Server/ToolSupport/MetadataPayload.hpp"
#include "Server/ToolSupport/ToolArguments.hpp"

namespace vantrel::mcp {

namespace {

// The order here is the order of a locale's entries in "changes". A field outside this list is not
// compared even when both payloads hold it. The tool's description names the same eight fields, so
// change the two together.
const char* const kComparedFields[] = {"name",     "subtitle",   "description", "keywords", "promotionalText",
                                       "whatsNew", "supportUrl", "marketingUrl"};

// A payload's locales, or none when the payload or its "locales" is no object.
JSON localeTable(const JSON& payload) {
    // A payload of the wrong shape is no error: it counts as having no locales, and each locale of
    // the other side is then reported as added or removed.
    if (payload.is_object()) {
        const auto found = payload.find("locales");
        if (found != payload.end() && found->is_object())
            return *found;
    }
    return JSON::object();
}

// A field's text; a missing key, null or any other kind reads as the empty text.
std::string fieldText(const JSON& locale, const char* field) {
    if (!locale.is_object())
        return {};
    // Because absent and empty read alike, a subtitle missing on one side and "" on the other
    // gives no change entry.
    const auto found = locale.find(field);
    return found != locale.end() && found->is_string() ? found->get<std::string>() : std::string();
}

JSON readSnapshot(const std::filesystem::path& file) {
    // An absent file comes back as an empty optional, not as an exception, so it is turned into a
    // FileError here. run does not catch it, whereas a missing first snapshot becomes a
    // bad-argument error.
    auto text = files::readFileIfExists(file);
    if (!text)
        throw files::FileError(file, std::string("cannot open: ") + std::strerror(ENOENT));
    return parseJSON(*text);
}

const ArgumentList& diffMetadataArguments() {
    // Built once, on the first call. The descriptor's schema and the argument parsing in run both
    // use this list, so what is advertised and what is read stay in step.
    static const ArgumentList list{
        appArgument(),
        ToolArgument::string("snapshot", "Snapshot name (the `before` side of the diff). Required.")
            .required(),
        ToolArgument::string(
            "against_snapshot",
            "Optional. Another snapshot name to diff against (the `after` side). Default: live ASC "
            "state."),
    };
    return list;
}

}  // namespace

ToolDescriptor DiffMetadataTool::descriptor() {
    return ToolDescriptor{"vantrel_diff_metadata",
                          "Compare a saved snapshot against the live ASC\n"
                          "metadata (or against another snapshot, via\n"
                          "`against_snapshot`). Returns per-(locale, field)\n"
                          "changes plus locale add/remove deltas. Tracked\n"
                          "fields: name, subtitle, description, keywords,\n"
                          "promotionalText, whatsNew, supportUrl,\n"
                          "marketingUrl.",
                          JSONValue(diffMetadataArguments().schema())};
}

ToolOutcome DiffMetadataTool::run(const ASCClientProtocol& client, const JSONValue& given) {
    const ToolArguments arguments(diffMetadataArguments(), given);
    const std::string query = requireAppQuery(arguments);
    const std::string snapshot = requireString(arguments, "snapshot");
    const std::optional<std::string> against = optionalString(arguments, "against_snapshot");
    // Both names are checked before the app is resolved, so an unusable one fails before the
    // client is used and before it can become part of a file path.
    requireUsableSnapshotName(snapshot);
    if (against)
        requireUsableSnapshotName(*against);

    const auto app = resolveApp(client, query, AppUse::read);
    const std::string bundleId = requireSnapshotBundleId(app);
    const MetadataSnapshotStore store(MetadataSnapshotStore::defaultDirectory());

    // Declared outside the try so that an absent file and an unreadable one meet in the single
    // check below. Parsing happens after that check, so a file that was read but does not parse is
    // not reported as "not found".
    std::optional<std::string> beforeText;
    try {
        beforeText = files::readFileIfExists(store.snapshotFile(bundleId, snapshot));
    } catch (const files::FileError&) {
        beforeText.reset();  // unreadable counts as not there
    }
    if (!beforeText) {
        throw ToolError::badArgument("Snapshot '" + argumentExcerpt(snapshot) + "' not found for " +
                                     bundleId + ". Use vantrel_list_metadata_snapshots to see what's saved.");
    }
    const JSON before = localeTable(parseJSON(*beforeText));

    // Loaded only after the first snapshot has been found and parsed, so a mistyped snapshot name
    // costs no metadata fetch.
    const JSON after = localeTable(against ? readSnapshot(store.snapshotFile(bundleId, *against))
                                           : fetchMetadataPayload(client, app));

    // Object members are held in ascending byte order, which for UTF-8 is code-point order.
    JSON changes = JSON::array();
    std::vector<std::string> common;
    std::vector<std::string> added;
    std::vector<std::string> removed;
    // With before = {de-DE, en-US} and after = {en-US, fr-FR}, this pass puts de-DE in removed and
    // en-US in common, and the pass over "after" puts fr-FR in added.
    for (const auto& [locale, fields] : before.items()) {
        if (!after.contains(locale)) {
            removed.push_back(locale);
            // A removed locale is listed once and its fields are skipped; otherwise each of its
            // non-empty texts would also show up as a change to "".
            continue;
        }
        common.push_back(locale);
        const JSON& afterFields = after.at(locale);
        for (const char* field : kComparedFields) {
            std::string from = fieldText(fields, field);
            std::string to = fieldText(afterFields, field);
            if (!text::canonicallyEqual(from, to))
                changes.push_back(JSON{{"locale", locale}, {"field", field}, {"from", from}, {"to", to}});
        }
    }
    for (const auto& [locale, fields] : after.items()) {
        if (!before.contains(locale))
            added.push_back(locale);
    }

    // Must be built before the result below, which moves changes away and would leave its size
    // unreliable. The common count includes locales without any difference.
    const std::string summary = std::to_string(changes.size()) + " field change(s) across " +
                                std::to_string(common.size()) + " common locale(s); " +
                                std::to_string(added.size()) + " added, " + std::to_string(removed.size()) +
                                " removed.";
    return ToolOutcome::success(
        prettyJSON(JSON{{"app", appNameObject(app)},
                        {"before", "snapshot:" + snapshot},
                        {"after", against ? "snapshot:" + *against : std::string("live ASC")},
                        {"changes", std::move(changes)},
                        {"addedLocales", added},
                        {"removedLocales", removed},
                        {"summary", summary}}));
}

}  // namespace vantrel::mcp
