// Vantrel/BuildUpload/BuildPreflightError.hpp
//
// Why a build stops before its archive: the project's marketing version is already closed on App Store
// Connect, or the editable version could not be written into the project. The description is the
// user's text, with the steps that fix it.
//
// Thread-safety: immutable value.
#pragma once

#include <exception>
#include <string>

namespace vantrel::app {

class BuildPreflightError : public std::exception {
public:
    static BuildPreflightError versionAlreadyClosed(const std::string& version, const std::string& state,
                                                    const std::string& suggestedNext);
    static BuildPreflightError localVersionMismatch(const std::string& local, const std::string& editable,
                                                    const std::string& reason);

    const std::string& description() const noexcept { return description_; }
    const char* what() const noexcept override { return description_.c_str(); }

private:
    explicit BuildPreflightError(std::string description) : description_(std::move(description)) {}
    std::string description_;
};

}  // namespace vantrel::app
