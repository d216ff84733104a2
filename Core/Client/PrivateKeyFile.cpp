/*
 * Turns a path into either key text or a reason for refusal. The checks run in order: kind and
 * size from stat, a bounded read, UTF-8, blank text, and last a trial construction of ASCAuth. The
 * first one to fail ends the reading through refused(), which leaves the text empty.
 */
#include "Core/Client/PrivateKeyFile.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "Core/Client/ASCAuth.hpp"
#include "Core/Foundation/Files.hpp"
#include "Core/Foundation/Text.hpp"

namespace vantrel {

namespace {

PrivateKeyFileReading refused(std::string problem) {
    return {{}, std::move(problem)};
}

// Why a file of this kind is no key, or empty for a regular file.
std::string kindProblem(mode_t mode) {
    if (S_ISREG(mode))
        return {};
    if (S_ISDIR(mode))
        return "it is a folder";
    if (S_ISFIFO(mode))
        return "it is a pipe, not a file";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "it is a device, not a file";
    if (S_ISSOCK(mode))
        return "it is a socket, not a file";
    return "it is not a regular file";
}

}  // namespace

std::string readableByteCount(std::uintmax_t bytes) {
    if (bytes < 1000)
        return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
    static const char* const units[] = {"KB", "MB", "GB", "TB", "PB", "EB"};
    std::uintmax_t scale = 1000;
    std::size_t unit = 0;
    // Rounded to the nearest whole unit; 999,500 bytes read as 1 MB, not 1000 KB.
    while (unit + 1 < std::size(units) && (bytes + scale / 2) / scale >= 1000) {
        scale *= 1000;
        ++unit;
    }
    // Rounds half up from the remainder: 1,500 bytes give 1 and a remainder of 500, so "2 KB".
    return std::to_string((bytes / scale) + ((bytes % scale) >= scale / 2 ? 1 : 0)) + " " + units[unit];
}

PrivateKeyFileReading readPrivateKeyFile(const std::filesystem::path& file) {
    struct stat status {};
    // stat follows links and does not open the file, so a pipe without a writer is refused below
    // before anything could wait on it.
    if (::stat(file.c_str(), &status) != 0) {
        // Copied at once, because later library calls may overwrite errno.
        const int error = errno;
        if (error == ENOENT || error == ENOTDIR)
            return refused("the file does not exist");
        return refused(std::string("it cannot be read: ") + std::strerror(error));
    }
    // The kind goes before the size, since st_size is a content length only for a regular file.
    if (auto problem = kindProblem(status.st_mode); !problem.empty())
        return refused(std::move(problem));
    const auto size = static_cast<std::uintmax_t>(status.st_size);
    if (size > ASCAuth::keyFileLimit)
        return refused("it is " + readableByteCount(size) + "; a key file is under 1 KB");

    std::string text;
    try {
        // Checked again as it is opened: the file may have been replaced since.
        auto read = files::readSmallFileIfExists(file, ASCAuth::keyFileLimit);
        if (!read)
            return refused("the file does not exist");
        text = std::move(*read);
    } catch (const files::FileError& error) {
        return refused(error.reason());
    }
    if (!text::isValidUTF8(text))
        return refused("the file is not UTF-8 text");
    // Trimming serves this test alone; the text is returned with its white space intact.
    if (text::trimmedWhiteSpace(text).empty())
        return refused("the file is empty");
    try {
        // The temporary is discarded: only whether its constructor throws matters, and the two
        // "validate" arguments merely fill the other parameters.
        ASCAuth("validate", "validate", text);
    } catch (const std::exception& error) {
        return refused(error.what());
    }
    return {std::move(text), {}};
}

}  // namespace vantrel
