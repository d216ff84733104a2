// Core/Foundation/Files.hpp
//
// The file rules of the system. Small files are written whole: a temporary sibling created with the
// final mode before any byte is written, flushed to disk, then renamed over the target, so a reader
// sees the old file or the new one, whole. Trees of many small files (the metadata folder) are written
// the same way without the flushes (Flush::none); their writer flushes the folders it wrote once, at
// the end, with flushFolder. Folders the system creates get mode 0700; folders that
// already exist keep theirs. Names from outside input become path components only after
// isPlainPathComponent.
//
// Errors: FileError with the path and the system's reason. Reads of a missing file give absent; a file
// that exists but cannot be read throws.
//
// Thread-safety: free functions; callers serialise writers of one file.
#pragma once

#include <sys/types.h>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace vantrel::files {

class FileError : public std::runtime_error {
public:
    FileError(std::filesystem::path path, std::string reason);
    const std::filesystem::path& path() const noexcept { return path_; }
    const std::string& reason() const noexcept { return reason_; }

private:
    std::filesystem::path path_;
    std::string reason_;
};

enum class Flush {
    fileAndFolder,  // the file before the rename, its folder after: the write survives a crash
    none,           // the caller flushes the folder later
};

// Writes `bytes` to `target` atomically with the given mode (0600 by default). Creates missing parent
// folders with 0700. `stillCurrent`, when given, runs just before the rename; when it returns false
// the temporary file is removed, the target is left as it was and the call returns false. Once the
// rename has happened the write has succeeded: a folder flush that fails after it is not an error.
// Throws FileError.
bool writeFileAtomically(const std::filesystem::path& target, std::string_view bytes, mode_t mode = 0600,
                         Flush flush = Flush::fileAndFolder, const std::function<bool()>& stillCurrent = {});

// Flushes a folder's entries (names created, replaced or removed in it) to disk. Throws FileError.
void flushFolder(const std::filesystem::path& folder);

// The whole file, or absent when it does not exist. Throws FileError when it exists but cannot be read
// (a folder, no permission, an I/O error).
std::optional<std::string> readFileIfExists(const std::filesystem::path& path);

// Large enough for any of the small files below, small enough to hold in memory without care.
inline constexpr std::size_t kSmallFileLimit = 4 * 1024 * 1024;

// The small files the system keeps (credentials, hand-off, contexts, the usage ledger, client
// configurations), where anyone with the folder may have put a FIFO, a device or a huge file: read only
// when a regular file, opened without blocking, up to `maxBytes`. Absent when missing; FileError when
// not a regular file, larger than the cap, or unreadable.
std::optional<std::string> readSmallFileIfExists(const std::filesystem::path& path,
                                                 std::size_t maxBytes = kSmallFileLimit);

// Creates `folder` and its missing parents; every folder created here gets `mode`. Throws FileError.
void createFolders(const std::filesystem::path& folder, mode_t mode = 0700);

// True when `name` is one plain path component: not empty, not "." or "..", no "/" and no NUL.
// Leading dots are allowed unless `allowLeadingDot` is false.
bool isPlainPathComponent(std::string_view name, bool allowLeadingDot = true);

}  // namespace vantrel::files
