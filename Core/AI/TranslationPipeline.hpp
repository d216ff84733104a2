// Core/AI/TranslationPipeline.hpp
//
// Produces one localized metadata field for one target locale and stores it in the app's metadata
// folder. Five fields are translated from the source locale's text; the keywords field is written
// afresh for the target locale. Every result is fitted to the field's limit in grapheme clusters: an
// over-long answer is asked again (twice for a field, once for keywords), the shortest answer is kept,
// and a field that is still too long is cut at a word boundary with a warning (keywords are never
// cut; they are returned flagged). Answers are cached by a key over every input, so an unchanged item
// costs no request; a cached field answer over its limit is salvaged by the same cut or re-translated.
//
// Filling only empty fields (Overwrite::onlyEmpty), a field that holds a text right before the item is
// asked for, or right before its answer would be written, is left as it is (`writtenMeanwhile`): a run
// of many requests takes minutes, in which the user or another program may write it.
//
// Costs: each reply is priced on its own; a reply whose token counts are unknown (ClaudeResponse::Usage)
// makes the item's cost and counts unknown (none), never a made-up figure.
//
// Errors: the target locale's folder or files cannot be created, or the result cannot be written:
// files::FileError. The source text cannot be read: std::runtime_error naming it, before any request.
// Any AI request fails, or an answer is empty once trimmed: the AI client's error (ClaudeError
// `emptyResponse` for the empty answer), and nothing of that item is cached or written. So is an answer
// that did not end by itself (ClaudeError `incompleteAnswer`): one cut off at the output-token cap is
// asked once more with room for the whole field (three tokens per character of its limit) when that
// is more than the cap, and fails the item only when it is cut off again; one withheld by a content
// filter fails the item at once.
//
// Thread-safety: calls are serialised by the caller (the application's main thread); trimToBoundary
// is pure and runs anywhere.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Core/AI/ClaudeClientProtocol.hpp"
#include "Core/AI/PromptBuilder.hpp"
#include "Core/AI/TranslationCache.hpp"
#include "Core/Foundation/Log.hpp"
#include "Core/Metadata/FieldType.hpp"
#include "Core/Metadata/MetadataFolder.hpp"

namespace vantrel {

class TranslationPipeline {
public:
    struct Item {
        std::string sourceLocale;
        std::string targetLocale;
        FieldType field = FieldType::name;
        friend bool operator==(const Item&, const Item&) = default;
    };

    struct BrandContext {
        std::string brandVoice;
        std::vector<std::string> protectedTerms;
        // Target locale code -> source term -> target term; only the item's target locale is used.
        std::map<std::string, std::map<std::string, std::string>> glossary;
        friend bool operator==(const BrandContext&, const BrandContext&) = default;
    };

    enum class Overwrite { always, onlyEmpty };

    struct Outcome {
        Item item;
        std::string translation;
        // None when a reply's count was unknown.
        std::optional<std::int64_t> inputTokens = 0;
        std::optional<std::int64_t> outputTokens = 0;
        std::optional<double> costUSD = 0;
        bool isOverLimit = false;
        bool fromCache = false;
        bool skipped = false;
        std::optional<std::string> warning;
        // Overwrite::onlyEmpty found a text in the field by then; nothing was written.
        bool writtenMeanwhile = false;
        friend bool operator==(const Outcome&, const Outcome&) = default;
    };

    TranslationPipeline(std::shared_ptr<const ClaudeClientProtocol> claude,
                        std::shared_ptr<const TranslationCache> cache, MetadataFolder folder,
                        std::string model, PromptBuilder prompts, std::int64_t maxOutputTokens);

    Outcome translate(const Item& item, const BrandContext& brand, std::stop_token stop = {},
                      Overwrite overwrite = Overwrite::always) const;

    // Cuts a text longer than `maxLength` characters at the last separator (",", ";", ".", "·", "—",
    // "-", tried in that order) or else the last white space of its first `maxLength` characters; the
    // separator is dropped and the result never exceeds `maxLength`. Shorter texts come back unchanged.
    static std::string trimToBoundary(const std::string& text, std::size_t maxLength);

    const std::shared_ptr<const ClaudeClientProtocol>& claude() const noexcept { return claude_; }
    const std::shared_ptr<const TranslationCache>& cache() const noexcept { return cache_; }
    const MetadataFolder& folder() const noexcept { return folder_; }
    const std::string& model() const noexcept { return model_; }
    const PromptBuilder& prompts() const noexcept { return prompts_; }
    std::int64_t maxOutputTokens() const noexcept { return maxOutputTokens_; }

private:
    // What an item's replies cost together.
    struct Spend {
        std::optional<std::int64_t> inputTokens = 0;
        std::optional<std::int64_t> outputTokens = 0;
        std::optional<double> costUSD = 0;
        void add(std::string_view model, const ClaudeResponse::Usage& usage);
        void setOn(Outcome& outcome) const;
    };

    Outcome regenerateKeywords(const Item& item, const std::string& sourceText, const BrandContext& brand,
                               std::stop_token stop, Overwrite overwrite) const;
    // One answer, trimmed; every reply it took is added to `spend`.
    std::string callClaude(const PromptBuilder::Prompt& prompt, FieldType field, Spend& spend,
                           std::stop_token stop) const;
    // The output tokens the longest answer of the field could take.
    static std::int64_t roomFor(FieldType field);
    std::optional<std::string> readNonEmpty(const std::string& locale, FieldType field) const;
    std::string readSource(const Item& item) const;
    bool targetIsEmpty(const Item& item) const;
    // Writes the item's text; with Overwrite::onlyEmpty only while the field is still empty.
    bool store(const Item& item, const std::string& text, Overwrite overwrite) const;

    std::shared_ptr<const ClaudeClientProtocol> claude_;
    std::shared_ptr<const TranslationCache> cache_;
    MetadataFolder folder_;
    std::string model_;
    PromptBuilder prompts_;
    std::int64_t maxOutputTokens_;
    Logger logger_;
};

}  // namespace vantrel
