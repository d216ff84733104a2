// bench/RawPipe.hpp
//
// The floor the process benchmarks measure against: a shell command's output read by a plain loop
// with no line splitting, and elapsed time as seconds.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdio>
#include <string>

namespace vantrel::bench {

inline double seconds(std::chrono::steady_clock::duration elapsed) {
    return std::chrono::duration<double>(elapsed).count();
}

// Runs `command` with /bin/sh and returns how many bytes it wrote to standard output.
inline std::size_t drainRaw(const std::string& command) {
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr)
        return 0;
    std::size_t total = 0;
    char buffer[64 * 1024];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        total += got;
    ::pclose(pipe);
    return total;
}

}  // namespace vantrel::bench
