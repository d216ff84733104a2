#include "AI/ClaudeClient.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "AI/KestrioConfig.hpp"
#include "Client/CurlHTTPClient.hpp"
#include "Foundation/Crypto.hpp"

namespace vantrel {

ClaudeClient::ClaudeClient(std::string proxyURL, std::shared_ptr<const HTTPClient> http)
    : ClaudeClient("", std::move(proxyURL), std::move(http), defaultMaxRetries, &ClaudeClient::defaultBackoff,
                   defaultSleep()) {}

ClaudeClient::ClaudeClient(std::string apiKey, std::string baseURL, std::shared_ptr<const HTTPClient> http,
                           int maxRetries, KestrioClient::Backoff backoff,
                           std::shared_ptr<const Sleeper> sleeper, std::shared_ptr<const Clock> clock)
    : apiKey_(std::move(apiKey)),
      inner_(std::move(baseURL), std::string(KestrioConfig::bundleID), std::move(http), maxRetries,
             std::move(backoff), std::move(sleeper), std::move(clock)) {}

ClaudeResponse ClaudeClient::send(const ClaudeRequest& request, std::stop_token stop) const {
    return inner_.send(request, stop);
}

std::string ClaudeClient::defaultBaseURL() {
    return KestrioConfig::defaultProxyURL();
}

double ClaudeClient::defaultBackoff(int attempt) {
    const std::string bytes = crypto::randomBytes(sizeof(std::uint64_t));
    std::uint64_t random = 0;
    std::memcpy(&random, bytes.data(), sizeof random);
    const double fraction = static_cast<double>(random >> 11) / 9007199254740992.0;  // [0, 1)
    return std::ldexp(1.0, std::max(attempt - 1, 0)) + 0.5 * fraction;
}

std::shared_ptr<const Sleeper> ClaudeClient::defaultSleep() {
    static const auto sleeper = std::make_shared<const RealSleeper>();
    return sleeper;
}

std::shared_ptr<const ClaudeClientProtocol> ClaudeClient::kestrio() {
    return std::make_shared<const ClaudeClient>(defaultBaseURL(), CurlHTTPClient::shared());
}

}  // namespace vantrel
