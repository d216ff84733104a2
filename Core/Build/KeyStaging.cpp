#include "Core/Build/KeyStaging.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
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

}  // namespace

StagedKey::~StagedKey() {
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
    const auto folder = keyStagingBase() / (folderPrefix + text::uppercased(crypto::uuidV4()));
    // mkdir fails on anything already there, links included, so the folder is always a new one.
    if (::mkdir(folder.c_str(), 0700) != 0)
        throw systemError(folder, errno);
    StagedKey staged(folder);
    if (::chmod(folder.c_str(), 0700) != 0)
        throw systemError(folder, errno);
    writeKeyFile(folder / ("AuthKey_" + keyID + ".p8"), privateKeyPEM);
    return staged;
}

}  // namespace vantrel
