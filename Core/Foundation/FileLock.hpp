// Core/Foundation/FileLock.hpp
//
// An exclusive advisory lock (flock) on one lock file, held for the life of the value: the way a
// read-modify-write of a small shared file is kept whole when both programs, or two server processes,
// change it at once. flock excludes across processes and across separate opens within one process alike.
// The lock file is created 0600 when missing and never removed; its folder must exist.
//
// tryLock takes the lock only when it is free at once, so a caller can tell "held elsewhere" from waiting;
// a holder that died leaves it free.
//
// Errors: files::FileError with the lock file's path when it cannot be opened or locked.
//
// Thread-safety: one value per holder; the constructor blocks until the lock is free.
#pragma once

#include <filesystem>
#include <memory>

namespace vantrel::files {

class FileLock {
public:
    explicit FileLock(const std::filesystem::path& lockFile);
    // The lock when no other holder has it; none when one has.
    static std::unique_ptr<FileLock> tryLock(const std::filesystem::path& lockFile);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

private:
    FileLock(const std::filesystem::path& lockFile, bool wait);
    int fd_ = -1;
};

}  // namespace vantrel::files
