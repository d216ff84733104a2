// Server/Jobs/StopSignals.hpp
//
// While it lives, SIGTERM, SIGINT and SIGHUP no longer end the process: each requests a stop of
// token() and is logged. A job worker asked to end by a signal so stops its running tool through the
// process runner and unwinds, removing its staged key and working folder, instead of dying where it
// stands and leaving both behind with the tool running on.
//
// Construct it before any other thread starts: the constructing thread blocks the signals, every
// thread started later inherits that, and one thread of its own waits for them. The destructor ends
// that thread and restores the signal mask.
//
// Thread-safety: token() may be used from any thread.
#pragma once

#include <signal.h>

#include <atomic>
#include <stop_token>
#include <thread>

namespace vantrel::mcp {

class StopSignals {
public:
    StopSignals();
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    std::stop_token token() const { return source_.get_token(); }

private:
    void wait();

    std::stop_source source_;
    sigset_t signals_;
    sigset_t previous_;
    std::atomic<bool> ending_{false};
    std::thread waiter_;
};

}  // namespace vantrel::mcp
