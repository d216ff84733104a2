/*
 * Plays back a queue of scripted outcomes in the order they were added. The three scripting
 * methods append to the back, and each run takes one entry from the front, then throws its error
 * or feeds its output to the line handler and returns the result. Script the outcomes before the
 * code under test calls run, since a call that meets an empty queue throws.
 */
#include "tests/support/FakeProcessRunner.hpp"

#include <stdexcept>

namespace vantrel::testing {

ProcessRunner::Result FakeProcessRunner::run(const std::string& executable,
                                             const std::vector<std::string>& arguments,
                                             const std::optional<Environment>& environment,
                                             const std::optional<std::filesystem::path>& cwd,
                                             const LineHandler& onLine, std::stop_token, Capture) const {
    Scripted next;
    {
        // The lock covers only the bookkeeping. The mutex is not recursive, so a line handler that
        // calls answer() or invocations() would deadlock if it were still held.
        std::lock_guard guard(lock_);
        // Recorded before the queue is checked, so a call that finds no answer still shows up in
        // invocations().
        invocations_.push_back(Invocation{executable, arguments, environment, cwd});
        if (script_.empty())
            throw std::logic_error("FakeProcessRunner: no scripted answer left");
        next = std::move(script_.front());
        script_.pop_front();
    }
    if (next.error)
        std::rethrow_exception(next.error);
    if (onLine) {
        std::string_view rest = next.result.standardOutput;
        while (!rest.empty()) {
            // "a\n\nb" gives "a", "" and "b"; a final newline adds no extra empty line. The views
            // point into the local `next`, so a handler must copy what it keeps.
            const auto feed = rest.find('\n');
            onLine(rest.substr(0, feed), Stream::standardOutput);
            rest = feed == std::string_view::npos ? std::string_view{} : rest.substr(feed + 1);
        }
    }
    return next.result;
}

void FakeProcessRunner::answer(std::int32_t exitCode, std::string standardOutput, std::string standardError) {
    Result result(exitCode, standardOutput, std::move(standardError));
    // Set after construction so that the result carries the whole text as well as the tail.
    result.standardOutput = std::move(standardOutput);
    std::lock_guard guard(lock_);
    script_.push_back(Scripted{std::move(result), nullptr});
}

void FakeProcessRunner::endBySignal(std::int32_t signal, std::string standardOutput,
                                    std::string standardError) {
    Result result(signal, standardOutput, std::move(standardError), signal);
    result.standardOutput = std::move(standardOutput);
    std::lock_guard guard(lock_);
    script_.push_back(Scripted{std::move(result), nullptr});
}

void FakeProcessRunner::fail(std::exception_ptr error) {
    std::lock_guard guard(lock_);
    script_.push_back(Scripted{Result{}, std::move(error)});
}

std::vector<FakeProcessRunner::Invocation> FakeProcessRunner::invocations() const {
    std::lock_guard guard(lock_);
    return invocations_;
}

}  // namespace vantrel::testing
