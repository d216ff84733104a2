// Core/AI/AnthropicCredentialsLoader.hpp
//
// How the application's controllers obtain a ready AI client and the model to use. Requests are
// authorised by the proxy's signed headers, not by a per-user key, so every answer is fixed: the
// standard client over the given transport, the default model, a managed placeholder key, and no
// overrides. It is made with the credential store and reads or writes none of its accounts; the
// namespaces ("", "ws-<id>", "app-<id>") change no result. Nothing here fails.
//
// Thread-safety: immutable; any thread.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "Core/AI/ClaudeClient.hpp"
#include "Core/Stores/KeychainStore.hpp"

namespace vantrel {

class AnthropicCredentialsLoader {
public:
    explicit AnthropicCredentialsLoader(std::shared_ptr<const KeychainStore> keychain);

    const std::shared_ptr<const KeychainStore>& keychain() const noexcept { return keychain_; }

    std::shared_ptr<const ClaudeClient> loadClient(const std::optional<std::string>& ns,
                                                   std::shared_ptr<const HTTPClient> http) const;
    std::string loadModel(const std::optional<std::string>& ns = std::nullopt) const;
    std::string loadAPIKey(const std::optional<std::string>& ns = std::nullopt) const;
    void saveAPIKey(const std::string& key, const std::optional<std::string>& ns = std::nullopt) const;
    void saveModel(const std::string& model, const std::optional<std::string>& ns = std::nullopt) const;
    bool hasOverride(const std::string& ns) const;
    void clearOverride(const std::string& ns) const;
    std::optional<std::string> loadOverrideAPIKey(const std::string& ns) const;
    std::optional<std::string> loadOverrideModel(const std::string& ns) const;

private:
    std::shared_ptr<const KeychainStore> keychain_;
};

}  // namespace vantrel
