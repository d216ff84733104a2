// tests/support/TemporaryHome.hpp
//
// Points HOME and XDG_DATA_HOME at a fresh temporary folder for the life of the object and restores
// the previous values afterwards. Use as a member of a test fixture; not for concurrent tests in one
// process (the environment is process-wide).
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace vantrel::testing {

class TemporaryHome {
public:
    TemporaryHome();
    ~TemporaryHome();
    TemporaryHome(const TemporaryHome&) = delete;
    TemporaryHome& operator=(const TemporaryHome&) = delete;

    const std::filesystem::path& home() const { return home_; }
    std::filesystem::path dataHome() const { return home_ / ".local" / "share"; }

private:
    std::filesystem::path home_;
    std::optional<std::string> savedHome_;
    std::optional<std::string> savedDataHome_;
};

// A fresh temporary folder removed with its contents on destruction.
class TemporaryFolder {
public:
    TemporaryFolder();
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace vantrel::testing
