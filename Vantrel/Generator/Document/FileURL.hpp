// Vantrel/Generator/Document/FileURL.hpp
//
// The file URLs a design names (pictures, screenshots) in its coding form: a path is written as its
// "file:" URL, percent-encoded; reading accepts any valid "file:" URL and throws JSONDecodeError
// (data corrupted) for a text that is not one.
//
// Thread-safety: pure functions over values.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "Core/Foundation/JSON.hpp"

namespace vantrel::app {

using FileURL = std::filesystem::path;

std::string fileURLString(const FileURL& path);
FileURL readFileURL(const JSONReader& reader);
// Absent or null gives none.
std::optional<FileURL> readOptionalFileURL(const JSONReader& object, std::string_view key);
void putFileURL(JSON& object, const char* key, const std::optional<FileURL>& url);

}  // namespace vantrel::app
