#include "ASO/ASOClaudeStack.hpp"

#include "AI/CachedClaudeClient.hpp"
#include "AI/ClaudeClient.hpp"
#include "AI/KestrioConfig.hpp"
#include "Client/CurlHTTPClient.hpp"
#include "Foundation/Paths.hpp"

namespace vantrel::ASOClaudeStack {

Components make(const AnthropicCredentialsLoader&, const std::optional<std::filesystem::path>& baseDirectory,
                double cacheTTL) {
    auto inner =
        std::make_shared<const ClaudeClient>(KestrioConfig::defaultProxyURL(), CurlHTTPClient::shared());
    const auto base = baseDirectory ? *baseDirectory : defaultBaseDirectory();
    auto cache = std::make_shared<const ClaudeResponseCache>(base / "cache", cacheTTL);
    auto recorder = std::make_shared<const ClaudeCostRecorder>(base / "costs.jsonl");
    auto client = std::make_shared<const CachedClaudeClient>(std::move(inner), cache, recorder);
    return Components{std::move(client), std::string(KestrioConfig::defaultModel), std::move(cache),
                      std::move(recorder)};
}

std::filesystem::path defaultBaseDirectory() {
    return paths::appDataFolder() / "aso";
}

}  // namespace vantrel::ASOClaudeStack
