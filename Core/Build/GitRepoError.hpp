// Core/Build/GitRepoError.hpp
//
// The error of the git history reader, with the text a user sees.
//
// Thread-safety: immutable value.
#pragma once

#include <exception>
#include <string>

namespace vantrel {

class GitRepoError : public std::exception {
public:
    enum class Kind { notARepository, commandFailed, invalidRange, gitNotFound };

    static GitRepoError notARepository(std::string path);
    static GitRepoError commandFailed(std::string stderrText);
    static GitRepoError invalidRange(std::string range);
    static GitRepoError gitNotFound();

    Kind kind() const noexcept { return kind_; }
    // The path, git's error output or the range; empty for gitNotFound.
    const std::string& detail() const noexcept { return detail_; }

    std::string errorDescription() const { return description_; }
    const char* what() const noexcept override { return description_.c_str(); }

private:
    GitRepoError(Kind kind, std::string detail);

    Kind kind_;
    std::string detail_;
    std::string description_;
};

}  // namespace vantrel
