#include "tests/support/TemporaryHome.hpp"

#include <cstdlib>
#include <stdexcept>
#include <system_error>

namespace vantrel::testing {

namespace {

std::filesystem::path makeTemporaryFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vantrel-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::system_error(errno, std::generic_category(), "mkdtemp");
    }
    return pattern;
}

std::optional<std::string> readEnvironment(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr)
        return std::nullopt;
    return std::string(value);
}

void restoreEnvironment(const char* name, const std::optional<std::string>& value) {
    if (value) {
        ::setenv(name, value->c_str(), 1);
    } else {
        ::unsetenv(name);
    }
}

void removeQuietly(const std::filesystem::path& path) {
    std::error_code ignored;
    // A test may leave a folder without write permission behind; give it back before removing.
    std::filesystem::permissions(path, std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                 ignored);
    for (auto it = std::filesystem::recursive_directory_iterator(path, ignored);
         !ignored && it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
        if (it->is_directory(ignored) && !it->is_symlink(ignored)) {
            std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, ignored);
        }
    }
    std::filesystem::remove_all(path, ignored);
}

}  // namespace

TemporaryHome::TemporaryHome()
    : home_(makeTemporaryFolder()),
      savedHome_(readEnvironment("HOME")),
      savedDataHome_(readEnvironment("XDG_DATA_HOME")) {
    ::setenv("HOME", home_.c_str(), 1);
    ::setenv("XDG_DATA_HOME", dataHome().c_str(), 1);
}

TemporaryHome::~TemporaryHome() {
    restoreEnvironment("HOME", savedHome_);
    restoreEnvironment("XDG_DATA_HOME", savedDataHome_);
    removeQuietly(home_);
}

TemporaryFolder::TemporaryFolder() : path_(makeTemporaryFolder()) {}

TemporaryFolder::~TemporaryFolder() {
    removeQuietly(path_);
}

}  // namespace vantrel::testing
