/*
 * Opens first and inspects the open descriptor afterwards, so the type and size checks concern the
 * very file that is then read, even if the path comes to name another one meanwhile. The size is
 * held to the cap twice: by what fstat reports before anything is read, and by the running total
 * in the read loop. A failure after the open leaves as an exception, and OpenFile closes the
 * descriptor on the way out.
 */
#include "Foundation/SmallFile.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

namespace vantrel::files {

namespace {

class OpenFile {
public:
    explicit OpenFile(int fd) : fd_(fd) {}
    ~OpenFile() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

}  // namespace

std::optional<std::string> readSmallFileIfExists(const std::filesystem::path& path, std::size_t maxBytes) {
    // O_NONBLOCK: opening a FIFO with no writer would otherwise wait for ever.
    OpenFile fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd.get() < 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return std::nullopt;
        throw FileError(path, std::string("cannot open: ") + std::strerror(errno));
    }
    struct stat status {};
    if (::fstat(fd.get(), &status) != 0)
        throw FileError(path, std::string("cannot read: ") + std::strerror(errno));
    if (!S_ISREG(status.st_mode))
        throw FileError(path, "cannot read: it is not a regular file");
    const auto tooLarge = [&] {
        return FileError(path, "cannot read: it is larger than " + std::to_string(maxBytes) + " bytes");
    };
    // A file of exactly maxBytes passes; one byte more is refused before memory is reserved for
    // it.
    if (static_cast<std::uintmax_t>(status.st_size) > maxBytes)
        throw tooLarge();

    std::string contents;
    contents.reserve(static_cast<std::size_t>(status.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t count = ::read(fd.get(), buffer, sizeof buffer);
        if (count < 0) {
            // A signal came before any byte was read, so asking again loses nothing.
            if (errno == EINTR)
                continue;
            throw FileError(path, std::string("cannot read: ") + std::strerror(errno));
        }
        if (count == 0)
            break;
        // The file may grow while it is read.
        if (contents.size() + static_cast<std::size_t>(count) > maxBytes)
            throw tooLarge();
        contents.append(buffer, static_cast<std::size_t>(count));
    }
    return contents;
}

}  // namespace vantrel::files
