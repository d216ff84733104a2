/*
 * Turns an item into written text in stages: check the target, read the source, look the inputs up
 * in the cache, ask the model, fit the answer to the limit, cache it, write it. Keywords leave
 * this path right after the source is read and follow their own, which ends in the same cache and
 * write steps. A Spend travels through the requests of an item and is copied to its Outcome at the
 * end. The order matters: cheap checks come before paid requests, and a paid answer is cached
 * before the write that may fail or be refused.
 */
#include "Core/AI/TranslationPipeline.hpp"

#include <array>

#include "Core/AI/ClaudeError.hpp"
#include "Core/AI/TranslationCost.hpp"
#include "Core/Foundation/Files.hpp"
#include "Core/Foundation/Text.hpp"

namespace vantrel {

namespace {

constexpr int kFieldRetries = 2;
// Output tokens an answer may need per character of its field's limit, in the scripts that take the
// most (Thai, Hindi, Japanese).
constexpr std::int64_t kTokensPerCharacter = 3;
constexpr std::size_t kKeywordsLimit = 100;

std::string skipLabel(FieldType field) {
    switch (field) {
        case FieldType::promotionalText:
            return "promo text";
        case FieldType::releaseNotes:
            return "release notes";
        default:
            return std::string(rawValue(field));
    }
}

std::string count(std::size_t value) {
    return std::to_string(value);
}

// The translation and the costs keep their defaults, so a caller that has already paid for replies
// must put its Spend on the result afterwards, as both request paths do.
TranslationPipeline::Outcome leftAlone(const TranslationPipeline::Item& item) {
    TranslationPipeline::Outcome outcome;
    outcome.item = item;
    outcome.writtenMeanwhile = true;
    return outcome;
}

// The byte offset where the last White_Space code point of `text` starts, if
// any.
std::optional<std::size_t> lastWhiteSpace(const std::string& text) {
    // Scans forward because a code point's length is known from its first byte; for "a b c" the
    // result is 3. The offset is the start of the white space, so a cut there never splits a
    // multi-byte character.
    std::optional<std::size_t> found;
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        // A sequence broken off at the end of the text is shortened to the bytes that are there,
        // which keeps the inner loop from reading past the end.
        if (i + length > text.size())
            length = text.size() - i;
        // The mask keeps the payload bits of the first byte, and each later byte adds six more.
        // The ideographic space E3 80 80 starts as 3, becomes 0xC0 and then 0x3000, so white space
        // outside ASCII is recognised too.
        char32_t codePoint = length == 1 ? lead : lead & (0x7F >> length);
        for (std::size_t k = 1; k < length; ++k) {
            codePoint = (codePoint << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        }
        if (text::isWhiteSpace(codePoint))
            found = i;
        i += length;
    }
    return found;
}

}  // namespace

TranslationPipeline::TranslationPipeline(std::shared_ptr<const ClaudeClientProtocol> claude,
                                         std::shared_ptr<const TranslationCache> cache, MetadataFolder folder,
                                         std::string model, PromptBuilder prompts,
                                         std::int64_t maxOutputTokens)
    : claude_(std::move(claude)),
      cache_(std::move(cache)),
      folder_(std::move(folder)),
      model_(std::move(model)),
      prompts_(prompts),
      maxOutputTokens_(maxOutputTokens),
      logger_(std::string(kLogSubsystem), "TranslationPipeline") {}

// With a limit of 15, "red apple, green pear" is first reduced to "red apple, gree" and then cut
// at the comma to "red apple". The kind of separator outranks its position: with a limit of 18,
// "One, two three. Four five" becomes "One", because the comma is tried before the later full
// stop.
std::string TranslationPipeline::trimToBoundary(const std::string& text, std::size_t maxLength) {
    if (text::graphemeCount(text) <= maxLength)
        return text;
    const std::string head = text::trimmedHorizontal(text::graphemePrefix(text, maxLength));
    static const std::array<std::string_view, 6> separators = {",", ";", ".", "\u00B7", "\u2014", "-"};
    for (std::string_view separator : separators) {
        const auto at = head.rfind(separator);
        if (at == std::string::npos)
            continue;
        std::string candidate = text::trimmedWhiteSpace(std::string_view(head).substr(0, at));
        // A separator with nothing but white space before it would leave an empty text, so the
        // next kind is tried instead.
        if (!candidate.empty())
            return candidate;
    }
    const auto space = lastWhiteSpace(head);
    // Without a separator or white space, as in much Japanese text, the prefix itself is returned,
    // cut between characters but possibly inside a word.
    if (!space)
        return head;
    std::string candidate = text::trimmedWhiteSpace(std::string_view(head).substr(0, *space));
    return candidate.empty() ? head : candidate;
}

// Serves the name and subtitle that only give context to the keywords prompt, so a file that
// cannot be read counts as absent instead of failing the item. The text is returned untrimmed;
// trimming only decides whether it is blank.
std::optional<std::string> TranslationPipeline::readNonEmpty(const std::string& locale,
                                                             FieldType field) const {
    try {
        std::string content = folder_.read(locale, field);
        if (text::trimmedWhiteSpace(content).empty())
            return std::nullopt;
        return content;
    } catch (const files::FileError&) {
        return std::nullopt;
    }
}

// Only an unreadable entry is an error here. A missing one passes through with its text, and
// translate decides what a blank source means for the field.
std::string TranslationPipeline::readSource(const Item& item) const {
    auto entry = folder_.inspect(item.sourceLocale, item.field);
    if (entry.kind == MetadataFolder::Entry::unreadable)
        throw std::runtime_error("The source text " + item.sourceLocale + " / " + skipLabel(item.field) +
                                 " could not be read: " + entry.problem + ".");
    return std::move(entry.text);
}

// An unreadable entry counts as not empty: its content cannot be judged, so a run that fills only
// empty fields leaves it alone.
bool TranslationPipeline::targetIsEmpty(const Item& item) const {
    const auto entry = folder_.inspect(item.targetLocale, item.field);
    return entry.kind == MetadataFolder::Entry::missing ||
           (entry.kind == MetadataFolder::Entry::readable && text::trimmedWhiteSpace(entry.text).empty());
}

// Returns false only for onlyEmpty, when the write's condition finds the field filled. The
// emptiness test is handed to the write itself because the one at the start of translate may be
// minutes old by now.
bool TranslationPipeline::store(const Item& item, const std::string& text, Overwrite overwrite) const {
    if (overwrite == Overwrite::always) {
        folder_.write(text, item.targetLocale, item.field);
        return true;
    }
    return folder_.write(text, item.targetLocale, item.field, files::Flush::fileAndFolder,
                         [&] { return targetIsEmpty(item); });
}

// Unknown is final: once a reply without usable counts clears the three sums, later replies find
// them empty and leave them so. A total therefore either covers all replies added or is absent.
void TranslationPipeline::Spend::add(std::string_view model, const ClaudeResponse::Usage& usage) {
    const auto cost = TranslationCost::usdCost(model, usage.inputTokens, usage.outputTokens);
    if (!cost) {
        inputTokens.reset();
        outputTokens.reset();
        costUSD.reset();
        return;
    }
    // A sum that would overflow becomes unknown rather than wrapping round; the other sums are not
    // affected.
    const auto addTo = [](std::optional<std::int64_t>& sum, std::int64_t count) {
        if (sum && __builtin_add_overflow(*sum, count, &*sum))
            sum.reset();
    };
    addTo(inputTokens, usage.inputTokens);
    addTo(outputTokens, usage.outputTokens);
    if (costUSD)
        *costUSD += *cost;
}

void TranslationPipeline::Spend::setOn(Outcome& outcome) const {
    outcome.inputTokens = inputTokens;
    outcome.outputTokens = outputTokens;
    outcome.costUSD = costUSD;
}

// Sends one prompt and returns its trimmed answer. The second request, made when the first was cut
// off, runs inside the handler, so its error goes straight to the caller and there is no third
// attempt.
std::string TranslationPipeline::callClaude(const PromptBuilder::Prompt& prompt, FieldType field,
                                            Spend& spend, std::stop_token stop) const {
    ClaudeRequest request;
    request.model = model_;
    request.maxTokens = maxOutputTokens_;
    request.system = prompt.system;
    request.messages = {ClaudeRequest::Message::user(prompt.user)};
    ClaudeResponse response;
    try {
        response = claude_->send(request, stop);
    } catch (const ClaudeError& error) {
        // A long text in a script of many tokens per letter can outgrow the cap: once, with room for
        // the whole field.
        const std::int64_t room = roomFor(field);
        // A second request makes sense only with a larger cap. With 12,000 tokens of room, a cap
        // of 8,000 is raised and asked again, while a cap of 12,000 passes the error on.
        if (!error.isCutAtLength() || room <= request.maxTokens)
            throw;
        // The cut-off reply used tokens as well, so its usage is taken from the error before the
        // next reply is added.
        spend.add(model_, error.usage());
        logger_.notice("Answer for " + std::string(rawValue(field)) + " was cut off at " +
                       std::to_string(request.maxTokens) + " tokens; asking again with " +
                       std::to_string(room) + ".");
        request.maxTokens = room;
        response = claude_->send(request, stop);
    }
    spend.add(model_, response.usage);
    std::string text = text::trimmedWhiteSpace(response.combinedText());
    if (text.empty())
        throw ClaudeError::emptyResponse();
    return text;
}

// A limit of 4,000 characters gives 3 * 4,000 = 12,000 tokens.
std::int64_t TranslationPipeline::roomFor(FieldType field) {
    return kTokensPerCharacter * static_cast<std::int64_t>(maxLength(field));
}

TranslationPipeline::Outcome TranslationPipeline::translate(const Item& item, const BrandContext& brand,
                                                            std::stop_token stop, Overwrite overwrite) const {
    // Done before anything is read or asked, so a locale folder that cannot be created fails the
    // item without costing a request.
    folder_.ensureLocale(item.targetLocale);
    if (overwrite == Overwrite::onlyEmpty && !targetIsEmpty(item))
        return leftAlone(item);

    const std::string sourceText = readSource(item);
    // Must come before the blank-source test: keywords are written afresh and can be produced from
    // name and subtitle even when the source keywords are blank.
    if (item.field == FieldType::keywords)
        return regenerateKeywords(item, sourceText, brand, stop, overwrite);

    if (text::trimmedWhiteSpace(sourceText).empty()) {
        Outcome skipped;
        skipped.item = item;
        skipped.skipped = true;
        skipped.warning =
            "Source for " + item.sourceLocale + " / " + skipLabel(item.field) + " is empty \u2014 skipped.";
        return skipped;
    }

    const std::size_t limit = maxLength(item.field);
    const std::string field(rawValue(item.field));
    const auto glossaryEntry = brand.glossary.find(item.targetLocale);
    // Only the target locale's terms enter the key and the prompt, so editing another locale's
    // glossary leaves this item's cached answer valid.
    const std::map<std::string, std::string> glossary =
        glossaryEntry == brand.glossary.end() ? std::map<std::string, std::string>{} : glossaryEntry->second;
    const std::string key = TranslationCache::makeKey(
        sourceText, item.targetLocale, item.field, brand.brandVoice, brand.protectedTerms, glossary, model_);

    if (auto entry = cache_->lookup(key)) {
        const std::size_t cachedLength = text::graphemeCount(entry->translation);
        Outcome hit;
        hit.item = item;
        hit.fromCache = true;
        Spend spend;
        // A hit reports the tokens stored with the entry, priced by the entry's model: what the
        // answer cost when it was made, not a new expense.
        spend.add(entry->model, {entry->tokensIn, entry->tokensOut});
        spend.setOn(hit);
        if (cachedLength <= limit) {
            if (!store(item, entry->translation, overwrite))
                return leftAlone(item);
            hit.translation = entry->translation;
            return hit;
        }
        const std::string cut = trimToBoundary(entry->translation, limit);
        const std::size_t cutLength = text::graphemeCount(cut);
        // The length is measured again instead of relying on the entry's stored flag, so the
        // decision follows the limit that applies now.
        if (cutLength <= limit && cutLength < cachedLength) {
            logger_.notice("Salvaged over-limit cached " + field + " for " + item.targetLocale + ": " +
                           count(cachedLength) + " \u2192 " + count(cutLength) + " chars.");
            // Replaces the long text under the same key, with its original token counts and the
            // flag cleared, so the next lookup finds a text that fits and skips the cut.
            cache_->upsert(key, sourceText, item.targetLocale, item.field, entry->model, cut, entry->tokensIn,
                           entry->tokensOut, false);
            if (!store(item, cut, overwrite))
                return leftAlone(item);
            hit.translation = cut;
            hit.warning =
                "Trimmed to fit " + count(limit) + " chars at a word boundary \u2014 review before pushing.";
            return hit;
        }
        logger_.notice("Cached " + field + " for " + item.targetLocale +
                       " is over-limit and not salvageable; re-translating.");
    }

    // The length of the previous answer is passed on a retry and left out on the first request.
    auto prompt = [&](std::optional<long long> previous) {
        return prompts_.translatePrompt(sourceText, item.sourceLocale, item.targetLocale, item.field,
                                        brand.brandVoice, brand.protectedTerms, glossary, previous);
    };
    Spend spend;
    std::string kept = callClaude(prompt(std::nullopt), item.field, spend, stop);
    // With a limit of 30 and answers of 41, 36 and 38 characters, the first retry is told 41 and
    // its answer is kept; the second is told 36 and its answer is dropped. The 36-character text
    // then goes on to the cut below. A text that fits ends the loop at once.
    for (int retry = 1; retry <= kFieldRetries && text::graphemeCount(kept) > limit; ++retry) {
        const std::size_t keptLength = text::graphemeCount(kept);
        logger_.notice("Field " + field + " for " + item.targetLocale + " was " + count(keptLength) + "/" +
                       count(limit) + " chars; retry " + std::to_string(retry) + " of " +
                       std::to_string(kFieldRetries) + ".");
        std::string again = callClaude(prompt(static_cast<long long>(keptLength)), item.field, spend, stop);
        if (text::graphemeCount(again) < keptLength)
            kept = std::move(again);
    }

    bool over = false;
    bool cut = false;
    const std::size_t keptLength = text::graphemeCount(kept);
    if (keptLength > limit) {
        std::string trimmed = trimToBoundary(kept, limit);
        const std::size_t trimmedLength = text::graphemeCount(trimmed);
        if (trimmedLength < keptLength) {
            logger_.notice("Hard-trimmed " + field + " for " + item.targetLocale + ": " + count(keptLength) +
                           " \u2192 " + count(trimmedLength) + " chars at word boundary.");
            kept = std::move(trimmed);
            cut = true;
        } else {
            over = true;
        }
    }

    // Cached before the write, so an answer already paid for is found by the next run even if the
    // write throws or the field was filled meanwhile. Sums that are unknown are stored as the
    // unknown marker, not as zero.
    cache_->upsert(key, sourceText, item.targetLocale, item.field, model_, kept,
                   spend.inputTokens.value_or(ClaudeResponse::Usage::unknownCount),
                   spend.outputTokens.value_or(ClaudeResponse::Usage::unknownCount), over);
    // When the field was filled meanwhile, the Outcome carries no translation, but it still gets
    // the spend below because the requests were made.
    Outcome outcome = store(item, kept, overwrite) ? Outcome{} : leftAlone(item);
    outcome.item = item;
    spend.setOn(outcome);
    if (outcome.writtenMeanwhile)
        return outcome;
    outcome.translation = kept;
    outcome.isOverLimit = over;
    if (over) {
        outcome.warning = "Translation is over the " + count(limit) + "-char limit even after retries.";
    } else if (cut) {
        outcome.warning =
            "Trimmed to fit " + count(limit) + " chars at a word boundary \u2014 review before pushing.";
    }
    return outcome;
}

// Prefers the target locale's name and subtitle and falls back to the source locale's, each on its
// own. Items for those two fields should therefore run before the keywords item if it is to see
// their new texts.
TranslationPipeline::Outcome TranslationPipeline::regenerateKeywords(const Item& item,
                                                                     const std::string& sourceText,
                                                                     const BrandContext& brand,
                                                                     std::stop_token stop,
                                                                     Overwrite overwrite) const {
    auto localized = [&](FieldType field) {
        auto value = readNonEmpty(item.targetLocale, field);
        return value ? value : readNonEmpty(item.sourceLocale, field);
    };
    const std::optional<std::string> name = localized(FieldType::name);
    const std::optional<std::string> subtitle = localized(FieldType::subtitle);
    // Joins the three inputs for the key only; the prompt gets them separately. Source "a,b" with
    // name "Sun" and no subtitle gives "a,b|Sun|", so a changed name or subtitle leads to a new
    // request.
    const std::string keyText = sourceText + "|" + name.value_or("") + "|" + subtitle.value_or("");

    const auto glossaryEntry = brand.glossary.find(item.targetLocale);
    const std::map<std::string, std::string> glossary =
        glossaryEntry == brand.glossary.end() ? std::map<std::string, std::string>{} : glossaryEntry->second;
    const std::string key =
        TranslationCache::makeKey(keyText, item.targetLocale, FieldType::keywords, brand.brandVoice,
                                  brand.protectedTerms, glossary, model_);

    // Unlike a translated field, an over-limit entry is neither cut nor asked again: it is written
    // as stored and flagged on every hit.
    if (auto entry = cache_->lookup(key)) {
        if (!store(item, entry->translation, overwrite))
            return leftAlone(item);
        Outcome hit;
        hit.item = item;
        hit.translation = entry->translation;
        hit.fromCache = true;
        Spend spend;
        spend.add(entry->model, {entry->tokensIn, entry->tokensOut});
        spend.setOn(hit);
        hit.isOverLimit = entry->overLimit;
        if (entry->overLimit)
            hit.warning = "Cached keywords are over the 100-char limit.";
        return hit;
    }

    Spend spend;
    std::string finalText = callClaude(prompts_.keywordsPrompt(sourceText, item.targetLocale, name, subtitle,
                                                               brand.brandVoice, std::nullopt),
                                       FieldType::keywords, spend, stop);
    bool over = false;
    const std::size_t firstLength = text::graphemeCount(finalText);
    if (firstLength > kKeywordsLimit) {
        std::string again =
            callClaude(prompts_.keywordsPrompt(sourceText, item.targetLocale, name, subtitle,
                                               brand.brandVoice, static_cast<long long>(firstLength)),
                       FieldType::keywords, spend, stop);
        // After a first answer of 112 characters, one of 98 is taken and counts as fitting; one of
        // 104 is taken but flagged; one of 120 is dropped, and the 112 stay, flagged.
        const std::size_t againLength = text::graphemeCount(again);
        if (againLength <= kKeywordsLimit) {
            finalText = std::move(again);
        } else {
            over = true;
            if (againLength < firstLength)
                finalText = std::move(again);
        }
    }

    // The row stores the plain source keywords, although its key was built from the joined text.
    cache_->upsert(key, sourceText, item.targetLocale, FieldType::keywords, model_, finalText,
                   spend.inputTokens.value_or(ClaudeResponse::Usage::unknownCount),
                   spend.outputTokens.value_or(ClaudeResponse::Usage::unknownCount), over);
    Outcome outcome = store(item, finalText, overwrite) ? Outcome{} : leftAlone(item);
    outcome.item = item;
    spend.setOn(outcome);
    if (outcome.writtenMeanwhile)
        return outcome;
    outcome.translation = finalText;
    outcome.isOverLimit = over;
    if (over)
        outcome.warning = "Keywords are over the 100-char limit even after retry.";
    return outcome;
}

}  // namespace vantrel
