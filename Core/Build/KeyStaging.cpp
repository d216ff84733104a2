#include "Core/Build/KeyStaging.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string_view>
#include <system_error>

#include "Core/Foundation/Crypto.hpp"
#include "Core/Foundation/Files.hpp"
#include "Core/Foundation/Text.hpp"

namespace vantrel {

namespace {

bool isAlphanumericASCII(std::string_view text) {
    if (text.empty())
        return false;
    for (const char c : text) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!ok)
            return false;
    }
    return true;
}

files::FileError systemError(const std::filesystem::path& path, int error) {
    return files::FileError(path, std::strerror(error));
}

void writeKeyFile(const std::filesystem::path& path, std::string_view pem) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        throw systemError(path, errno);
    auto fail = [&](int error) {
        ::close(fd);
        return systemError(path, error);
    };
    // The umask can only take bits away, but say the mode outright.
    if (::fchmod(fd, 0600) != 0)
        throw fail(errno);
    std::size_t written = 0;
    while (written < pem.size()) {
        const ssize_t n = ::write(fd, pem.data() + written, pem.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw fail(errno);
        written += static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0)
        throw fail(errno);
    if (::close(fd) != 0)
        throw systemError(path, errno);
}

// An open descriptor of the folder itself, never through a link; -1 when it cannot be opened.
int openFolder(const std::filesystem::path& folder) {
    return ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// Locks the new folder through `lock` (its descriptor, -1 when it could not be opened), makes it
// owner-only whatever the umask, and moves it to `name`, never over anything already there.
void lockAndName(int lock, const std::filesystem::path& folder, const std::filesystem::path& name) {
    if (lock < 0)
        throw systemError(folder, errno);
    if (::flock(lock, LOCK_EX) != 0)
        throw systemError(folder, errno);
    if (::chmod(folder.c_str(), 0700) != 0)
        throw systemError(folder, errno);
    if (::renameat2(AT_FDCWD, folder.c_str(), AT_FDCWD, name.c_str(), RENAME_NOREPLACE) != 0)
        throw systemError(name, errno);
}

}  // namespace

StagedKey::~StagedKey() {
    // Removed before the lock goes (with the members), so no sweep takes the folder for a stale one
    // meanwhile.
    if (folder_.empty())
        return;
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

std::filesystem::path keyStagingBase() {
    for (const char* name : {"XDG_RUNTIME_DIR", "TMPDIR"}) {
        const char* value = std::getenv(name);
        if (value && *value)
            return value;
    }
    return std::filesystem::temp_directory_path();
}

StagedKey stageP8(const std::string& keyID, std::string_view privateKeyPEM, const std::string& folderPrefix) {
    if (!isAlphanumericASCII(keyID))
        throw std::invalid_argument(kInvalidKeyIdMessage);
    const auto base = keyStagingBase();
    const std::string name = folderPrefix + text::uppercased(crypto::uuidV4());
    const auto folder = base / name;
    // Made and locked under a name no sweep of the prefix takes, and only then given its own, so a
    // sweep never sees it unlocked. mkdir fails on anything already there, links included, so the
    // folder is always a new one.
    const auto unlocked = base / ("." + name);
    if (::mkdir(unlocked.c_str(), 0700) != 0)
        throw systemError(unlocked, errno);
    Descriptor lock(openFolder(unlocked));
    try {
        lockAndName(lock.get(), unlocked, folder);
    } catch (...) {
        std::error_code ignored;
        std::filesystem::remove(unlocked, ignored);  // still empty
        throw;
    }
    StagedKey staged(folder, std::move(lock));
    writeKeyFile(folder / ("AuthKey_" + keyID + ".p8"), privateKeyPEM);
    return staged;
}

void removeStaleStagedKeys(const std::string& folderPrefix) {
    std::error_code error;
    std::filesystem::directory_iterator entries(keyStagingBase(), error);
    if (error || folderPrefix.empty())
        return;
    for (const auto& entry : entries) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(folderPrefix, 0) != 0)
            continue;
        const Descriptor folder(openFolder(entry.path()));
        if (folder.get() < 0)
            continue;
        struct stat info {};
        // The lock is taken only when no live staging holds it, and kept while the folder goes.
        if (::fstat(folder.get(), &info) == 0 && info.st_uid == ::geteuid() &&
            ::flock(folder.get(), LOCK_EX | LOCK_NB) == 0) {
            std::error_code ignored;
            std::filesystem::remove_all(entry.path(), ignored);
        }
    }
}

}  // namespace vantrel
