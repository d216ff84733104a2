/*
 * Builds the stack from the inside out: a network client aimed at the default proxy, a file cache
 * and a cost log under one base folder, and the caching client made from all three. The cache and
 * recorder in the result are the very instances the client was given.
 */
#include "Core/ASO/ASOClaudeStack.hpp"

#include "Core/AI/CachedClaudeClient.hpp"
#include "Core/AI/ClaudeClient.hpp"
#include "Core/AI/KestrioConfig.hpp"
#include "Core/Client/CurlHTTPClient.hpp"
#include "Core/Foundation/Paths.hpp"

namespace vantrel::ASOClaudeStack {

Components make(const AnthropicCredentialsLoader&, const std::optional<std::filesystem::path>& baseDirectory,
                double cacheTTL) {
    auto inner =
        std::make_shared<const ClaudeClient>(KestrioConfig::defaultProxyURL(), CurlHTTPClient::shared());
    const auto base = baseDirectory ? *baseDirectory : defaultBaseDirectory();
    auto cache = std::make_shared<const ClaudeResponseCache>(base / "cache", cacheTTL);
    auto recorder = std::make_shared<const ClaudeCostRecorder>(base / "costs.jsonl");
    // The cache and recorder are shared here rather than moved, because the returned Components
    // still need them.
    auto client = std::make_shared<const CachedClaudeClient>(std::move(inner), cache, recorder);
    return Components{std::move(client), std::string(KestrioConfig::defaultModel), std::move(cache),
                      std::move(recorder)};
}

std::filesystem::path defaultBaseDirectory() {
    return paths::appDataFolder() / "aso";
}

}  // namespace vantrel::ASOClaudeStack
