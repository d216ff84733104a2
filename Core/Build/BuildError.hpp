// Core/Build/BuildError.hpp
//
// The error of the build pipeline: the launcher is missing, a scheme cannot name the build's files,
// or a step's tool failed (its stage, how it ended and its output tail; the description shows the
// tail's last 2000 characters). A tool a signal ended is described by the signal ("Uploading failed:
// ended by signal 9 (SIGKILL)."), never as an exit status.
//
// Thread-safety: immutable value.
#pragma once

#include <cstdint>
#include <exception>
#include <string>

#include "Core/Build/BuildStage.hpp"
#include "Core/Foundation/ProcessRunner.hpp"

namespace vantrel {

class BuildError : public std::exception {
public:
    enum class Kind { toolMissing, invalidScheme, commandFailed };

    static BuildError toolMissing(std::string message);
    static BuildError invalidScheme(std::string scheme);
    static BuildError commandFailed(BuildStage stage, std::int32_t exitCode, std::string tail);
    // The run's own ending: its exit status, or the signal that ended it.
    static BuildError commandFailed(BuildStage stage, const ProcessRunner::Result& result, std::string tail);

    Kind kind() const noexcept { return kind_; }
    // toolMissing: the message; invalidScheme: the scheme; commandFailed: the tail.
    const std::string& detail() const noexcept { return detail_; }
    BuildStage stage() const noexcept { return stage_; }
    std::int32_t exitCode() const noexcept { return exitCode_; }
    // The signal that ended the tool; 0 when it exited (exitCode then is its status).
    std::int32_t terminationSignal() const noexcept { return signal_; }
    const std::string& tail() const noexcept { return detail_; }

    std::string description() const { return description_; }
    const char* what() const noexcept override { return description_.c_str(); }

    friend bool operator==(const BuildError& a, const BuildError& b) {
        return a.kind_ == b.kind_ && a.detail_ == b.detail_ && a.stage_ == b.stage_ &&
               a.exitCode_ == b.exitCode_ && a.signal_ == b.signal_;
    }

private:
    BuildError(Kind kind, std::string detail, BuildStage stage, std::int32_t exitCode, std::int32_t signal);

    Kind kind_;
    std::string detail_;
    BuildStage stage_;
    std::int32_t exitCode_;
    std::int32_t signal_;
    std::string description_;
};

}  // namespace vantrel
