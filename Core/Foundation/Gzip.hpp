// Core/Foundation/Gzip.hpp
//
// gunzip in memory, as "gunzip -c" reads a file: every concatenated gzip member in turn, each with its
// header and trailer checked, no temporary file and no child process. Zero bytes after the last member
// are padding and ignored. Fails with GzipError carrying zlib's message ("incorrect header check",
// "unexpected end of file" for a truncated stream) and the exit status gunzip would give (1).
//
// The output is bounded, since a few megabytes of gzip can unpack to gigabytes: past the limit's
// bytes, or past its ratio to the input once the output is beyond the ratio's floor, it stops at once
// with GzipError tooLarge.
//
// Thread-safety: free function without shared state.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace vantrel {

class GzipError : public std::runtime_error {
public:
    enum class Kind { corrupt, tooLarge };
    explicit GzipError(const std::string& message, Kind kind = Kind::corrupt)
        : std::runtime_error(message), kind_(kind) {}
    Kind kind() const noexcept { return kind_; }
    int status() const noexcept { return 1; }

private:
    Kind kind_;
};

struct InflateLimit {
    std::size_t maxBytes = 256u * 1024 * 1024;
    std::size_t maxRatio = 100;                       // output bytes per input byte...
    std::size_t ratioFloorBytes = 16u * 1024 * 1024;  // ...once the output passes this
};

std::string gunzip(std::string_view compressed, const InflateLimit& limit = {});

// "gunzip failed (status 1): <message>", the words of a failed decompression; no colon part for an
// empty message.
std::string gunzipFailedDescription(int status, const std::string& message);

// The gzip stream of `plain` (one member); for tests, benchmarks and stand-in services.
std::string gzipCompress(std::string_view plain);

}  // namespace vantrel
