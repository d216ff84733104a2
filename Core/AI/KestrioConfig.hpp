// Core/AI/KestrioConfig.hpp
//
// The settings of the connection to the hosted chat-completion proxy. The proxy's address and the
// secret shared with it are deployment settings and are never built into the program: they come from
// the environment variables VANTREL_AI_PROXY_URL and VANTREL_AI_PROXY_SECRET, read on every use.
// An unset or empty variable reads as absent; whoever sends a request then fails with
// ClaudeError `notConfigured` before anything is sent. The secret is handed out only to the signer
// and must never reach a log or an output.
//
// Thread-safety: constants and environment reads.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vantrel::KestrioConfig {

inline constexpr std::string_view bundleID = "com.dravesk.vantrel";
inline constexpr std::string_view defaultModel = "openai/gpt-4.1-mini";
inline constexpr std::string_view qualityBoostModel = "anthropic/claude-haiku-4.5";
inline constexpr double defaultTemperature = 0.3;

inline constexpr const char* proxyURLVariable = "VANTREL_AI_PROXY_URL";
inline constexpr const char* proxySecretVariable = "VANTREL_AI_PROXY_SECRET";

// The proxy's base address as configured (scheme and host), or the empty text when it is not set.
std::string defaultProxyURL();
// The shared signing secret, or absent when it is not set.
std::optional<std::string> proxySharedSecret();

}  // namespace vantrel::KestrioConfig
