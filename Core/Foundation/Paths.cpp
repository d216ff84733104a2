/*
 * Works out the per-user folders from the environment, falling back to the home folder, and
 * shortens paths for display. The folder functions build on one another, so a changed HOME or XDG
 * variable moves the folders derived from it at the next call. Nothing here creates a folder or
 * checks that it exists.
 */
#include "Core/Foundation/Paths.hpp"

#include <pwd.h>
#include <unistd.h>
#include <cstdlib>
#include <string>
#include <vector>

namespace vantrel::paths {

std::filesystem::path homeFolder() {
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0')
        return home;
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when it has no fixed limit.
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    struct passwd entry {};
    struct passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
        found->pw_dir != nullptr) {
        // pw_dir points into `buffer`; the returned path copies it before the buffer goes.
        return found->pw_dir;
    }
    return "/";
}

std::filesystem::path applicationSupportFolder() {
    if (const char* dataHome = std::getenv("XDG_DATA_HOME"); dataHome != nullptr) {
        std::filesystem::path folder(dataHome);
        if (folder.is_absolute())
            return folder;
    }
    return homeFolder() / ".local" / "share";
}

std::filesystem::path cacheFolder() {
    if (const char* cacheHome = std::getenv("XDG_CACHE_HOME"); cacheHome != nullptr) {
        std::filesystem::path folder(cacheHome);
        if (folder.is_absolute())
            return folder;
    }
    return homeFolder() / ".cache";
}

std::filesystem::path appDataFolder() {
    return applicationSupportFolder() / "Pondrel";
}

std::filesystem::path sharedSupportFolder() {
    return appDataFolder() / "com.quenlow.pondrel";
}

std::string abbreviatingHome(const std::filesystem::path& path) {
    const std::filesystem::path home = homeFolder().lexically_normal();
    const std::filesystem::path relative = path.lexically_normal().lexically_relative(home);
    // For home "/home/ann", "/home/ann2" gives "../ann2" and stays unchanged. A home of "/" is
    // excluded because every absolute path would lie in it. The comparison is purely lexical, so
    // symbolic links are not followed.
    if (home == "/" || !path.is_absolute() || relative.empty() || *relative.begin() == "..")
        return path.string();
    if (relative == ".")
        return "~";
    return "~/" + relative.string();
}

}  // namespace vantrel::paths
