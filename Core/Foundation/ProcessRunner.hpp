// Core/Foundation/ProcessRunner.hpp
//
// Runs one external tool to completion: started with posix_spawn from a path and an argument vector
// (no shell, no PATH search) as the leader of a process group of its own, standard input from
// /dev/null (the server's own standard input is its protocol), no other descriptor of this process
// inherited. Standard output and standard error are
// drained concurrently; each complete line (line feed only; a carriage return stays in the text) goes
// to `onLine` without its line feed, and a last unfinished line after the exit. A line longer than
// kMaxLineBytes goes out in pieces of at most that size, cut between characters, so an endless line
// costs bounded memory. Lines and tails are decoded lossily: ill-formed UTF-8 becomes U+FFFD, never a
// dropped line or an empty tail.
//
// The run ends with the child: a background process the child left holding its output is read from
// for kExitGrace after the child's exit, then the run returns without it.
//
// The result holds how the child ended (its exit status, or the signal that ended it: `exitCode` then
// holds the signal's number and `terminationSignal` tells the two apart), the last at most 32000 bytes
// of each stream cut at a character boundary and, when asked for, the whole standard output. A run
// succeeded only when the child exited with 0. A non-zero exit is not an error of the runner; a child
// that cannot be started throws ProcessLaunchError naming the program's path and the system's reason,
// before any line. describeEnding words the ending; a signal never reads as an exit status.
//
// Environment: absent or an empty map inherits this process's; a map adds or replaces variables. The
// secrets VANTREL_ASC_KEY_PEM, VANTREL_ASC_KEY_PEM_PATH (where the key lies) and VANTREL_AI_PROXY_SECRET
// never reach a child.
//
// Stop: a stop requested while the child runs (or before the wait) sends SIGTERM once to its whole
// process group; a child still running the runner's kill grace later gets SIGKILL with its group, so a
// tool that ignores SIGTERM cannot hold its caller. Once the child has exited or been killed, what is
// left of its group is killed before the child is reaped. A stop ends that process group and nothing
// else: a process the tool moved out of it (into a session or group of its own, with setsid or
// setpgid) is beyond the runner's reach and may outlive the stopped run. The run then returns the
// result, reading only what is buffered by then.
//
// Thread-safety: PosixProcessRunner keeps only its grace; any number of runs may proceed at once. `onLine`
// is called on the calling thread, one line at a time.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel {

class ProcessLaunchError : public std::runtime_error {
public:
    ProcessLaunchError(std::string executable, int error);
    const std::string& executable() const noexcept { return executable_; }
    int error() const noexcept { return error_; }

private:
    std::string executable_;
    int error_;
};

class ProcessRunner {
public:
    // `stdout` and `stderr` are macros of the C library, hence the longer names.
    enum class Stream { standardOutput, standardError };

    struct Result {
        std::int32_t exitCode = 0;
        std::string stdoutTail;
        std::string stderrTail;
        bool succeeded = false;
        // The whole standard output, lossily decoded; filled only for Capture::wholeStandardOutput.
        std::string standardOutput;
        // The signal that ended the child; 0 when it exited.
        std::int32_t terminationSignal = 0;

        Result() = default;
        Result(std::int32_t exitCode, std::string stdoutTail, std::string stderrTail,
               std::int32_t terminationSignal = 0)
            : exitCode(exitCode),
              stdoutTail(std::move(stdoutTail)),
              stderrTail(std::move(stderrTail)),
              succeeded(exitCode == 0 && terminationSignal == 0),
              terminationSignal(terminationSignal) {}
    };

    enum class Capture { tails, wholeStandardOutput };

    using Environment = std::map<std::string, std::string>;
    using LineHandler = std::function<void(std::string_view line, Stream stream)>;

    static constexpr std::size_t kTailBytes = 32000;
    static constexpr std::size_t kMaxLineBytes = 64 * 1024;
    static constexpr std::chrono::milliseconds kExitGrace{500};
    // How long a stopped tool has to end on SIGTERM before its process group is killed.
    static constexpr std::chrono::milliseconds kKillGrace{3000};

    virtual ~ProcessRunner() = default;
    virtual Result run(const std::string& executable, const std::vector<std::string>& arguments,
                       const std::optional<Environment>& environment,
                       const std::optional<std::filesystem::path>& cwd, const LineHandler& onLine,
                       std::stop_token stop = {}, Capture capture = Capture::tails) const = 0;
};

class PosixProcessRunner final : public ProcessRunner {
public:
    explicit PosixProcessRunner(std::chrono::milliseconds killGrace = kKillGrace) : killGrace_(killGrace) {}

    Result run(const std::string& executable, const std::vector<std::string>& arguments,
               const std::optional<Environment>& environment, const std::optional<std::filesystem::path>& cwd,
               const LineHandler& onLine, std::stop_token stop = {},
               Capture capture = Capture::tails) const override;

private:
    std::chrono::milliseconds killGrace_;
};

// The one PosixProcessRunner the services use unless a test hands them another runner.
const ProcessRunner& defaultProcessRunner();

// How a run ended, in words: "exit 3", or "ended by signal 9 (SIGKILL)".
std::string describeEnding(std::int32_t exitCode, std::int32_t terminationSignal);
std::string describeEnding(const ProcessRunner::Result& result);

// A sentence saying that `what` failed and how the tool ended: "Archiving failed (exit 65)." or
// "Archiving failed: ended by signal 9 (SIGKILL)."
std::string failureSentence(std::string_view what, std::int32_t exitCode, std::int32_t terminationSignal);

// What a failed run says of itself: `text` (its output, as the caller picks it) and, when a signal
// ended it, the ending on a line of its own, so a killed tool never reads as silent or as an exit.
std::string withEnding(std::string text, const ProcessRunner::Result& result);

// The names of the variables that never reach a child.
const std::vector<std::string>& secretEnvironmentVariables();

}  // namespace vantrel
