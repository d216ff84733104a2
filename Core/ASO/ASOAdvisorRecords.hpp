// Core/ASO/ASOAdvisorRecords.hpp
//
// Two results of the AI store-optimisation advisor that lower layers also handle: a rewrite of title,
// subtitle and keywords field, and keywords fields proposed per locale. They sit below the advisor so
// that the metadata applier can take them without depending on it; the advisor names them as its own
// (ASOAdvisor::MetadataRewrite, ASOAdvisor::LocalizedKeywords).
//
// Lengths count user-perceived characters (grapheme clusters). JSON uses the keys "title", "subtitle",
// "keywordsField", "rationale", "entries" and "locale"; decoding a missing or non-string member throws
// JSONDecodeError.
//
// Thread-safety: plain values.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "Foundation/JSON.hpp"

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

void to_json(JSON& json, const MetadataRewrite& rewrite);
void from_json(const JSONReader& reader, MetadataRewrite& out);
void to_json(JSON& json, const LocalizedKeywords::Entry& entry);
void from_json(const JSONReader& reader, LocalizedKeywords::Entry& out);
void to_json(JSON& json, const LocalizedKeywords& keywords);
void from_json(const JSONReader& reader, LocalizedKeywords& out);

}  // namespace vantrel
