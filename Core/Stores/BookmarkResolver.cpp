/*
 * Stores a folder's path with its device and inode as JSON, and later accepts a path only if stat
 * reports the same pair. makeBookmark writes the record and resolveURL reads it, so key names and
 * version number must change in both together.
 */
#include "Core/Stores/BookmarkResolver.hpp"

#include <sys/stat.h>
#include <cerrno>
#include <cstring>
#include <optional>

#include "Core/Foundation/JSON.hpp"

namespace vantrel {
namespace {

struct Identity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    bool operator==(const Identity&) const = default;
};

// stat follows symbolic links, so a link has the identity of its target. When stat fails the
// result is empty, which equals no Identity, so callers can compare without testing first.
std::optional<Identity> identityOf(const std::filesystem::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return std::nullopt;
    return Identity{static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
}

}  // namespace

std::string BookmarkResolver::makeBookmark(const std::filesystem::path& url) {
    std::error_code error;
    // A relative path is tied to the current directory now, because a later run may start in
    // another one.
    auto absolute = std::filesystem::absolute(url, error).lexically_normal();
    if (error)
        throw BookmarkError("Can't make a bookmark of " + url.string() + ": " + error.message());
    // The root "/" has no file name either, but it must stay as it is, hence the last condition.
    if (absolute.has_filename() == false && absolute.has_parent_path() && absolute != absolute.root_path()) {
        absolute = absolute.parent_path();  // "a/b/" names the folder "a/b"
    }
    struct stat info {};
    if (::stat(absolute.c_str(), &info) != 0) {
        throw BookmarkError("Can't make a bookmark of " + absolute.string() + ": " + std::strerror(errno));
    }
    const JSON record{{"version", 1},
                      {"path", absolute.string()},
                      {"device", static_cast<std::uint64_t>(info.st_dev)},
                      {"inode", static_cast<std::uint64_t>(info.st_ino)}};
    return compactJSON(record);
}

BookmarkResolver::Resolved BookmarkResolver::resolveURL(std::string_view bookmark) {
    std::filesystem::path path;
    Identity identity;
    try {
        const JSON json = parseJSON(bookmark);
        const JSONReader reader(json);
        // Read first, so a record of another version is refused before its other fields are
        // interpreted.
        if (reader.get<std::int64_t>("version") != 1)
            throw JSONDecodeError("$.version", "unknown version");
        path = reader.get<std::string>("path");
        identity = {reader.get<std::uint64_t>("device"), reader.get<std::uint64_t>("inode")};
        // A relative path would be looked up from whatever directory is current.
        if (!path.is_absolute())
            throw JSONDecodeError("$.path", "not absolute");
    } catch (const JSONDecodeError&) {
        throw BookmarkError("The bookmark data is damaged or was not made by this application.");
    }

    if (identityOf(path) == identity)
        return {path, false};

    // Renamed within its parent: the same device and inode under another name.
    std::error_code error;
    // Only direct entries of the parent are compared: "/a/old" renamed to "/a/new" is found, but
    // not once moved to "/a/b/old". With the error code, a missing or unreadable parent ends the
    // loop without an exception and leads to the not-found error below.
    const auto parent = path.parent_path();
    for (std::filesystem::directory_iterator it(parent, error), end; !error && it != end;
         it.increment(error)) {
        if (identityOf(it->path()) == identity)
            return {it->path(), true};
    }
    // A folder of another identity at the old path is never adopted: re-bookmarking it would point
    // the caller at the wrong folder for good. It resolves as not found, like a folder moved away.
    throw BookmarkError("The folder " + path.string() +
                        " can't be found. It may have been moved or deleted.");
}

}  // namespace vantrel
