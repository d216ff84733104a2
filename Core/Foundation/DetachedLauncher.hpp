// Core/Foundation/DetachedLauncher.hpp
//
// Starts a program that outlives this one, without a shell: fork, setsid, fork again and exec the path
// with an argument vector, so the program runs in a session of its own, adopted by the init process (no
// zombie is left), with hang-up ignored, default signal handling and no blocked signal. Standard input and
// output are /dev/null; standard error is appended to the given file (created 0600, never through a
// link) or goes to /dev/null. No other descriptor of this process reaches the program.
//
// launch() returns once the program has replaced the child; a program that cannot be started (a failed
// fork, a log file that cannot be opened, a path that cannot be executed) throws DetachedLaunchError with
// the step and the system's reason. Between fork and exec the child makes only async-signal-safe calls,
// so launching from a process with threads is safe.
//
// Thread-safety: PosixDetachedLauncher keeps no state; call from any thread.
#pragma once

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace vantrel {

class DetachedLaunchError : public std::runtime_error {
public:
    enum class Step { process, errorLog, redirect, exec };
    DetachedLaunchError(Step step, int error);
    Step step() const noexcept { return step_; }
    int error() const noexcept { return error_; }

private:
    Step step_;
    int error_;
};

class DetachedLauncher {
public:
    virtual ~DetachedLauncher() = default;
    // `arguments` follow the program's own path, which is its argv[0].
    virtual void launch(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                        const std::optional<std::filesystem::path>& errorLog = std::nullopt) const = 0;
};

class PosixDetachedLauncher final : public DetachedLauncher {
public:
    void launch(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                const std::optional<std::filesystem::path>& errorLog = std::nullopt) const override;
};

// The one PosixDetachedLauncher the programs use unless a test hands them another.
const DetachedLauncher& defaultDetachedLauncher();

}  // namespace vantrel
