/*
 * Builds the signed header values for one proxy request.
 */
#include "Core/AI/KestrioAuth.hpp"

#include <chrono>
#include <cstdint>

#include "Core/Foundation/Crypto.hpp"

namespace vantrel::KestrioAuth {

Headers makeHeaders(std::string_view bundleID, const std::function<TimePoint()>& now,
                    std::string_view secret) {
    const double seconds = std::chrono::duration<double>(now().time_since_epoch()).count();
    const std::string timestamp = std::to_string(static_cast<std::int64_t>(seconds));
    // The signed text and the returned timestamp use the same string, so the receiver can rebuild
    // the message from the headers; a second clock reading could differ.
    const std::string message = std::string(bundleID) + ":" + timestamp;
    return Headers{crypto::hexLower(crypto::hmacSHA256(secret, message)), timestamp, std::string(bundleID)};
}

}  // namespace vantrel::KestrioAuth
