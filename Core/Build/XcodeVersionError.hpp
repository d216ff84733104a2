// Core/Build/XcodeVersionError.hpp
//
// The error of the version bumper, with the text a user sees: the project is missing, Apple Generic
// Versioning does not apply (and the project file could not be edited instead), agvtool failed (the
// last 500 characters of its output), or the value read back after a change differs.
//
// Thread-safety: immutable value.
#pragma once

#include <exception>
#include <optional>
#include <string>

namespace vantrel {

class XcodeVersionError : public std::exception {
public:
    enum class Kind { projectNotFound, agvtoolNotApplicable, agvtoolFailed, readVerificationFailed };

    static XcodeVersionError projectNotFound(std::string path);
    static XcodeVersionError agvtoolNotApplicable(std::string reason);
    static XcodeVersionError agvtoolFailed(std::string stderrText);
    static XcodeVersionError readVerificationFailed(std::string expected, std::optional<std::string> got);

    Kind kind() const noexcept { return kind_; }
    // The path, the reason, agvtool's output or the expected value.
    const std::string& detail() const noexcept { return detail_; }
    const std::optional<std::string>& got() const noexcept { return got_; }

    std::string errorDescription() const { return description_; }
    const char* what() const noexcept override { return description_.c_str(); }

private:
    XcodeVersionError(Kind kind, std::string detail, std::optional<std::string> got);

    Kind kind_;
    std::string detail_;
    std::optional<std::string> got_;
    std::string description_;
};

}  // namespace vantrel
