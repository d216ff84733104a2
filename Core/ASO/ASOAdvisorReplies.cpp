/*
 * Decodes the JSON the AI sends back into envelope types that mirror the reply schemas of the
 * system prompts. Where a key has two words, the snake-case spelling the prompts ask for is tried
 * first and the camel-case one is accepted as well. The other keys have one required spelling.
 */
#include "Core/ASO/ASOAdvisorReplies.hpp"

namespace vantrel::advisorReplies {
namespace {

// The snake-case member when present and not null, else the camel-case one; absent when neither is.
std::optional<JSONReader> eitherKey(const JSONReader& reader, std::string_view snake,
                                    std::string_view camel) {
    // The first spelling found wins: with "keywords_field" as "a,b" and "keywordsField" as "c" the
    // result is "a,b".
    if (auto member = reader.optional(snake))
        return member;
    return reader.optional(camel);
}

std::string keywordsField(const JSONReader& reader, const char* missingProblem) {
    const auto member = eitherKey(reader, "keywords_field", "keywordsField");
    // The error names the snake-case key, the one the prompt asked for, even though either would
    // have done.
    if (!member)
        throw JSONDecodeError(reader.path() + ".keywords_field", missingProblem);
    return member->string();
}

}  // namespace

// Reads straight into KeywordSuggestion: its keys are single words, spelled alike in both styles,
// so no wire type is needed.
void from_json(const JSONReader& reader, SuggestionsEnvelope& out) {
    out.suggestions = reader.get<std::vector<KeywordSuggestion>>("suggestions");
}

void from_json(const JSONReader& reader, RewriteEnvelope::WireVariant& out) {
    out.title = reader.get<std::string>("title");
    out.subtitle = reader.get<std::string>("subtitle");
    out.keywordsField = keywordsField(reader, "Missing keywords_field/keywordsField");
    out.rationale = reader.get<std::string>("rationale");
}

void from_json(const JSONReader& reader, RewriteEnvelope& out) {
    out.variants = reader.get<std::vector<RewriteEnvelope::WireVariant>>("variants");
}

void from_json(const JSONReader& reader, LocalizedEnvelope::WireEntry& out) {
    out.locale = reader.get<std::string>("locale");
    out.keywordsField = keywordsField(reader, "no keywords field");
}

void from_json(const JSONReader& reader, LocalizedEnvelope& out) {
    out.entries = reader.get<std::vector<LocalizedEnvelope::WireEntry>>("entries");
    out.rationale = reader.get<std::string>("rationale");
}

void from_json(const JSONReader& reader, AuditEnvelope::WireFinding& out) {
    // Kept as plain text, so an unknown severity does not fail the whole reply here, as decoding
    // into AuditFinding would.
    out.severity = reader.get<std::string>("severity");
    out.title = reader.get<std::string>("title");
    out.detail = reader.get<std::string>("detail");
    out.action = reader.get<std::string>("action");
}

void from_json(const JSONReader& reader, AuditEnvelope& out) {
    out.summary = reader.get<std::string>("summary");
    // A missing or null "health_score" falls through to "healthScore", which is required, so a
    // reply with neither is rejected.
    if (auto snake = reader.optional("health_score"))
        out.healthScore = snake->integer();
    else
        out.healthScore = reader.get<std::int64_t>("healthScore");
    out.findings = reader.get<std::vector<AuditEnvelope::WireFinding>>("findings");
}

}  // namespace vantrel::advisorReplies
