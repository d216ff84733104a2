/*
 * Supplies the defaults for a proxy client and forwards requests to it. The short constructor
 * delegates to the full one with an empty key, and kestrio() uses that short form with the
 * configured address and shared transport.
 */
#include "Core/AI/ClaudeClient.hpp"

#include "Core/AI/KestrioConfig.hpp"
#include "Core/Client/CurlHTTPClient.hpp"
#include "Core/Client/RetryPolicy.hpp"

namespace vantrel {

ClaudeClient::ClaudeClient(std::string proxyURL, std::shared_ptr<const HTTPClient> http,
                           std::string setupHint)
    : ClaudeClient("", std::move(proxyURL), std::move(http), defaultMaxRetries, &ClaudeClient::defaultBackoff,
                   defaultSleep(), std::make_shared<SystemClock>(), std::move(setupHint)) {}

// Everything but the key moves into the inner client, so retrying, waiting and timing are decided
// there and this class keeps no copy of those settings.
ClaudeClient::ClaudeClient(std::string apiKey, std::string baseURL, std::shared_ptr<const HTTPClient> http,
                           int maxRetries, KestrioClient::Backoff backoff,
                           std::shared_ptr<const Sleeper> sleeper, std::shared_ptr<const Clock> clock,
                           std::string setupHint)
    : apiKey_(std::move(apiKey)),
      inner_(std::move(baseURL), std::string(KestrioConfig::bundleID), std::move(http), maxRetries,
             std::move(backoff), std::move(sleeper), std::move(clock), std::move(setupHint)) {}

ClaudeResponse ClaudeClient::send(const ClaudeRequest& request, std::stop_token stop) const {
    return inner_.send(request, stop);
}

std::string ClaudeClient::defaultBaseURL() {
    return KestrioConfig::defaultProxyURL();
}

// By the formula in the header, attempt 1 waits 1 to 1.5 s and attempt 3 waits 4 to 4.5 s; attempt
// 0 is treated like attempt 1.
Seconds ClaudeClient::defaultBackoff(std::int64_t attempt) {
    return RetryPolicy::defaultBackoff(attempt);
}

// Clients made with the defaults share one sleeper, created on the first call; the language makes
// that initialisation safe across threads.
std::shared_ptr<const Sleeper> ClaudeClient::defaultSleep() {
    static const auto sleeper = std::make_shared<const RealSleeper>();
    return sleeper;
}

std::shared_ptr<const ClaudeClientProtocol> ClaudeClient::kestrio() {
    return std::make_shared<const ClaudeClient>(defaultBaseURL(), CurlHTTPClient::shared());
}

}  // namespace vantrel
