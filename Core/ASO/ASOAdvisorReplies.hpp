// Core/ASO/ASOAdvisorReplies.hpp
//
// The four JSON documents the AI advisor accepts as replies, decoded only. Keys are matched as they
// stand; unknown keys are ignored. A rewrite variant and a locale entry carry their keywords field
// under "keywords_field", or under "keywordsField" when that one is missing or null; the audit its
// score under "health_score", else "healthScore". The snake-case key wins when both are there, and a
// mistyped value under it fails rather than falling back. An audit finding's severity is free text
// here; the advisor maps it.
//
// Errors: JSONDecodeError. Neither keywords key holding a text fails with the problem "Missing
// keywords_field/keywordsField" (variants) or "no keywords field" (locale entries).
//
// Thread-safety: plain values.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Core/ASO/ASOAdvisorRecords.hpp"
#include "Core/Foundation/JSON.hpp"

namespace vantrel::advisorReplies {

struct SuggestionsEnvelope {
    std::vector<KeywordSuggestion> suggestions;
};

struct RewriteEnvelope {
    struct WireVariant {
        std::string title;
        std::string subtitle;
        std::string keywordsField;
        std::string rationale;
    };
    std::vector<WireVariant> variants;
};

struct LocalizedEnvelope {
    struct WireEntry {
        std::string locale;
        std::string keywordsField;
    };
    std::vector<WireEntry> entries;
    std::string rationale;
};

struct AuditEnvelope {
    struct WireFinding {
        std::string severity;  // free text
        std::string title;
        std::string detail;
        std::string action;
    };
    std::string summary;
    std::int64_t healthScore = 0;
    std::vector<WireFinding> findings;
};

void from_json(const JSONReader& reader, SuggestionsEnvelope& out);
void from_json(const JSONReader& reader, RewriteEnvelope::WireVariant& out);
void from_json(const JSONReader& reader, RewriteEnvelope& out);
void from_json(const JSONReader& reader, LocalizedEnvelope::WireEntry& out);
void from_json(const JSONReader& reader, LocalizedEnvelope& out);
void from_json(const JSONReader& reader, AuditEnvelope::WireFinding& out);
void from_json(const JSONReader& reader, AuditEnvelope& out);

}  // namespace vantrel::advisorReplies
