// Core/Screenshots/LocalScreenshotScanner.hpp
//
// The newest local screenshot per display type of one locale, from the metadata folder's
// "screenshots/generated" and "screenshots/manual" folders (images without a device folder count as
// APP_IPHONE_67). The locale compares exactly. Ties in modification time go to the smaller path; an
// unreadable time counts as the most distant past.
//
// Errors: never throws; missing folders and unreadable entries are passed over.
//
// Thread-safety: a pure function over the file system.
#pragma once

#include <filesystem>
#include <string_view>
#include <vector>

namespace vantrel::LocalScreenshotScanner {

// At most one file per display type, in ScreenshotDisplayType::preferredOrder (unlisted types last).
std::vector<std::filesystem::path> scan(const std::filesystem::path& metadataRoot,
                                        std::string_view sourceLocale);

}  // namespace vantrel::LocalScreenshotScanner
