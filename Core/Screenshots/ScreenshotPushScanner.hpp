// Core/Screenshots/ScreenshotPushScanner.hpp
//
// Turns a folder of screenshots into upload items. The locale comes from the first folder (or, failing
// that, the file's stem) that names a known locale, letter case forgiven; the display type from the
// first folder that names one ("APP_…" identifiers or the device aliases), else the caller's default.
// Hidden entries and the insides of packages (.app, .bundle and the like) are not visited; only
// regular files with a png, jpg or jpeg extension (any case) count.
//
// Errors: never throws; an image that cannot be placed becomes a warning ("<file>: <reason>"), a
// folder that cannot be opened the single warning "Folder unreadable: <path>".
//
// Thread-safety: pure functions over the file system; any number may run at once.
#pragma once

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "Core/Screenshots/ScreenshotPushItem.hpp"

namespace vantrel::ScreenshotPushScanner {

struct ScanResult {
    std::vector<ScreenshotPushItem> items;  // in enumeration order
    std::vector<std::string> warnings;      // in enumeration order
};

// The display type a folder of this name stands for ("APP_…" in any case, "-" read as "_", or a
// device alias such as "iphone-69" or "mac"), or none.
std::optional<std::string> canonicalDisplayType(std::string_view name);

ScanResult scan(const std::filesystem::path& root, std::string_view defaultDisplayType,
                const std::set<std::string, std::less<>>& knownLocales);

}  // namespace vantrel::ScreenshotPushScanner
