// Server/Snapshots/MetadataSnapshotStore.hpp
//
// Saved copies of an app's metadata payload: {directory}/{bundle id}/{name}.json, one file per
// snapshot, its time the file's modification time. Snapshot names and bundle ids become path
// components, so each must be one plain name (no "/", no NUL, not "." or "..", no leading dot) of at
// most kMaxNameBytes, so that the file and the writer's temporary sibling beside it both stay within
// a file name's length, before it names a file or folder; the snapshot tools check this first with the
// texts below.
//
// Errors: save throws files::FileError when the folder cannot be created or the file cannot be
// written; an earlier snapshot of that name then stays whole. list never throws. Every operation throws
// std::invalid_argument for a name or bundle id that is no plain name (the tools refuse those before).
//
// Thread-safety: a plain value; each save replaces its file atomically, so two writers of one name
// leave the later file whole.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Core/Client/ASCClientProtocol.hpp"
#include "Core/Foundation/Time.hpp"

namespace vantrel::mcp {

struct MetadataSnapshotEntry {
    std::string name;                     // the file name without ".json"
    std::optional<TimePoint> modifiedAt;  // absent when unreadable: the earliest date, listed last
};

class MetadataSnapshotStore {
public:
    explicit MetadataSnapshotStore(std::filesystem::path directory);

    // The shared support folder's "snapshots", computed on each call (it follows HOME and XDG_DATA_HOME).
    static std::filesystem::path defaultDirectory();
    const std::filesystem::path& directory() const noexcept { return directory_; }

    static constexpr std::size_t kMaxNameBytes = 200;

    // True when `name` may name a snapshot file or an app's folder.
    static bool isUsableName(std::string_view name);

    std::filesystem::path snapshotFile(const std::string& bundleId, const std::string& name) const;
    // Creates the app's folder (0700) when missing and writes the file atomically (0600), replacing a
    // snapshot of the same name. Returns the file's location.
    std::filesystem::path save(const std::string& bundleId, const std::string& name,
                               std::string_view payload) const;
    // The snapshots whose file extension is exactly "json", newest first; equal times keep the folder's
    // order. A missing or unreadable folder lists nothing and is not created.
    std::vector<MetadataSnapshotEntry> list(const std::string& bundleId) const;

private:
    std::filesystem::path directory_;
};

// "modifiedAt" as the tools write it: ISO 8601 in UTC with whole seconds, the earliest date for absent.
std::string snapshotTimeText(const std::optional<TimePoint>& modifiedAt);

// The tools' checks before a name or bundle id reaches the store: ToolError::badArgument naming the
// refused text. The bundle id must be present and non-empty ("App resolved but has no bundleId on ASC.").
void requireUsableSnapshotName(const std::string& name);
std::string requireSnapshotBundleId(const ASCResource<ASCAppAttributes>& app);

}  // namespace vantrel::mcp
