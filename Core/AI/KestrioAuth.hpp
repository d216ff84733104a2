// Core/AI/KestrioAuth.hpp
//
// Signs one request to the hosted proxy: the bundle identifier, the current whole second since 1970
// (truncated toward zero, so negative before 1970) and the HMAC-SHA256 of "<bundleID>:<timestamp>"
// under the shared secret, as 64 lower-case hex digits. The three values travel in the headers
// "X-App-Token", "X-Timestamp" and "X-Bundle-ID". The secret lives only for the call.
//
// Thread-safety: stateless.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "Core/Foundation/Time.hpp"

namespace vantrel::KestrioAuth {

inline constexpr std::string_view tokenHeader = "X-App-Token";
inline constexpr std::string_view timestampHeader = "X-Timestamp";
inline constexpr std::string_view bundleIDHeader = "X-Bundle-ID";

struct Headers {
    std::string token;
    std::string timestamp;
    std::string bundleID;
    friend bool operator==(const Headers&, const Headers&) = default;
};

// Reads `now` once; cannot fail.
Headers makeHeaders(std::string_view bundleID, const std::function<TimePoint()>& now,
                    std::string_view secret);

}  // namespace vantrel::KestrioAuth
