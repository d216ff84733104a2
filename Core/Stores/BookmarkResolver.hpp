// Core/Stores/BookmarkResolver.hpp
//
// Bookmarks of folders the user chose, so the application finds them again in a later run. Linux has
// no bookmark service, so the bytes are a small JSON record of the absolute path and the folder's
// identity (device and inode). Resolving finds the folder at its path; else, after a rename within
// the same parent, by its identity (stale). A different folder now standing at the old path is not
// the bookmarked one and is never adopted: that resolves as not found.
//
// Errors: BookmarkError for a path that does not exist, bytes that are not a bookmark, and a folder
// that cannot be found any more.
//
// Thread-safety: free functions over their arguments.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

namespace vantrel {

class BookmarkError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct BookmarkResolver {
    struct Resolved {
        std::filesystem::path url;
        bool isStale = false;
    };

    static std::string makeBookmark(const std::filesystem::path& url);
    static Resolved resolveURL(std::string_view bookmark);
};

}  // namespace vantrel
