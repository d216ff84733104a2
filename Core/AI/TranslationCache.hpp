// Core/AI/TranslationCache.hpp
//
// Every AI translation the system has paid for, kept as CachedTranslation rows of the data store and
// found again by a content key: the SHA-256 (64 lower-case hex digits) over the source text, target
// locale, field key, brand-voice notes, protected terms (sorted, as a compact quoted array), glossary
// (sorted by source term, as a compact quoted object) and model id, each followed by a line feed.
// Nothing is trimmed or normalised, so any change of the inputs gives a new key.
//
// Errors: the constructor creates the table with the store's other tables before any use and throws
// StoreError when it cannot. After that none reach the caller: a failed fetch counts as no rows; a
// failed write is lost and the operation goes on (upsert still returns the entry it meant to store).
//
// Thread-safety: lookups, stores, totals and purges are serialised by the caller (the application's
// main thread); makeKey is pure and runs anywhere.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Core/AI/CachedTranslation.hpp"
#include "Core/Foundation/Time.hpp"
#include "Core/Metadata/FieldType.hpp"
#include "Core/Stores/CoreStore.hpp"

namespace vantrel {

class TranslationCache {
public:
    struct Usage {
        std::int64_t calls = 0;
        std::int64_t tokensIn = 0;
        std::int64_t tokensOut = 0;
        friend bool operator==(const Usage&, const Usage&) = default;
    };

    // Creates the table in the store when it is missing; throws StoreError when that fails.
    explicit TranslationCache(std::shared_ptr<CoreStore> context,
                              std::shared_ptr<const Clock> clock = std::make_shared<SystemClock>());

    const std::shared_ptr<CoreStore>& context() const noexcept { return context_; }

    static std::string makeKey(std::string_view sourceText, std::string_view targetLocale, FieldType field,
                               std::string_view brandVoice, const std::vector<std::string>& protectedTerms,
                               const std::map<std::string, std::string>& glossary, std::string_view model);
    static std::string makeKey(std::string_view sourceText, std::string_view targetLocale,
                               std::string_view fieldKey, std::string_view brandVoice,
                               const std::vector<std::string>& protectedTerms,
                               const std::map<std::string, std::string>& glossary, std::string_view model);

    std::optional<CachedTranslation> lookup(std::string_view key) const;
    // Refreshes the row of `key` (translation, tokens, over-limit flag, createdAt = now; the rest stays
    // as stored) or inserts a new one.
    CachedTranslation upsert(const std::string& key, const std::string& sourceText,
                             const std::string& targetLocale, FieldType field, const std::string& model,
                             const std::string& translation, std::int64_t tokensIn, std::int64_t tokensOut,
                             bool overLimit) const;
    // Stores an entry built by its caller (the screenshot-text translation); a stored key is updated
    // with the entry's values. Returns the entry as stored, or as given when the write failed.
    CachedTranslation insert(CachedTranslation entry) const;
    Usage totalUsage() const;
    void purgeAll() const;

private:
    std::shared_ptr<CoreStore> context_;
    std::shared_ptr<const Clock> clock_;
};

}  // namespace vantrel
