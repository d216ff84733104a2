// Core/Client/RetryPolicy.hpp
//
// The waits of every client that retries 429 and 5xx answers (the App Store Connect client and the AI
// proxy client): the backoff before a retry when the answer names no usable wait, the longest single
// wait, and the reading of a Retry-After value. Kept in the HTTP layer, below both clients, so the two
// wait by the same numbers.
//
// Thread-safety: pure functions; the backoff's random part comes from a generator of each thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace vantrel {

struct RetryPolicy {
    RetryPolicy() = delete;

    // No wait between two attempts lasts longer than this, whatever Retry-After says.
    static constexpr double maximumWait = 300;
    // 2^max(attempt - 1, 0) seconds plus a fresh uniform amount from [0, 0.5).
    static double defaultBackoff(std::int64_t attempt);
};

// Reads a Retry-After value: spaces and tabs trimmed, then the whole rest as a decimal number by the
// C library's locale-independent rules. HTTP dates, empty texts and non-finite numbers give absent.
std::optional<double> parseRetryAfter(std::string_view value);

}  // namespace vantrel
