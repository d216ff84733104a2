// Core/AI/KestrioClient.hpp
//
// Carries one AI request to the hosted chat-completion proxy and back: maps the request onto the
// proxy's chat-completions body, signs it once (every retry posts the same signed request), posts it to
// <proxyURL>/v1/chat/completions, retries 429 and 5xx answers up to `maxRetries` times after the first
// post, and maps the reply or the failure into a ClaudeResponse or a ClaudeError. A reply whose first
// choice did not end by itself (finish_reason "length", "content_filter" or any other but "stop") is
// a failure, ClaudeError `incompleteAnswer` with the reason and the reply's token counts: a cut-off or
// withheld text never reaches a caller as an answer.
//
// Before anything is sent, the proxy address and the shared secret must be configured (KestrioConfig)
// and the address must be https (loopback http only under VANTREL_ALLOW_LOOPBACK_HTTP); otherwise
// ClaudeError `notConfigured`, whose text ends with `setupHint` when one is given: where the user of
// the program at hand sets the missing setting. The retries are RetryPolicy's, as the App Store Connect
// client's (a 429's Retry-After when it is a finite number, never a wait over 300 s), with `signatureWindow`
// as the limit of the waits of one send together: a retry that would start at or past it is not made, and the
// answer in hand is reported (`rateLimited` or `serverError`). A stop request before a post or during a wait
// throws OperationCancelled; a transfer stopped in flight comes back from the HTTP seam and is reported as
// `network`. Only the two retry lines are logged; the secret and the token never are.
//
// Thread-safety: immutable; any number of concurrent sends.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "Core/AI/ClaudeClientProtocol.hpp"
#include "Core/Client/HTTPClient.hpp"
#include "Core/Client/RetryPolicy.hpp"
#include "Core/Foundation/Log.hpp"
#include "Core/Foundation/Time.hpp"

namespace vantrel {

class KestrioClient final : public ClaudeClientProtocol {
public:
    // The wait before a retry, given the number of the attempt that just failed (1 for the first).
    using Backoff = RetryPolicy::Backoff;

    static constexpr std::int64_t minOutputTokens = 256;
    // How long the proxy accepts a signed timestamp for; the waits of one send stay below it.
    static constexpr Seconds signatureWindow{300};

    KestrioClient(std::string proxyURL, std::string bundleID, std::shared_ptr<const HTTPClient> http,
                  int maxRetries, Backoff backoff, std::shared_ptr<const Sleeper> sleeper,
                  std::shared_ptr<const Clock> clock = std::make_shared<SystemClock>(),
                  std::string setupHint = {});

    ClaudeResponse send(const ClaudeRequest& request, std::stop_token stop = {}) const override;

    const std::string& proxyURL() const noexcept { return proxyURL_; }
    const std::string& bundleID() const noexcept { return bundleID_; }
    const std::shared_ptr<const HTTPClient>& http() const noexcept { return http_; }
    int maxRetries() const noexcept { return static_cast<int>(retries_.maxRetries()); }

    // The chat-completions body of a request (compact JSON). Throws JSONEncodeError.
    static std::string encode(const ClaudeRequest& request);
    // The error text an error body carries: error.message, else message, else the whole body as text;
    // absent only for a body that is not UTF-8.
    static std::optional<std::string> parseErrorMessage(std::string_view body);

private:
    ClaudeResponse decode(std::string_view body, const std::string& requestedModel) const;
    [[noreturn]] void throwNotSet(const char* variable) const;

    std::string proxyURL_;
    std::string bundleID_;
    std::shared_ptr<const HTTPClient> http_;
    RetryPolicy retries_;
    std::shared_ptr<const Clock> clock_;
    std::string setupHint_;
    Logger logger_;
};

}  // namespace vantrel
