/*
 * Puts App Store questions to the model and turns its JSON replies into typed results. Each public
 * request builds a prompt, passes it to ask with a decoder for its own envelope type, and moves
 * the decoded fields into the result type. The decoder fills a local envelope by reference, which
 * is read only after ask has returned; when the request or the decoding throws, no partial result
 * gets out. The object holds just the client, model id and token cap, so no conversation carries
 * over between requests.
 */
#include "Core/ASO/ASOAdvisor.hpp"

#include <utility>

#include "Core/ASO/ASOAdvisorPrompts.hpp"
#include "Core/ASO/ASOAdvisorReplies.hpp"
#include "Core/Foundation/JSON.hpp"
#include "Core/Foundation/Text.hpp"

namespace vantrel {
namespace {

using namespace advisorReplies;

// A reply without an object and one whose object does not fit the envelope both end as
// malformedJSON carrying the whole reply, so the caller handles one kind of error and can still
// see the text.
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

// Accepts variations in spelling that a model may produce: "High-Impact" is looked up as
// "high_impact". A value that is still unknown gives none.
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

// Takes everything from the first opening to the last closing brace, which drops prose or code
// fences around the object and keeps nested objects whole: "Result: {"a":{"b":1}} done" gives
// {"a":{"b":1}}. It does not check the braces in between; that is left to the parser.
std::optional<std::string> ASOAdvisor::extractJSONObject(std::string_view text) {
    const auto first = text.find('{');
    const auto last = text.rfind('}');
    if (first == std::string_view::npos || last == std::string_view::npos || last < first)
        return std::nullopt;
    return std::string(text.substr(first, last - first + 1));
}

void ASOAdvisor::ask(std::string_view system, std::string userPrompt, double temperature,
                     const std::function<void(const std::string& reply)>& decode,
                     std::stop_token stop) const {
    // The values are matched by position, so their order must follow the declaration of
    // ClaudeRequest.
    const ClaudeRequest request{
        model_,      maxTokens_,  std::string(system), {ClaudeRequest::Message::user(std::move(userPrompt))},
        temperature, std::nullopt};
    // Decoded inside the check, so a reply the advisor cannot use is never kept for the next ask.
    claude_->sendChecked(
        request,
        [&](const ClaudeResponse& response) {
            const auto reply = text::trimmedWhiteSpace(response.combinedText());
            // Tested before decoding, so that a blank reply is reported as empty rather than as
            // malformed JSON.
            if (reply.empty())
                throw AdvisorError::emptyResponse();
            decode(reply);
        },
        std::move(stop));
}

std::vector<KeywordSuggestion> ASOAdvisor::suggestKeywords(const AppContext& context, std::int64_t count,
                                                           std::stop_token stop) const {
    SuggestionsEnvelope document;
    ask(
        advisorPrompts::suggestSystemPrompt, advisorPrompts::suggestUserPrompt(context, count), 0.4,
        [&](const std::string& reply) { document = decodeReply<SuggestionsEnvelope>(reply); },
        std::move(stop));
    return std::move(document.suggestions);
}

std::vector<MetadataRewrite> ASOAdvisor::rewriteMetadata(const AppContext& context,
                                                         const std::vector<std::string>& targetKeywords,
                                                         std::int64_t variantCount,
                                                         std::stop_token stop) const {
    RewriteEnvelope document;
    ask(
        advisorPrompts::rewriteSystemPrompt,
        advisorPrompts::rewriteUserPrompt(context, targetKeywords, variantCount), 0.3,
        [&](const std::string& reply) { document = decodeReply<RewriteEnvelope>(reply); }, std::move(stop));
    std::vector<MetadataRewrite> out;
    // The envelope is local and not used again, so its strings are moved out instead of copied.
    for (auto& variant : document.variants)
        out.push_back({std::move(variant.title), std::move(variant.subtitle),
                       std::move(variant.keywordsField), std::move(variant.rationale)});
    return out;
}

LocalizedKeywords ASOAdvisor::localizeKeywords(const std::string& baseKeywordsField,
                                               const AppContext& context,
                                               const std::vector<std::string>& locales,
                                               std::stop_token stop) const {
    LocalizedEnvelope document;
    ask(
        advisorPrompts::localizeSystemPrompt,
        advisorPrompts::localizeUserPrompt(context, baseKeywordsField, locales), 0.3,
        [&](const std::string& reply) { document = decodeReply<LocalizedEnvelope>(reply); }, std::move(stop));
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
    AuditEnvelope document;
    ask(
        advisorPrompts::auditSystemPrompt,
        advisorPrompts::auditUserPrompt(context, keywordHealthHints, competitorObservations), 0.2,
        [&](const std::string& reply) { document = decodeReply<AuditEnvelope>(reply); }, std::move(stop));
    AuditReport out{std::move(document.summary), document.healthScore, {}};
    // A finding whose severity is not recognised is left out while the others keep their order, so
    // one odd label does not cost the whole report. The health score is passed on as replied and
    // not adjusted for dropped findings.
    for (auto& finding : document.findings)
        if (const auto severity = lenientSeverity(finding.severity))
            out.findings.push_back(
                {*severity, std::move(finding.title), std::move(finding.detail), std::move(finding.action)});
    return out;
}

}  // namespace vantrel
