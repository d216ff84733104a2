/*
 * Collects blocked termination signals with sigwait on one thread, which turns them into stop
 * requests and is itself ended by the same route.
 */
#include "Server/Jobs/StopSignals.hpp"

#include <pthread.h>

#include <cstring>
#include <string>

#include "Server/Foundation/ServerLog.hpp"

namespace vantrel::mcp {

StopSignals::StopSignals() {
    sigemptyset(&signals_);
    for (const int signal : {SIGTERM, SIGINT, SIGHUP})
        sigaddset(&signals_, signal);
    // Has to come before the thread starts, which inherits this mask: a signal left unblocked
    // would take its default action instead of waiting for sigwait.
    pthread_sigmask(SIG_BLOCK, &signals_, &previous_);
    waiter_ = std::thread([this] { wait(); });
}

StopSignals::~StopSignals() {
    ending_ = true;
    pthread_kill(waiter_.native_handle(), SIGTERM);  // wakes the waiter, which sees it is ending
    waiter_.join();
    pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
}

void StopSignals::wait() {
    while (true) {
        int received = 0;
        if (sigwait(&signals_, &received) != 0)
            continue;
        if (ending_)
            return;
        log(std::string("received SIG") + sigabbrev_np(received) + "; stopping the job");
        source_.request_stop();
    }
}

}  // namespace vantrel::mcp
