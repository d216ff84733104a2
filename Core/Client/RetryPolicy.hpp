// Core/Client/RetryPolicy.hpp
//
// The one retry loop of every client that retries 429 and 5xx answers (the App Store Connect client
// and the AI proxy client), kept in the HTTP layer below both so the two wait by the same rules.
//
// send() passes one request to the exchange again and again until an answer that is neither 429 nor
// 5xx, or until maxRetries retries after the first try are spent, and returns that last answer as it
// came; what an answer means is the client's to say. Before each retry it waits: a 429's usable
// Retry-After (parseRetryAfter), else the backoff for the attempt that just failed (1 for the first),
// never longer than maximumWait. With a total limit (the AI proxy's signing window) the waits of one
// send stay below it: the retry whose wait would reach it is not made, and a wait counts as no less
// than zero, so a negative Retry-After cannot lend time to later ones. Each retry is logged, when the
// caller names a prefix, as "<prefix> <status> — retrying in 2.00s (attempt 1 of 3)".
//
// Errors: OperationCancelled when the stop is requested before a try; whatever the exchange or the
// sleep throws (the sleep throws OperationCancelled for a stop during a wait) passes unchanged.
//
// Thread-safety: immutable; any number of concurrent sends. The default backoff's random part comes
// from a generator of each thread.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <utility>

#include "Core/Client/HTTPClient.hpp"
#include "Core/Foundation/Log.hpp"
#include "Core/Foundation/Time.hpp"

namespace vantrel {

class RetryPolicy {
public:
    // The wait before retry `attempt`, when the answer names no usable one.
    using Backoff = std::function<Seconds(std::int64_t attempt)>;
    // Waits; throws OperationCancelled when the stop is requested first.
    using Sleep = std::function<void(Seconds wait, std::stop_token stop)>;
    using Exchange = std::function<std::pair<std::string, HTTPResponse>()>;

    // No wait between two attempts lasts longer than this, whatever Retry-After says.
    static constexpr Seconds maximumWait{300};
    // 2^max(attempt - 1, 0) seconds plus a fresh uniform amount from [0, 0.5).
    static Seconds defaultBackoff(std::int64_t attempt);

    RetryPolicy(std::int64_t maxRetries, Backoff backoff, Sleep sleep,
                std::optional<Seconds> totalWaitLimit = std::nullopt);

    std::int64_t maxRetries() const noexcept { return maxRetries_; }

    // `logger` null: the retries are not logged.
    std::pair<std::string, HTTPResponse> send(const Exchange& exchange, std::stop_token stop,
                                              const Logger* logger = nullptr,
                                              std::string_view logPrefix = {}) const;

private:
    Seconds wait(const HTTPResponse& response, std::int64_t attempt) const;

    std::int64_t maxRetries_;
    Backoff backoff_;
    Sleep sleep_;
    std::optional<Seconds> totalWaitLimit_;
};

// Reads a Retry-After value: spaces and tabs trimmed, then the whole rest as a decimal number by the
// C library's locale-independent rules. HTTP dates, empty texts and non-finite numbers give absent.
std::optional<double> parseRetryAfter(std::string_view value);

}  // namespace vantrel
