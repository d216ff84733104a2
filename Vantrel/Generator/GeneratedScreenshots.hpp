// Vantrel/Generator/GeneratedScreenshots.hpp
//
// Where the generator's PNGs go and how they are written:
// <metadata folder>/screenshots/generated/<design folder>/<device folder>/<locale>.png.
//
// The design folder is the design name's slug, the caller's fallback when that is empty. A slug the
// screenshot push would read as a locale (an App Store locale code in any letter case) or as a display
// type (a device alias, anything starting "app-") gets "design-" in front, so a design named "Hi" is
// not uploaded as Hindi, nor one named "Mac" as desktop screenshots.
//
// A PNG is written whole: a temporary sibling at mode 0644 renamed over the target, unflushed (the
// action flushes its folders once at its end). A symbolic link at the target fails the file and stays
// as it was. New folders get 0700.
//
// Errors: files::FileError from createFolder and writePNG. Thread-safety: free functions; one writer
// per file.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "Vantrel/Generator/Document/CanvasKind.hpp"

namespace vantrel::app::GeneratedScreenshots {

std::string designFolderName(std::string_view designName, std::string_view fallback);
std::filesystem::path folder(const std::filesystem::path& metadataRoot, const std::string& designFolder,
                             CanvasKind kind);
// The folder relative to the metadata root, as messages show it: "<design>/<device>".
std::string shownFolder(const std::string& designFolder, CanvasKind kind);
// True when <metadata folder>/screenshots/generated/<design folder> holds anything but folders, at any
// depth, or cannot be read through.
bool designFolderHoldsFiles(const std::filesystem::path& metadataRoot, const std::string& designFolder);
void createFolder(const std::filesystem::path& folder);
void writePNG(const std::filesystem::path& file, std::string_view bytes);

}  // namespace vantrel::app::GeneratedScreenshots
