#include "Core/ASO/ASOAdvisor.hpp"

#include <utility>

#include "Core/ASO/ASOAdvisorPrompts.hpp"
#include "Core/ASO/ASOAdvisorReplies.hpp"
#include "Core/Foundation/JSON.hpp"
#include "Core/Foundation/Text.hpp"

namespace vantrel {
namespace {

using namespace advisorReplies;

template <class Envelope>
Envelope decodeReply(const std::string& reply) {
    const auto object = ASOAdvisor::extractJSONObject(reply);
    if (!object)
        throw AdvisorError::malformedJSON(reply, "no JSON object found");
    try {
        return JSONReader(parseJSON(*object)).as<Envelope>();
    } catch (const JSONDecodeError& error) {
        throw AdvisorError::malformedJSON(reply, error.what());
    }
}

std::optional<AuditFinding::Severity> lenientSeverity(const std::string& severity) {
    auto normalised = severity;
    for (auto& c : normalised)
        if (c == '-')
            c = '_';
    return auditSeverityFromRawValue(text::lowercased(normalised));
}

}  // namespace

ASOAdvisor::ASOAdvisor(std::shared_ptr<const ClaudeClientProtocol> claude, std::string model,
                       std::int64_t maxTokens)
    : claude_(std::move(claude)), model_(std::move(model)), maxTokens_(maxTokens) {}

std::optional<std::string> ASOAdvisor::extractJSONObject(std::string_view text) {
    const auto first = text.find('{');
    const auto last = text.rfind('}');
    if (first == std::string_view::npos || last == std::string_view::npos || last < first)
        return std::nullopt;
    return std::string(text.substr(first, last - first + 1));
}

std::string ASOAdvisor::sendAndExtract(std::string_view system, std::string userPrompt, double temperature,
                                       std::stop_token stop) const {
    const ClaudeRequest request{
        model_,      maxTokens_,  std::string(system), {ClaudeRequest::Message::user(std::move(userPrompt))},
        temperature, std::nullopt};
    auto reply = text::trimmedWhiteSpace(claude_->send(request, std::move(stop)).combinedText());
    if (reply.empty())
        throw AdvisorError::emptyResponse();
    return reply;
}

std::vector<KeywordSuggestion> ASOAdvisor::suggestKeywords(const AppContext& context, std::int64_t count,
                                                           std::stop_token stop) const {
    const auto reply =
        sendAndExtract(advisorPrompts::suggestSystemPrompt, advisorPrompts::suggestUserPrompt(context, count),
                       0.4, std::move(stop));
    return decodeReply<SuggestionsEnvelope>(reply).suggestions;
}

std::vector<MetadataRewrite> ASOAdvisor::rewriteMetadata(const AppContext& context,
                                                         const std::vector<std::string>& targetKeywords,
                                                         std::int64_t variantCount,
                                                         std::stop_token stop) const {
    const auto reply = sendAndExtract(
        advisorPrompts::rewriteSystemPrompt,
        advisorPrompts::rewriteUserPrompt(context, targetKeywords, variantCount), 0.3, std::move(stop));
    std::vector<MetadataRewrite> out;
    for (auto& variant : decodeReply<RewriteEnvelope>(reply).variants)
        out.push_back({std::move(variant.title), std::move(variant.subtitle),
                       std::move(variant.keywordsField), std::move(variant.rationale)});
    return out;
}

LocalizedKeywords ASOAdvisor::localizeKeywords(const std::string& baseKeywordsField,
                                               const AppContext& context,
                                               const std::vector<std::string>& locales,
                                               std::stop_token stop) const {
    const auto reply = sendAndExtract(advisorPrompts::localizeSystemPrompt,
                                      advisorPrompts::localizeUserPrompt(context, baseKeywordsField, locales),
                                      0.3, std::move(stop));
    auto document = decodeReply<LocalizedEnvelope>(reply);
    LocalizedKeywords out;
    for (auto& entry : document.entries)
        out.entries.push_back({std::move(entry.locale), std::move(entry.keywordsField)});
    out.rationale = std::move(document.rationale);
    return out;
}

AuditReport ASOAdvisor::auditASO(const AppContext& context,
                                 const std::vector<std::string>& keywordHealthHints,
                                 const std::vector<std::string>& competitorObservations,
                                 std::stop_token stop) const {
    const auto reply =
        sendAndExtract(advisorPrompts::auditSystemPrompt,
                       advisorPrompts::auditUserPrompt(context, keywordHealthHints, competitorObservations),
                       0.2, std::move(stop));
    auto document = decodeReply<AuditEnvelope>(reply);
    AuditReport out{std::move(document.summary), document.healthScore, {}};
    for (auto& finding : document.findings)
        if (const auto severity = lenientSeverity(finding.severity))
            out.findings.push_back(
                {*severity, std::move(finding.title), std::move(finding.detail), std::move(finding.action)});
    return out;
}

}  // namespace vantrel
