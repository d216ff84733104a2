// Core/AI/CachedTranslation.hpp
//
// One stored AI translation: a source text translated into one locale for one kind of field, under a
// key (TranslationCache::makeKey) that sums up everything that shaped it. Rows live in the data
// store's "CachedTranslation" table, one column per property; "hashKey" is unique, and storing a row
// whose key is already stored updates that row instead of adding a second. Rows belong to no app and
// stay when apps are deleted. Identity is the row (persistentID), never the values.
//
// Thread-safety: plain values; the store's rules apply to the table.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "Core/Foundation/Time.hpp"
#include "Core/Metadata/FieldType.hpp"
#include "Core/Stores/CoreSchema.hpp"

namespace vantrel {

struct CachedTranslation {
    std::optional<std::int64_t> persistentID;  // set once stored
    std::string hashKey;
    std::string sourceText;
    std::string targetLocale;
    std::string fieldType;  // a FieldType raw value, or "screenshot_text"
    std::string model;
    std::string translation;
    std::int64_t tokensIn = 0;
    std::int64_t tokensOut = 0;
    TimePoint createdAt{};
    bool overLimit = false;

    CachedTranslation() = default;
    CachedTranslation(std::string hashKey, std::string sourceText, std::string targetLocale,
                      std::string fieldRaw, std::string model, std::string translation, std::int64_t tokensIn,
                      std::int64_t tokensOut, TimePoint createdAt, bool overLimit);
    CachedTranslation(std::string hashKey, std::string sourceText, std::string targetLocale,
                      FieldType fieldType, std::string model, std::string translation, std::int64_t tokensIn,
                      std::int64_t tokensOut, TimePoint createdAt, bool overLimit);

    // Same stored row; two unsaved entries are never equal.
    friend bool operator==(const CachedTranslation& a, const CachedTranslation& b) {
        return a.persistentID && b.persistentID && *a.persistentID == *b.persistentID;
    }

    static const ModelTable& table();
};

}  // namespace vantrel
