// tests/support/FakeProcessRunner.hpp
//
// An in-process process runner: records every invocation (executable, arguments, environment, working
// folder) and answers with the next scripted result, delivering its scripted lines to `onLine`, or
// throws the scripted error. Running out of answers throws std::logic_error.
//
// Thread-safety: locked.
#pragma once

#include <deque>
#include <exception>
#include <mutex>
#include <utility>
#include <vector>

#include "Core/Foundation/ProcessRunner.hpp"

namespace vantrel::testing {

class FakeProcessRunner final : public ProcessRunner {
public:
    struct Invocation {
        std::string executable;
        std::vector<std::string> arguments;
        std::optional<Environment> environment;
        std::optional<std::filesystem::path> cwd;
    };

    Result run(const std::string& executable, const std::vector<std::string>& arguments,
               const std::optional<Environment>& environment, const std::optional<std::filesystem::path>& cwd,
               const LineHandler& onLine, std::stop_token stop = {},
               Capture capture = Capture::tails) const override;

    // The next answer: exit code and output (the whole standard output doubles as its tail).
    void answer(std::int32_t exitCode, std::string standardOutput = {}, std::string standardError = {});
    // The next answer of a tool that signal `signal` ended (the runner's exit code is then its number).
    void endBySignal(std::int32_t signal, std::string standardOutput = {}, std::string standardError = {});
    void fail(std::exception_ptr error);

    std::vector<Invocation> invocations() const;

private:
    struct Scripted {
        Result result;
        std::exception_ptr error;
    };
    mutable std::mutex lock_;
    mutable std::deque<Scripted> script_;
    mutable std::vector<Invocation> invocations_;
};

}  // namespace vantrel::testing
