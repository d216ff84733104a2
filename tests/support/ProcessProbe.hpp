// tests/support/ProcessProbe.hpp
//
// Whether a process of the machine still runs: it exists and is no zombie (an orphan's zombie may stay
// when the machine's first process reaps nobody). awaitGone waits a bounded while for a killed process
// to go, since a signal is delivered after kill() returns. Header-only.
//
// Thread-safety: free functions.
#pragma once

#include <signal.h>
#include <sys/types.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

namespace vantrel::testing {

inline bool isRunning(pid_t pid) {
    if (pid <= 0 || ::kill(pid, 0) != 0)
        return false;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line))
        return false;
    // "pid (comm) S ...": the state follows the last parenthesis.
    const auto close = line.rfind(')');
    return close == std::string::npos || close + 2 >= line.size() || line[close + 2] != 'Z';
}

inline bool awaitGone(pid_t pid) {
    for (int round = 0; round < 6000 && isRunning(pid); ++round)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return !isRunning(pid);
}

}  // namespace vantrel::testing
