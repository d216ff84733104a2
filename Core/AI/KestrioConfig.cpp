/*
 * Reads the proxy settings from the environment on each call and keeps no copy between calls.
 */
#include "Core/AI/KestrioConfig.hpp"

#include <cstdlib>

namespace vantrel::KestrioConfig {

namespace {

std::optional<std::string> environmentValue(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0')
        return std::nullopt;
    // Copied at once because a later change to the environment may invalidate the pointer getenv
    // returned.
    return std::string(value);
}

}  // namespace

std::string defaultProxyURL() {
    return environmentValue(proxyURLVariable).value_or("");
}

std::optional<std::string> proxySharedSecret() {
    return environmentValue(proxySecretVariable);
}

}  // namespace vantrel::KestrioConfig
