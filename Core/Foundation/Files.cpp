/*
 * Reads and replaces whole files, creates folders and checks path components over plain POSIX
 * calls. A write goes to a temporary file beside the target and reaches the target's name only by
 * rename, after the parent folders have been made. Both readers share one open step, which tells a
 * missing file from an unreadable one, and one bounded read loop; they differ in the kinds of file
 * and the size they accept. System failures become a FileError that carries the path and the
 * reason.
 */
#include "Core/Foundation/Files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <utility>

#include "Core/Foundation/Crypto.hpp"
#include "Core/Foundation/Descriptor.hpp"

namespace vantrel::files {

namespace {

std::string systemReason(int error) {
    return std::strerror(error);
}

void writeAll(int fd, std::string_view bytes, const std::filesystem::path& path) {
    // write may take fewer bytes than offered, so the view shrinks by what was taken until nothing
    // is left. An interrupted call is repeated with the same bytes.
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            throw FileError(path, "cannot write: " + systemReason(errno));
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

}  // namespace

void flushFolder(const std::filesystem::path& folder) {
    Descriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() < 0)
        throw FileError(folder, "cannot open the folder to flush it: " + systemReason(errno));
    // EINVAL means that the file system does not support fsync on a folder, which is not counted
    // as a failure.
    if (::fsync(fd.get()) != 0 && errno != EINVAL) {
        throw FileError(folder, "cannot flush the folder: " + systemReason(errno));
    }
}

FileError::FileError(std::filesystem::path path, std::string reason)
    : std::runtime_error(path.string() + ": " + reason), path_(std::move(path)), reason_(std::move(reason)) {}

bool writeFileAtomically(const std::filesystem::path& target, std::string_view bytes, mode_t mode,
                         Flush flush, const std::function<bool()>& stillCurrent) {
    if (target.filename().empty())
        throw FileError(target, "not a file path");
    // A bare name such as "notes.txt" has no parent path, so its folder is the current one.
    const auto folder = target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
    createFolders(folder);

    // The temporary sibling is created with the final mode before any byte is written, so the
    // contents are never readable under a wider mode, not even for a moment.
    std::filesystem::path temporary;
    int opened = -1;
    // O_EXCL refuses a name that already exists, so a clash draws a new random name, up to 16
    // times. Any other error ends the attempts at once, since another name would not help.
    for (int attempt = 0; attempt < 16 && opened < 0; ++attempt) {
        // The target "notes.txt" gives ".notes.txt.tmp-" and the hex of six random bytes. It lies
        // in the target's own folder because rename cannot cross file systems.
        std::string name = ".";
        name.append(target.filename().string())
            .append(".tmp-")
            .append(crypto::hexLower(crypto::randomBytes(6)));
        temporary = folder / name;
        opened = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
        if (opened < 0 && errno != EEXIST) {
            throw FileError(target, "cannot create a temporary file: " + systemReason(errno));
        }
    }
    if (opened < 0)
        throw FileError(target, "cannot create a temporary file: too many name clashes");
    Descriptor fd(opened);

    try {
        // The umask may have narrowed the mode given to open; set it exactly.
        if (::fchmod(fd.get(), mode) != 0)
            throw FileError(temporary, "cannot set the mode: " + systemReason(errno));
        writeAll(fd.get(), bytes, temporary);
        // The contents must be on disk before the rename; otherwise a crash could leave the new
        // name pointing at incomplete data.
        if (flush == Flush::fileAndFolder && ::fsync(fd.get()) != 0)
            throw FileError(temporary, "cannot flush: " + systemReason(errno));
        // Released before the close, so the destructor does not close the same number again, which
        // could by then belong to another file. The close is checked because some file systems
        // report a write error only here.
        if (::close(fd.release()) != 0)
            throw FileError(temporary, "cannot close: " + systemReason(errno));
        // Asked as late as possible, once the bytes are written and only the rename remains. If
        // the callback throws, the handler below removes the temporary file and passes the
        // exception on.
        if (stillCurrent && !stillCurrent()) {
            ::unlink(temporary.c_str());
            return false;
        }
        if (::rename(temporary.c_str(), target.c_str()) != 0) {
            throw FileError(target, "cannot replace the file: " + systemReason(errno));
        }
    } catch (...) {
        ::unlink(temporary.c_str());
        throw;
    }
    if (flush == Flush::fileAndFolder) {
        // The new file is in place and whole; failing to flush the folder entry does not undo that.
        try {
            flushFolder(folder);
        } catch (const FileError&) {
        }
    }
    return true;
}

namespace {

// The rest of an open file; more than `maxBytes` throws (the file may grow while it is read).
std::string readAll(int fd, const std::filesystem::path& path, std::size_t maxBytes, std::size_t sizeHint) {
    std::string contents;
    // The hint only saves reallocations; the loop reads to the end of the file whatever its size
    // was said to be.
    contents.reserve(std::min(sizeHint, maxBytes));
    char buffer[65536];
    for (;;) {
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count < 0) {
            if (errno == EINTR)
                continue;
            throw FileError(path, "cannot read: " + systemReason(errno));
        }
        if (count == 0)
            break;
        // Compares with the room left rather than adding, so the sum cannot overflow even when the
        // limit is the largest size_t. With a limit of 10 and 8 bytes held, 2 more are accepted
        // and 3 throw.
        if (static_cast<std::size_t>(count) > maxBytes - contents.size())
            throw FileError(path, "cannot read: it is larger than " + std::to_string(maxBytes) + " bytes");
        contents.append(buffer, static_cast<std::size_t>(count));
    }
    return contents;
}

// The open descriptor with its status, or -1 when the file does not exist.
int openForReading(const std::filesystem::path& path, int flags, struct stat& status) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | flags);
    if (fd < 0) {
        // ENOTDIR means that a parent in the path is not a folder, so the file cannot exist
        // either.
        if (errno == ENOENT || errno == ENOTDIR)
            return -1;
        throw FileError(path, "cannot open: " + systemReason(errno));
    }
    if (::fstat(fd, &status) != 0) {
        // The close may change errno, so the reason is kept first.
        const int saved = errno;
        ::close(fd);
        throw FileError(path, "cannot read: " + systemReason(saved));
    }
    return fd;
}

}  // namespace

std::optional<std::string> readFileIfExists(const std::filesystem::path& path) {
    struct stat status {};
    Descriptor fd(openForReading(path, 0, status));
    if (fd.get() < 0)
        return std::nullopt;
    if (S_ISDIR(status.st_mode))
        throw FileError(path, "cannot read: it is a folder");
    // Only a regular file has a size worth reserving for; a pipe or device is read with a hint of
    // 0.
    const auto size =
        S_ISREG(status.st_mode) && status.st_size > 0 ? static_cast<std::size_t>(status.st_size) : 0;
    return readAll(fd.get(), path, std::numeric_limits<std::size_t>::max(), size);
}

std::optional<std::string> readSmallFileIfExists(const std::filesystem::path& path, std::size_t maxBytes) {
    struct stat status {};
    // O_NONBLOCK: opening a FIFO with no writer would otherwise wait for ever.
    Descriptor fd(openForReading(path, O_NONBLOCK | O_NOCTTY, status));
    if (fd.get() < 0)
        return std::nullopt;
    // The type comes from the open descriptor, so it describes the very file that is read, even if
    // the path is replaced meanwhile.
    if (!S_ISREG(status.st_mode))
        throw FileError(path, "cannot read: it is not a regular file");
    // Rejects a file that is already too large before reading any of it; readAll applies the same
    // limit again in case it grows.
    if (static_cast<std::uintmax_t>(status.st_size) > maxBytes)
        throw FileError(path, "cannot read: it is larger than " + std::to_string(maxBytes) + " bytes");
    return readAll(fd.get(), path, maxBytes, static_cast<std::size_t>(status.st_size));
}

void createFolders(const std::filesystem::path& folder, mode_t mode) {
    // Grows by one component per round: "/a/b" is tried as "/", "/a" and "/a/b", so each parent
    // exists before its child is made.
    std::filesystem::path prefix;
    for (const auto& component : folder) {
        prefix /= component;
        // These components name no new folder, but they stay in the prefix because later ones are
        // resolved through them. The empty one comes from a trailing slash.
        if (component.empty() || component == "/" || component == "." || component == "..")
            continue;
        if (::mkdir(prefix.c_str(), mode) == 0) {
            // Only folders made here get the mode; the umask may have narrowed it.
            if (::chmod(prefix.c_str(), mode) != 0) {
                throw FileError(prefix, "cannot set the mode: " + systemReason(errno));
            }
            continue;
        }
        // Kept before stat runs, which sets errno itself.
        const int error = errno;
        struct stat status {};
        // An existing folder is accepted with its mode untouched, also when another process made
        // it a moment ago. stat follows links, so a link to a folder counts as one.
        if (error == EEXIST && ::stat(prefix.c_str(), &status) == 0) {
            if (S_ISDIR(status.st_mode))
                continue;
            throw FileError(prefix, "cannot create the folder: a file of that name exists");
        }
        throw FileError(prefix, "cannot create the folder: " + systemReason(error));
    }
}

// By default "notes" and ".notes" pass while "..", "a/b" and the empty name fail; without leading
// dots ".notes" fails too.
bool isPlainPathComponent(std::string_view name, bool allowLeadingDot) {
    if (name.empty() || name == "." || name == "..")
        return false;
    // A slash would make the name several components, and a NUL would cut it short when it is
    // passed to a system call as a C string.
    if (name.find('/') != std::string_view::npos || name.find('\0') != std::string_view::npos)
        return false;
    if (!allowLeadingDot && name.front() == '.')
        return false;
    return true;
}

}  // namespace vantrel::files
