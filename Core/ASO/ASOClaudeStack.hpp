// Core/ASO/ASOClaudeStack.hpp
//
// The AI plumbing of the application's ASO and review features: the standard AI client behind a reply
// cache (folder "cache") and a cost log ("costs.jsonl") in one base folder, by default
// <application support>/Pondrel/aso, and the model to ask for. Every call builds fresh instances;
// stacks on one folder share its cache files and log.
//
// Errors: make throws files::FileError when the cache folder or the log's folder cannot be created
// (for example when the base folder is a regular file); nothing is returned then.
//
// Thread-safety: make may run anywhere; the returned client serves concurrent sends.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "Core/AI/AnthropicCredentialsLoader.hpp"
#include "Core/AI/ClaudeClientProtocol.hpp"
#include "Core/AI/ClaudeCostRecorder.hpp"
#include "Core/AI/ClaudeResponseCache.hpp"

namespace vantrel::ASOClaudeStack {

struct Components {
    std::shared_ptr<const ClaudeClientProtocol> client;  // a CachedClaudeClient over a ClaudeClient
    std::string model;
    std::shared_ptr<const ClaudeResponseCache> cache;
    std::shared_ptr<const ClaudeCostRecorder> costRecorder;
};

// The loader is not consulted: no key and no model is read from it.
Components make(const AnthropicCredentialsLoader& loader,
                const std::optional<std::filesystem::path>& baseDirectory, double cacheTTL);
// paths::appDataFolder()/"aso"; nothing is created here.
std::filesystem::path defaultBaseDirectory();

}  // namespace vantrel::ASOClaudeStack
