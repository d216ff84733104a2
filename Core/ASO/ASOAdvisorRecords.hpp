// Core/ASO/ASOAdvisorRecords.hpp
//
// The records of the AI store-optimisation advisor: its input (an app's context with its competitors)
// and its results (keyword ideas, rewrites of title, subtitle and keywords field, keywords fields per
// locale, an audit). They sit below the advisor so that the metadata applier can take the rewrites
// without depending on it; the advisor names them as its own (ASOAdvisor::MetadataRewrite, ...).
//
// Lengths count user-perceived characters (grapheme clusters). The results' JSON keys are their field
// names in camel case, every key required; a severity is "critical", "important" or "nice_to_have"
// exactly. Decoding a missing or mistyped member throws JSONDecodeError. The input is never encoded.
//
// Thread-safety: plain values.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Core/Foundation/JSON.hpp"

namespace vantrel {

struct MetadataRewrite {
    std::string title;
    std::string subtitle;
    std::string keywordsField;  // comma-separated
    std::string rationale;

    std::size_t titleLength() const;
    std::size_t subtitleLength() const;
    std::size_t keywordsFieldLength() const;
    // Title and subtitle at most 30 characters, keywords field at most 100.
    bool fitsAppleLimits() const;

    friend bool operator==(const MetadataRewrite&, const MetadataRewrite&) = default;
};

struct LocalizedKeywords {
    struct Entry {
        std::string locale;  // as the AI returned it
        std::string keywordsField;
        friend bool operator==(const Entry&, const Entry&) = default;
    };

    std::vector<Entry> entries;
    std::string rationale;

    friend bool operator==(const LocalizedKeywords&, const LocalizedKeywords&) = default;
};

struct CompetitorContext {
    std::string name;
    std::string title;
    std::optional<std::string> subtitle;
    std::optional<std::string> primaryGenre;
    std::optional<std::string> descriptionPrefix;
};

struct AppContext {
    std::string displayName;
    std::string appDescription;  // may be empty
    std::optional<std::string> primaryGenre;
    std::optional<std::string> currentTitle;
    std::optional<std::string> currentSubtitle;
    std::optional<std::string> currentKeywordsField;
    std::map<std::string, std::string> englishLocaleKeywords;  // "en-GB" -> its keywords field
    std::vector<std::string> trackedKeywords;
    std::vector<CompetitorContext> competitors;
    std::string country;  // as stored; prompts show it upper-cased
};

struct KeywordSuggestion {
    std::string term;
    std::string rationale;
    std::int64_t relevance = 0;  // asked for 0..100, not checked
    friend bool operator==(const KeywordSuggestion&, const KeywordSuggestion&) = default;
};

struct AuditFinding {
    enum class Severity { critical, important, niceToHave };

    Severity severity = Severity::critical;
    std::string title;
    std::string detail;
    std::string action;
    friend bool operator==(const AuditFinding&, const AuditFinding&) = default;
};

// "critical", "important", "nice_to_have"; parsing is exact.
std::string_view rawValue(AuditFinding::Severity severity);
std::optional<AuditFinding::Severity> auditSeverityFromRawValue(std::string_view raw);

struct AuditReport {
    std::string summary;
    std::int64_t healthScore = 0;  // the AI's own score, neither checked nor clamped
    std::vector<AuditFinding> findings;
    friend bool operator==(const AuditReport&, const AuditReport&) = default;
};

void to_json(JSON& json, const MetadataRewrite& rewrite);
void from_json(const JSONReader& reader, MetadataRewrite& out);
void to_json(JSON& json, const LocalizedKeywords::Entry& entry);
void from_json(const JSONReader& reader, LocalizedKeywords::Entry& out);
void to_json(JSON& json, const LocalizedKeywords& keywords);
void from_json(const JSONReader& reader, LocalizedKeywords& out);
void to_json(JSON& json, const KeywordSuggestion& suggestion);
void from_json(const JSONReader& reader, KeywordSuggestion& out);
void to_json(JSON& json, const AuditFinding& finding);
void from_json(const JSONReader& reader, AuditFinding& out);
void to_json(JSON& json, const AuditReport& report);
void from_json(const JSONReader& reader, AuditReport& out);

}  // namespace vantrel
