/*
 * Stores finished translations in a SQLite table under a SHA-256 key made from the inputs of the
 * request. A caller computes the key with makeKey, asks lookup for a row and, after paying for a
 * new answer, stores it with upsert, which refreshes the row or falls through to insert. Once the
 * object is constructed, a StoreError is swallowed: a failed read looks like a miss and a failed
 * write still hands back the new translation. Writes are announced on the shared store only after
 * their statement has run.
 */
#include "Core/AI/TranslationCache.hpp"

#include <algorithm>
#include <chrono>

#include "Core/Foundation/Crypto.hpp"
#include "Core/Foundation/Text.hpp"
#include "Core/Foundation/Time.hpp"

namespace vantrel {

namespace {

// Escaping keeps term boundaries distinct: the two terms a and b become "a","b", while a single
// term holding those inner quotes gets backslashes before them. Working byte by byte is fine for
// UTF-8, whose multi-byte characters contain no ASCII bytes. A change to this output changes the
// keys, and rows stored under the old ones are no longer found.
std::string quotedTerm(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '\\') {
            out += "\\\\";
        } else if (c == '"') {
            out += "\\\"";
        } else if (c == '\n') {
            out += "\\n";
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// rowToEntry reads these columns by position, 0 for persistentID up to 10 for overLimit, so the
// order here and the indices there must change together.
constexpr const char* kColumns =
    R"("persistentID", "hashKey", "sourceText", "targetLocale", "fieldType", "model", "translation", "tokensIn",
       "tokensOut", "createdAt", "overLimit")";

CachedTranslation rowToEntry(const SQLiteStatement& row) {
    CachedTranslation entry(row.text(1), row.text(2), row.text(3), row.text(4), row.text(5), row.text(6),
                            row.integer(7), row.integer(8), timePointFromNanoseconds(row.integer(9)),
                            row.integer(10) != 0);
    // Set separately because the constructor does not take it; upsert dereferences it to address
    // the row.
    entry.persistentID = row.integer(0);
    return entry;
}

}  // namespace

TranslationCache::TranslationCache(std::shared_ptr<CoreStore> context, std::shared_ptr<const Clock> clock)
    : context_(std::move(context)), clock_(clock ? std::move(clock) : std::make_shared<SystemClock>()) {
    // A cache without its table would miss every time and pay the AI again for each request, so a
    // failure here is the caller's to report.
    context_->ensureTables(CachedTranslation::table());
}

// Hashes the field's raw value, so renaming a raw value orphans the rows stored for that field.
std::string TranslationCache::makeKey(std::string_view sourceText, std::string_view targetLocale,
                                      FieldType field, std::string_view brandVoice,
                                      const std::vector<std::string>& protectedTerms,
                                      const std::map<std::string, std::string>& glossary,
                                      std::string_view model) {
    return makeKey(sourceText, targetLocale, rawValue(field), brandVoice, protectedTerms, glossary, model);
}

std::string TranslationCache::makeKey(std::string_view sourceText, std::string_view targetLocale,
                                      std::string_view fieldKey, std::string_view brandVoice,
                                      const std::vector<std::string>& protectedTerms,
                                      const std::map<std::string, std::string>& glossary,
                                      std::string_view model) {
    // Sorting makes the key independent of the order in which the caller lists the terms.
    // Duplicates are kept, so listing a term twice gives another key than listing it once. The
    // sort is stable: entries that compare equal stay in their incoming order.
    auto byCodePoints = [](std::string_view a, std::string_view b) {
        return text::canonicalCompare(a, b) < 0;
    };
    std::vector<std::string> terms = protectedTerms;
    std::stable_sort(terms.begin(), terms.end(), byCodePoints);
    std::string termsText = "[";
    for (std::size_t i = 0; i < terms.size(); ++i)
        termsText.append(i ? "," : "").append(quotedTerm(terms[i]));
    termsText += "]";

    // The map is already sorted by bytes, but it is sorted again so that terms and glossary follow
    // the same comparison. A glossary of x to y becomes {"x":"y"}, and an empty one {}.
    std::vector<std::pair<std::string, std::string>> entries(glossary.begin(), glossary.end());
    std::stable_sort(entries.begin(), entries.end(),
                     [&](const auto& a, const auto& b) { return byCodePoints(a.first, b.first); });
    std::string glossaryText = "{";
    for (std::size_t i = 0; i < entries.size(); ++i) {
        glossaryText.append(i ? "," : "")
            .append(quotedTerm(entries[i].first))
            .append(":")
            .append(quotedTerm(entries[i].second));
    }
    glossaryText += "}";

    // The order of the parts and the newline after each one, the last included, belong to the key
    // format. Changing either turns the whole existing cache into misses.
    std::string digestInput;
    for (std::string_view part : {sourceText, targetLocale, fieldKey, brandVoice, std::string_view(termsText),
                                  std::string_view(glossaryText), model}) {
        digestInput.append(part);
        digestInput += '\n';
    }
    return crypto::hexLower(crypto::sha256(digestInput));
}

std::optional<CachedTranslation> TranslationCache::lookup(std::string_view key) const {
    try {
        auto statement = context_->connection().prepare(
            std::string("SELECT ") + kColumns + R"( FROM "CachedTranslation" WHERE "hashKey" = ? LIMIT 1)");
        statement.bind(1, key);
        if (statement.step())
            return rowToEntry(statement);
    } catch (const StoreError&) {
    }
    return std::nullopt;
}

// A row that already has this hashKey is overwritten in place and keeps its persistentID. The
// entry is then read back so that the caller receives that ID; if the write or the read fails, the
// entry comes back as it was passed in.
CachedTranslation TranslationCache::insert(CachedTranslation entry) const {
    try {
        auto& db = context_->connection();
        auto statement =
            db.prepare(R"(INSERT INTO "CachedTranslation" ("hashKey", "sourceText", "targetLocale",
            "fieldType", "model", "translation", "tokensIn", "tokensOut", "createdAt", "overLimit")
            VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)
            ON CONFLICT ("hashKey") DO UPDATE SET "sourceText" = excluded."sourceText",
            "targetLocale" = excluded."targetLocale", "fieldType" = excluded."fieldType",
            "model" = excluded."model", "translation" = excluded."translation", "tokensIn" = excluded."tokensIn",
            "tokensOut" = excluded."tokensOut", "createdAt" = excluded."createdAt",
            "overLimit" = excluded."overLimit")");
        statement.bind(1, std::string_view(entry.hashKey))
            .bind(2, std::string_view(entry.sourceText))
            .bind(3, std::string_view(entry.targetLocale))
            .bind(4, std::string_view(entry.fieldType))
            .bind(5, std::string_view(entry.model))
            .bind(6, std::string_view(entry.translation))
            .bind(7, entry.tokensIn)
            .bind(8, entry.tokensOut)
            .bind(9, nanosecondsSinceEpoch(entry.createdAt))
            .bind(10, entry.overLimit);
        statement.run();
        context_->announce("CachedTranslation");
        if (auto stored = lookup(entry.hashKey))
            return *stored;
    } catch (const StoreError&) {
    }
    return entry;
}

CachedTranslation TranslationCache::upsert(const std::string& key, const std::string& sourceText,
                                           const std::string& targetLocale, FieldType field,
                                           const std::string& model, const std::string& translation,
                                           std::int64_t tokensIn, std::int64_t tokensOut,
                                           bool overLimit) const {
    // Read once, so the stored row and the returned entry carry the same time.
    const TimePoint now = clock_->now();
    // Only the result columns are refreshed; source text, locale, field and model stay as first
    // stored, since the key is expected to cover them. Token counts are replaced, not added: 100
    // input tokens followed by 120 leave 120.
    if (auto existing = lookup(key)) {
        existing->translation = translation;
        existing->tokensIn = tokensIn;
        existing->tokensOut = tokensOut;
        existing->overLimit = overLimit;
        existing->createdAt = now;
        try {
            auto statement = context_->connection().prepare(
                R"(UPDATE "CachedTranslation" SET "translation" = ?, "tokensIn" = ?, "tokensOut" = ?,
                   "overLimit" = ?, "createdAt" = ? WHERE "persistentID" = ?)");
            statement.bind(1, std::string_view(translation))
                .bind(2, tokensIn)
                .bind(3, tokensOut)
                .bind(4, overLimit)
                .bind(5, nanosecondsSinceEpoch(now))
                .bind(6, *existing->persistentID);
            statement.run();
            context_->announce("CachedTranslation");
        } catch (const StoreError&) {
        }
        // Returned even when the update failed, so the caller gets the new translation while the
        // table may still hold the old one.
        return *existing;
    }
    // Also reached when lookup failed with an error or another writer adds the row in between; the
    // conflict clause in insert then updates that row.
    return insert(CachedTranslation(key, sourceText, targetLocale, field, model, translation, tokensIn,
                                    tokensOut, now, overLimit));
}

// Sums the rows present now, so a purge resets the totals and an overwritten translation counts
// only with its latest tokens. SUM over no rows is NULL, which COALESCE turns into 0 for an empty
// table.
TranslationCache::Usage TranslationCache::totalUsage() const {
    try {
        auto statement = context_->connection().prepare(
            R"(SELECT COUNT(*), COALESCE(SUM("tokensIn"), 0), COALESCE(SUM("tokensOut"), 0) FROM "CachedTranslation")");
        if (statement.step())
            return Usage{statement.integer(0), statement.integer(1), statement.integer(2)};
    } catch (const StoreError&) {
    }
    return Usage{};
}

// Deletes the rows but keeps the table, so the same object can go on caching. A failure is not
// reported, and nothing is announced then.
void TranslationCache::purgeAll() const {
    try {
        context_->connection().prepare(R"(DELETE FROM "CachedTranslation")").run();
        context_->announce("CachedTranslation");
    } catch (const StoreError&) {
    }
}

}  // namespace vantrel
