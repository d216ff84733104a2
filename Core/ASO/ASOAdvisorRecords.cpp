/*
 * Measures rewrites against the store's limits and converts the advisor's results to and from
 * JSON. Each to_json has a from_json that reads the same camel-case keys, so the two must change
 * together or saved results no longer load. Nested records go through their own pair, entry by
 * entry. This is not the form the AI replies in: its "keywords_field" and "health_score" are read
 * by the reply envelopes instead.
 */
#include "Core/ASO/ASOAdvisorRecords.hpp"

#include "Core/Foundation/Text.hpp"

namespace vantrel {

// Counts characters as a reader sees them, not bytes: an accented letter is one even where UTF-8
// needs several bytes.
std::size_t MetadataRewrite::titleLength() const {
    return text::graphemeCount(title);
}

std::size_t MetadataRewrite::subtitleLength() const {
    return text::graphemeCount(subtitle);
}

std::size_t MetadataRewrite::keywordsFieldLength() const {
    return text::graphemeCount(keywordsField);
}

// The limits are inclusive: 30, 30 and 100 fit, a title of 31 does not. Only upper bounds are
// tested, so empty fields fit too.
bool MetadataRewrite::fitsAppleLimits() const {
    return titleLength() <= 30 && subtitleLength() <= 30 && keywordsFieldLength() <= 100;
}

void to_json(JSON& json, const MetadataRewrite& rewrite) {
    json = JSON{{"title", rewrite.title},
                {"subtitle", rewrite.subtitle},
                {"keywordsField", rewrite.keywordsField},
                {"rationale", rewrite.rationale}};
}

// Members are filled one after another, so a failure part way leaves `out` partly written; use it
// only when the call returns normally.
void from_json(const JSONReader& reader, MetadataRewrite& out) {
    out.title = reader.get<std::string>("title");
    out.subtitle = reader.get<std::string>("subtitle");
    out.keywordsField = reader.get<std::string>("keywordsField");
    out.rationale = reader.get<std::string>("rationale");
}

void to_json(JSON& json, const LocalizedKeywords::Entry& entry) {
    json = JSON{{"locale", entry.locale}, {"keywordsField", entry.keywordsField}};
}

void from_json(const JSONReader& reader, LocalizedKeywords::Entry& out) {
    out.locale = reader.get<std::string>("locale");
    out.keywordsField = reader.get<std::string>("keywordsField");
}

void to_json(JSON& json, const LocalizedKeywords& keywords) {
    JSON entries = JSON::array();
    // Starting from an explicit array keeps "entries" an empty list, not null, when there are no
    // entries.
    for (const auto& entry : keywords.entries)
        entries.push_back(entry);
    json = JSON{{"entries", std::move(entries)}, {"rationale", keywords.rationale}};
}

void from_json(const JSONReader& reader, LocalizedKeywords& out) {
    out.entries = reader.get<std::vector<LocalizedKeywords::Entry>>("entries");
    out.rationale = reader.get<std::string>("rationale");
}

void to_json(JSON& json, const KeywordSuggestion& suggestion) {
    json = JSON{
        {"term", suggestion.term}, {"rationale", suggestion.rationale}, {"relevance", suggestion.relevance}};
}

void from_json(const JSONReader& reader, KeywordSuggestion& out) {
    out.term = reader.get<std::string>("term");
    out.rationale = reader.get<std::string>("rationale");
    out.relevance = reader.get<std::int64_t>("relevance");
}

// The returned views point at string literals, so they stay valid for the whole run.
std::string_view rawValue(AuditFinding::Severity severity) {
    switch (severity) {
        case AuditFinding::Severity::critical:
            return "critical";
        case AuditFinding::Severity::important:
            return "important";
        case AuditFinding::Severity::niceToHave:
            return "nice_to_have";
    }
    // Reached only by a value that is none of the enumerators, such as one made by a cast.
    return {};
}

std::optional<AuditFinding::Severity> auditSeverityFromRawValue(std::string_view raw) {
    // Compares against rawValue so that each spelling exists in one place. A new severity has to
    // be added to this list as well, or it could be written but not read back. "Critical" and
    // "nice-to-have" give no value.
    for (const auto severity : {AuditFinding::Severity::critical, AuditFinding::Severity::important,
                                AuditFinding::Severity::niceToHave})
        if (rawValue(severity) == raw)
            return severity;
    return std::nullopt;
}

void to_json(JSON& json, const AuditFinding& finding) {
    json = JSON{{"severity", std::string(rawValue(finding.severity))},
                {"title", finding.title},
                {"detail", finding.detail},
                {"action", finding.action}};
}

void from_json(const JSONReader& reader, AuditFinding& out) {
    // Keeps the reader of this member, not just its text, so that a failure can be reported at
    // "severity" itself.
    const auto severity = reader.required("severity");
    const auto parsed = auditSeverityFromRawValue(severity.string());
    // An unknown word fails the decoding instead of leaving the default, critical. The next line
    // depends on fail not returning, as it reads `parsed` unchecked.
    if (!parsed)
        severity.fail("not a severity");
    out.severity = *parsed;
    out.title = reader.get<std::string>("title");
    out.detail = reader.get<std::string>("detail");
    out.action = reader.get<std::string>("action");
}

void to_json(JSON& json, const AuditReport& report) {
    JSON findings = JSON::array();
    for (const auto& finding : report.findings)
        findings.push_back(finding);
    json = JSON{
        {"summary", report.summary}, {"healthScore", report.healthScore}, {"findings", std::move(findings)}};
}

void from_json(const JSONReader& reader, AuditReport& out) {
    out.summary = reader.get<std::string>("summary");
    // Any integer is taken, with no check against 0..100.
    out.healthScore = reader.get<std::int64_t>("healthScore");
    out.findings = reader.get<std::vector<AuditFinding>>("findings");
}

}  // namespace vantrel
