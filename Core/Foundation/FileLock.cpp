/*
 * Opens the lock file and takes an exclusive flock on it, either waiting or giving up at once, and
 * drops the lock in the destructor. Both ways in use the private constructor, where a negative fd_
 * marks a lock not taken.
 */
#include "Core/Foundation/FileLock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

#include "Core/Foundation/Files.hpp"

namespace vantrel::files {

FileLock::FileLock(const std::filesystem::path& lockFile) : FileLock(lockFile, true) {}

std::unique_ptr<FileLock> FileLock::tryLock(const std::filesystem::path& lockFile) {
    std::unique_ptr<FileLock> lock(new FileLock(lockFile, false));
    if (lock->fd_ < 0)
        return nullptr;
    return lock;
}

FileLock::FileLock(const std::filesystem::path& lockFile, bool wait) {
    do {
        fd_ = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    } while (fd_ < 0 && errno == EINTR);
    if (fd_ < 0)
        throw FileError(lockFile, std::string("cannot open the lock file: ") + std::strerror(errno));
    while (::flock(fd_, wait ? LOCK_EX : LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR)
            continue;
        // A constructor that throws runs no destructor, so the descriptor is closed here, with
        // errno saved before close can change it.
        const int saved = errno;
        ::close(fd_);
        fd_ = -1;
        if (!wait && saved == EWOULDBLOCK)
            return;  // held elsewhere
        throw FileError(lockFile, std::string("cannot lock: ") + std::strerror(saved));
    }
}

FileLock::~FileLock() {
    if (fd_ < 0)
        return;
    ::flock(fd_, LOCK_UN);
    ::close(fd_);
}

}  // namespace vantrel::files
