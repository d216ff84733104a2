// Vantrel/Foundation/Trash.hpp
//
// Moves a file or folder to the user's Trash (the freedesktop trash of its file system). The trash
// folders of the home trash are created first, so a fresh home has them; a move that lands anywhere
// but a trash's "files" folder (Qt's fallback into the working folder) is undone where possible and
// reported as a failure.
//
// Errors: none thrown; false when the item stays where it was or did not reach a trash.
//
// Thread-safety: any thread.
#pragma once

#include <filesystem>

namespace vantrel::app {

bool moveToTrash(const std::filesystem::path& item);

}  // namespace vantrel::app
