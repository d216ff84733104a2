// Core/Foundation/SmallFile.hpp
//
// Reading the small files the system keeps (credentials, hand-off, contexts, the usage ledger, client
// configurations) when anyone with access to the folder may have put something else in their place: a
// FIFO, a device or a huge file. Only a regular file is read, it is opened without blocking (opening a
// FIFO never waits for a writer), and no more than `maxBytes` are read.
//
// Errors: files::FileError naming the path: not a regular file, larger than the cap, or the system's
// reason. A missing file (or a missing folder on the way) gives absent.
//
// Thread-safety: free function; no shared state.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

#include "Foundation/Files.hpp"

namespace vantrel::files {

// Large enough for any file of the kinds above, small enough to hold in memory without care.
inline constexpr std::size_t kSmallFileLimit = 4 * 1024 * 1024;

std::optional<std::string> readSmallFileIfExists(const std::filesystem::path& path,
                                                 std::size_t maxBytes = kSmallFileLimit);

}  // namespace vantrel::files
