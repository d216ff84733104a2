// Core/ASO/ASOAdvisor.hpp
//
// The AI store-optimisation advisor: keyword ideas, rewrites of title, subtitle and keywords field,
// keywords fields for the English locales, and an audit of the listing. Each operation sends exactly
// one request (its own system prompt and temperature, one user message built from the app's context,
// the advisor's model and reply budget), cuts the reply from its first "{" to its last "}" and decodes
// that. Results come back as the AI gave them: nothing is de-duplicated, cut to the count asked for or
// checked against the store's limits (MetadataRewrite::fitsAppleLimits tells); only the audit drops
// findings whose severity it cannot map (case and "-" for "_" aside).
//
// Errors: what the client throws (ClaudeError, OperationCancelled when `stop` is requested) passes
// unchanged; AdvisorError::emptyResponse for a reply that is blank after trimming; AdvisorError::
// malformedJSON (with the trimmed reply) when it holds no JSON object or the object does not decode.
// The reply is decoded inside the client's check (ClaudeClientProtocol::sendChecked), so a caching
// client keeps only replies the advisor could use and asking again reaches the AI.
//
// Thread-safety: immutable; operations may run concurrently on one advisor.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <stop_token>
#include <string>
#include <vector>

#include "Core/AI/ClaudeClientProtocol.hpp"
#include "Core/ASO/ASOAdvisorRecords.hpp"
#include "Core/ASO/AdvisorError.hpp"

namespace vantrel {

class ASOAdvisor {
public:
    using AppContext = vantrel::AppContext;
    using CompetitorContext = vantrel::CompetitorContext;
    using KeywordSuggestion = vantrel::KeywordSuggestion;
    using MetadataRewrite = vantrel::MetadataRewrite;
    using LocalizedKeywords = vantrel::LocalizedKeywords;
    using AuditFinding = vantrel::AuditFinding;
    using AuditReport = vantrel::AuditReport;

    ASOAdvisor(std::shared_ptr<const ClaudeClientProtocol> claude, std::string model, std::int64_t maxTokens);

    std::vector<KeywordSuggestion> suggestKeywords(const AppContext& context, std::int64_t count,
                                                   std::stop_token stop = {}) const;
    std::vector<MetadataRewrite> rewriteMetadata(const AppContext& context,
                                                 const std::vector<std::string>& targetKeywords,
                                                 std::int64_t variantCount, std::stop_token stop = {}) const;
    LocalizedKeywords localizeKeywords(const std::string& baseKeywordsField, const AppContext& context,
                                       const std::vector<std::string>& locales,
                                       std::stop_token stop = {}) const;
    AuditReport auditASO(const AppContext& context, const std::vector<std::string>& keywordHealthHints,
                         const std::vector<std::string>& competitorObservations,
                         std::stop_token stop = {}) const;

    // The JSON object of a reply: from its first "{" to its last "}", absent without both in order.
    static std::optional<std::string> extractJSONObject(std::string_view text);

private:
    // Sends one request and hands `decode` the reply's text trimmed; throws AdvisorError::emptyResponse
    // when nothing is left, and what `decode` throws. A reply that fails either is never kept.
    void ask(std::string_view system, std::string userPrompt, double temperature,
             const std::function<void(const std::string& reply)>& decode, std::stop_token stop) const;

    std::shared_ptr<const ClaudeClientProtocol> claude_;
    std::string model_;
    std::int64_t maxTokens_;
};

}  // namespace vantrel
