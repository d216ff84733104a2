// Core/Foundation/Gzip.hpp
//
// gunzip in memory, as "gunzip -c" reads a file: every concatenated gzip member in turn, each with its
// header and trailer checked, no temporary file and no child process. Zero bytes after the last member
// are padding and ignored. Fails with GzipError carrying zlib's message ("incorrect header check",
// "unexpected end of file" for a truncated stream) and the exit status gunzip would give (1).
//
// Thread-safety: free function without shared state.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace vantrel {

class GzipError : public std::runtime_error {
public:
    explicit GzipError(const std::string& message) : std::runtime_error(message) {}
    int status() const noexcept { return 1; }
};

std::string gunzip(std::string_view compressed);

// "gunzip failed (status 1): <message>", the words of a failed decompression; no colon part for an
// empty message.
std::string gunzipFailedDescription(int status, const std::string& message);

// The gzip stream of `plain` (one member); for tests, benchmarks and stand-in services.
std::string gzipCompress(std::string_view plain);

}  // namespace vantrel
