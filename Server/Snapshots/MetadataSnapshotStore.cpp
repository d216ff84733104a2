/*
 * Keeps snapshot payloads as JSON files in one folder per bundle id. Saving and listing pass their
 * names through the same check before a path is built from them, so a refused name never touches
 * the disk. Listing reads the folder itself, taking names and dates from the files, with no index
 * to keep in step. The free functions at the end make the same check but answer with a ToolError,
 * and so belong before a call to the store.
 */
#include "Server/Snapshots/MetadataSnapshotStore.hpp"

#include <sys/stat.h>
#include <algorithm>
#include <stdexcept>
#include <system_error>

#include "Core/Foundation/Files.hpp"
#include "Core/Foundation/Paths.hpp"
#include "Server/ToolContract/Tool.hpp"

namespace vantrel::mcp {

namespace fs = std::filesystem;

namespace {

void requireUsable(std::string_view name, const char* what) {
    if (!MetadataSnapshotStore::isUsableName(name))
        throw std::invalid_argument(std::string("not a plain ") + what + ": " + argumentExcerpt(name));
}

std::optional<TimePoint> modificationTime(const fs::path& file) {
    struct stat status {};
    if (::stat(file.c_str(), &status) != 0)
        return std::nullopt;
    // The two parts are joined at nanosecond precision first, then cut to the clock's own tick.
    const auto since =
        std::chrono::seconds(status.st_mtim.tv_sec) + std::chrono::nanoseconds(status.st_mtim.tv_nsec);
    return TimePoint(std::chrono::duration_cast<TimePoint::duration>(since));
}

}  // namespace

MetadataSnapshotStore::MetadataSnapshotStore(fs::path directory) : directory_(std::move(directory)) {}

fs::path MetadataSnapshotStore::defaultDirectory() {
    return paths::sharedSupportFolder() / "snapshots";
}

bool MetadataSnapshotStore::isUsableName(std::string_view name) {
    // A leading dot would hide the file and could meet the atomic writer's temporary siblings, whose
    // names add some 25 bytes to the file's.
    return name.size() <= kMaxNameBytes && files::isPlainPathComponent(name, false);
}

fs::path MetadataSnapshotStore::snapshotFile(const std::string& bundleId, const std::string& name) const {
    requireUsable(bundleId, "bundle id");
    requireUsable(name, "snapshot name");
    // Appended as text, since replace_extension would turn the name "1.2" into "1.json"; list()
    // strips only the last extension and so gets "1.2" back.
    return directory_ / bundleId / (name + ".json");
}

fs::path MetadataSnapshotStore::save(const std::string& bundleId, const std::string& name,
                                     std::string_view payload) const {
    const fs::path file = snapshotFile(bundleId, name);
    // The folder must exist first, because the writer puts its temporary file beside the target.
    files::createFolders(file.parent_path(), 0700);
    files::writeFileAtomically(file, payload, 0600);
    return fs::absolute(file);
}

std::vector<MetadataSnapshotEntry> MetadataSnapshotStore::list(const std::string& bundleId) const {
    requireUsable(bundleId, "bundle id");
    std::vector<MetadataSnapshotEntry> entries;
    std::error_code error;
    fs::directory_iterator it(directory_ / bundleId, error);
    // One error code serves opening and stepping: a missing folder skips the loop, and a failure
    // midway ends it with the entries read so far.
    for (; !error && it != fs::directory_iterator(); it.increment(error)) {
        const fs::path& path = it->path();
        if (path.extension() != ".json")
            continue;
        entries.push_back({path.stem().string(), modificationTime(path)});
    }
    // Times 10, absent and 20 come out as 20, 10, absent. Two absent dates compare false both
    // ways, which the sort needs and which keeps their folder order.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const MetadataSnapshotEntry& a, const MetadataSnapshotEntry& b) {
                         // Absent dates count as the earliest, so they come last.
                         return a.modifiedAt.has_value() && (!b.modifiedAt || *a.modifiedAt > *b.modifiedAt);
                     });
    return entries;
}

std::string snapshotTimeText(const std::optional<TimePoint>& modifiedAt) {
    // The earliest date does not fit the clock's range, so it is written by hand.
    return modifiedAt ? iso8601(*modifiedAt) : "0001-01-01T00:00:00Z";
}

void requireUsableSnapshotName(const std::string& name) {
    if (!MetadataSnapshotStore::isUsableName(name)) {
        throw ToolError::badArgument("Snapshot name '" + argumentExcerpt(name) +
                                     "' cannot be used as a file name — give one plain name of at most " +
                                     std::to_string(MetadataSnapshotStore::kMaxNameBytes) +
                                     " bytes without '/' or a leading '.', other than '.' and '..'.");
    }
}

std::string requireSnapshotBundleId(const ASCResource<ASCAppAttributes>& app) {
    // An absent id and an empty one are refused alike.
    const std::string bundleId = app.attributes.bundleId.value_or("");
    if (bundleId.empty())
        throw ToolError::badArgument("App resolved but has no bundleId on ASC.");
    if (!MetadataSnapshotStore::isUsableName(bundleId)) {
        throw ToolError::badArgument("The bundleId '" + argumentExcerpt(bundleId) +
                                     "' from ASC cannot name a snapshot folder.");
    }
    return bundleId;
}

}  // namespace vantrel::mcp
