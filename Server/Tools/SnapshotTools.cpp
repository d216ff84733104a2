/*
 * Saves an app's metadata as a named local snapshot and lists the snapshots already saved. Both
 * tools resolve the app first and use its bundle id as the key into a store opened on the same
 * default directory, which is how the list finds what the other tool saved. App Store Connect is
 * only read here; the lasting effect is the file the store writes. The saved text is the
 * pretty-printed payload itself, and its path and size are reported back.
 */
#include "Server/Tools/SnapshotTools.hpp"

#include <chrono>

#include "Core/Foundation/Time.hpp"
#include "Server/Snapshots/MetadataSnapshotStore.hpp"
#include "Server/ToolContract/Tool.hpp"
#include "Server/ToolSupport/AppResolution.hpp"
#include "Server/ToolSupport/MetadataPayload.hpp"
#include "Server/ToolSupport/ToolArguments.hpp"

namespace vantrel::mcp {

namespace {

// 2026-03-01_09-15-00Z: the time in UTC, sortable and without characters that trouble file names.
std::string defaultSnapshotName() {
    std::string name = iso8601(std::chrono::system_clock::now());
    // Swaps single characters in place, so length and field order stay as they were and text order
    // remains time order. For example, 09:15:00 becomes 09-15-00.
    for (char& c : name) {
        if (c == ':')
            c = '-';
        else if (c == 'T')
            c = '_';
    }
    return name;
}

// How the summaries name the app: its name, or the bundle id when App Store Connect gives none.
std::string appLabel(const ASCResource<ASCAppAttributes>& app, const std::string& bundleId) {
    return app.attributes.name.value_or(bundleId);
}

// The name is optional here; run supplies the timestamp when it is left out.
const ArgumentList& snapshotMetadataArguments() {
    static const ArgumentList list =
        ArgumentList{
            appArgument(),
            ToolArgument::string("name", "Snapshot name (filename-safe). Defaults to ISO-8601 timestamp."),
        }
            .refusingUndeclared();
    return list;
}

}  // namespace

ToolDescriptor SnapshotMetadataTool::descriptor() {
    return ToolDescriptor{"vantrel_snapshot_metadata",
                          "Save the app's current ASC metadata to a local\n"
                          "JSON file under\n"
                          "`~/.local/share/Pondrel/...`,\n"
                          "named for easy retrieval. Default name is an\n"
                          "ISO-8601 timestamp. The payload shape matches\n"
                          "`vantrel_pull_metadata` so snapshots can be\n"
                          "diffed against each other or against live ASC.",
                          JSONValue(snapshotMetadataArguments().schema())};
}

ToolOutcome SnapshotMetadataTool::run(const ASCClientProtocol& client, const JSONValue& given) {
    const ToolArguments arguments(snapshotMetadataArguments(), given);
    const std::string query = requireAppQuery(arguments);
    // A missing name and an empty one are treated alike.
    std::string name = optionalString(arguments, "name").value_or("");
    if (name.empty())
        name = defaultSnapshotName();
    // Runs on the default name as well as on a given one, and before the first request, so an
    // unusable name costs no network reads.
    requireUsableSnapshotName(name);

    const auto app = resolveApp(client, query, AppUse::read);
    // The bundle id is required because the store files snapshots under it; the list tool derives
    // its key the same way.
    const std::string bundleId = requireSnapshotBundleId(app);
    // The whole payload is fetched and turned into text before the store is touched, so a failed
    // fetch leaves no new snapshot.
    const std::string payload = prettyJSON(fetchMetadataPayload(client, app));
    const auto file =
        MetadataSnapshotStore(MetadataSnapshotStore::defaultDirectory()).save(bundleId, name, payload);

    // Size of the text in bytes, not characters: an accented letter in UTF-8 counts as two or
    // more.
    const auto bytes = static_cast<std::int64_t>(payload.size());
    const std::string summary = "Saved snapshot '" + name + "' for " + appLabel(app, bundleId) + " (" +
                                std::to_string(bytes) + " bytes) at " + file.string() + ".";
    // Returns the place and size of the snapshot rather than its content, which keeps the reply
    // short.
    return ToolOutcome::success(
        prettyJSON(JSON{{"app", appNameObject(app)},
                        {"snapshot", {{"name", name}, {"path", file.string()}, {"bytes", bytes}}},
                        {"summary", summary}}));
}

namespace {

const ArgumentList& listMetadataSnapshotsArguments() {
    static const ArgumentList list{
        appArgument(),
    };
    return list;
}

}  // namespace

ToolDescriptor ListMetadataSnapshotsTool::descriptor() {
    return ToolDescriptor{"vantrel_list_metadata_snapshots",
                          "List all saved metadata snapshots for an app, newest first.",
                          JSONValue(listMetadataSnapshotsArguments().schema())};
}

ToolOutcome ListMetadataSnapshotsTool::run(const ASCClientProtocol& client, const JSONValue& given) {
    const ToolArguments arguments(listMetadataSnapshotsArguments(), given);
    const auto app = resolveApp(client, requireAppQuery(arguments), AppUse::read);
    const std::string bundleId = requireSnapshotBundleId(app);
    // The order comes from the store; the loop below keeps it, so the newest-first promise in the
    // description rests on list().
    const auto entries = MetadataSnapshotStore(MetadataSnapshotStore::defaultDirectory()).list(bundleId);

    JSON snapshots = JSON::array();
    for (const auto& entry : entries)
        snapshots.push_back(JSON{{"name", entry.name}, {"modifiedAt", snapshotTimeText(entry.modifiedAt)}});
    // Counted from the entries because snapshots is moved into the reply.
    const auto count = static_cast<std::int64_t>(entries.size());
    return ToolOutcome::success(prettyJSON(
        JSON{{"app", appNameObject(app)},
             {"snapshots", std::move(snapshots)},
             {"count", count},
             {"summary", std::to_string(count) + " snapshot(s) for " + appLabel(app, bundleId) + "."}}));
}

}  // namespace vantrel::mcp
