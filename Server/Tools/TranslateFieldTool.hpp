// Server/Tools/TranslateFieldTool.hpp
//
// "vantrel_translate_field": translates one metadata field of one app from a source locale into
// target locales with the AI service, keeps each text within the field's character limit (one
// shortening retry, then a cut at a word boundary), optionally writes each translation back to App
// Store Connect, and counts the call in the monthly usage ledger. Errors met before the first locale
// are thrown (ToolError or the client's error); per-locale failures are reported in the result.
//
// Thread-safety: one call at a time per instance; the registry builds one per call.
#pragma once

#include <filesystem>
#include <memory>
#include <stop_token>
#include <string>

#include "Core/AI/ClaudeClientProtocol.hpp"
#include "Core/Client/ASCClientProtocol.hpp"
#include "Server/Foundation/JSONValue.hpp"
#include "Server/ToolContract/Tool.hpp"

namespace vantrel::mcp {

class TranslateFieldTool {
public:
    // `ledgerDirectory` holds the usage ledger (TokenLedger::defaultDirectory() unless a test says);
    // `stop` ends the AI requests and the walk over the target locales.
    TranslateFieldTool(std::shared_ptr<const ClaudeClientProtocol> claude, std::string model,
                       std::filesystem::path ledgerDirectory = {}, std::stop_token stop = {});

    static ToolDescriptor descriptor();
    ToolOutcome run(const ASCClientProtocol& client, const JSONValue& arguments) const;

private:
    std::shared_ptr<const ClaudeClientProtocol> claude_;
    std::string model_;
    std::filesystem::path ledgerDirectory_;
    std::stop_token stop_;
};

}  // namespace vantrel::mcp
