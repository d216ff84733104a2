// Core/AI/ClaudeClient.hpp
//
// The AI client every feature holds: it forwards each request unchanged to one hosted-proxy client
// (bundle identifier "com.dravesk.vantrel", three retries, the default backoff and sleep unless given
// others) and returns its reply or error unchanged. No AI key takes part in a request; `apiKey` is
// carried and never read. Construction cannot fail; an unusable address or missing settings show when
// `send` runs, as ClaudeError.
//
// Thread-safety: immutable; any number of concurrent sends.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "Core/AI/ClaudeClientProtocol.hpp"
#include "Core/AI/KestrioClient.hpp"

namespace vantrel {

class ClaudeClient final : public ClaudeClientProtocol {
public:
    static constexpr std::string_view defaultModel = "openai/gpt-4.1-mini";
    static constexpr int defaultMaxRetries = 3;

    // `setupHint`: where this program's user sets a missing setting (KestrioClient).
    ClaudeClient(std::string proxyURL, std::shared_ptr<const HTTPClient> http, std::string setupHint = {});
    ClaudeClient(std::string apiKey, std::string baseURL, std::shared_ptr<const HTTPClient> http,
                 int maxRetries, KestrioClient::Backoff backoff, std::shared_ptr<const Sleeper> sleeper,
                 std::shared_ptr<const Clock> clock = std::make_shared<SystemClock>(),
                 std::string setupHint = {});

    ClaudeResponse send(const ClaudeRequest& request, std::stop_token stop = {}) const override;

    const std::string& apiKey() const noexcept { return apiKey_; }
    const KestrioClient& inner() const noexcept { return inner_; }

    // The proxy's configured address (KestrioConfig::defaultProxyURL), the empty text when unset.
    static std::string defaultBaseURL();
    // RetryPolicy's backoff, as the App Store Connect client's: 2^max(attempt - 1, 0) s plus a random
    // [0, 0.5) s.
    static Seconds defaultBackoff(std::int64_t attempt);
    static std::shared_ptr<const Sleeper> defaultSleep();
    // The standard client: the configured address over the shared libcurl transport.
    static std::shared_ptr<const ClaudeClientProtocol> kestrio();

private:
    std::string apiKey_;
    KestrioClient inner_;
};

}  // namespace vantrel
