/*
 * Answers credential questions with constants or a client built on the spot, so nothing a caller
 * saves here alters a later answer. The constructor takes shared ownership of the store, which the
 * methods below leave untouched and the accessor hands back.
 */
#include "Core/AI/AnthropicCredentialsLoader.hpp"

#include "Core/AI/KestrioConfig.hpp"

namespace vantrel {

AnthropicCredentialsLoader::AnthropicCredentialsLoader(std::shared_ptr<const KeychainStore> keychain)
    : keychain_(std::move(keychain)) {}

std::shared_ptr<const ClaudeClient> AnthropicCredentialsLoader::loadClient(
    const std::optional<std::string>&, std::shared_ptr<const HTTPClient> http) const {
    // Each call builds a new client sharing the caller's transport; the short constructor adds the
    // default retries, backoff and clock.
    return std::make_shared<const ClaudeClient>(KestrioConfig::defaultProxyURL(), std::move(http));
}

std::string AnthropicCredentialsLoader::loadModel(const std::optional<std::string>&) const {
    return std::string(KestrioConfig::defaultModel);
}

std::string AnthropicCredentialsLoader::loadAPIKey(const std::optional<std::string>&) const {
    // loadClient does not pass this text on, so changing it affects only callers that read it
    // directly.
    return "kestrio-managed";
}

void AnthropicCredentialsLoader::saveAPIKey(const std::string&, const std::optional<std::string>&) const {}
void AnthropicCredentialsLoader::saveModel(const std::string&, const std::optional<std::string>&) const {}
bool AnthropicCredentialsLoader::hasOverride(const std::string&) const {
    return false;
}
void AnthropicCredentialsLoader::clearOverride(const std::string&) const {}

std::optional<std::string> AnthropicCredentialsLoader::loadOverrideAPIKey(const std::string&) const {
    return std::nullopt;
}

std::optional<std::string> AnthropicCredentialsLoader::loadOverrideModel(const std::string&) const {
    return std::nullopt;
}

}  // namespace vantrel
