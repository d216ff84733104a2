/*
 * Turns a text into its translation by the cheapest route that applies: nothing for blank text,
 * the text itself when both locales match, then a cached row, and last a request to the AI client.
 * The prompts and the cache key are built from the same brand voice, protected terms and
 * single-locale glossary, so a change to one of these leads to a new request. A fresh reply is
 * trimmed, checked and stored before it is returned.
 */
#include "Vantrel/Generator/ScreenshotTranslator.hpp"

#include <chrono>

#include "Core/AI/ClaudeError.hpp"
#include "Core/AI/TranslationCost.hpp"
#include "Core/Foundation/Log.hpp"
#include "Core/Foundation/Text.hpp"
#include "Core/Metadata/FieldRules.hpp"

namespace vantrel::app {
namespace {

const Logger& log() {
    static const Logger logger(std::string(kLogSubsystem), "ScreenshotTranslator");
    return logger;
}

std::string brandBlock(const std::string& brandVoice) {
    // The placeholder keeps the prompt's heading from standing over an empty section.
    return brandVoice.empty() ? "(no brand-voice notes)" : brandVoice;
}

std::string protectedTermsBlock(const std::vector<std::string>& terms) {
    if (terms.empty())
        return "(none)";
    std::string block;
    for (const auto& term : terms) {
        if (!block.empty())
            block += "\n";
        block += "- " + term;
    }
    return block;
}

std::string glossaryBlock(const ScreenshotTranslator::LocaleGlossary& glossary) {
    if (glossary.empty())
        return "(none)";
    std::string block;
    // The fixed order makes equal glossaries produce identical prompt text.
    for (const auto& [source, target] : glossary) {  // a std::map: sorted by source term
        if (!block.empty())
            block += "\n";
        block += "- \"" + source + "\" \u2192 \"" + target + "\"";
    }
    return block;
}

std::string noteBlock(const std::string& targetLocale) {
    const auto note = FieldRules::aiSafeNote(targetLocale);
    // Brings its own line break, so the note starts a new line after the last rule and a locale
    // without one adds nothing.
    return note ? "\n" + *note : std::string();
}

ScreenshotTranslator::LocaleGlossary glossaryOf(const ScreenshotTranslator::Glossary& glossary,
                                                const std::string& locale) {
    // The locale must match exactly: an entry for "fr" is not used for "fr-CA", which then gets an
    // empty glossary.
    const auto entry = glossary.find(locale);
    return entry == glossary.end() ? ScreenshotTranslator::LocaleGlossary{} : entry->second;
}

}  // namespace

std::pair<std::string, std::string> ScreenshotTranslator::makePrompts(
    const std::string& text, const std::string& sourceLocale, const std::string& targetLocale,
    const std::string& brandVoice, const std::vector<std::string>& protectedTerms,
    const LocaleGlossary& glossary) {
    // clang-format off
    std::string system =
        "You are a senior marketing copywriter localizing App Store screenshot copy for the " + targetLocale +
        " market. Your translations are punchy, native-feeling, and match the source's energy.\n\nBrand context:\n" +
        brandBlock(brandVoice) +
        "\n\nProtected terms (keep verbatim, never translate):\n" +
        protectedTermsBlock(protectedTerms) +
        "\n\nGlossary (use when source matches):\n" +
        glossaryBlock(glossary) +
        "\n\nRules:\n- Marketing tone \u2014 sharp, current, locale-native.\n- Match source's character count within \u00B120% to avoid breaking layout.\n- Mirror exclamation marks, ALL-CAPS, line breaks if present in the source.\n- No quotation marks around the output. No markdown. No commentary." +
        noteBlock(targetLocale);
    std::string user =
        "Translate this App Store screenshot text from " + sourceLocale + " to " + targetLocale + ":\n\n---\n" +
        text +
        "\n---\n\nOutput ONLY the translated text.";
    // clang-format on
    return {std::move(system), std::move(user)};
}

ScreenshotTranslator::Outcome ScreenshotTranslator::translate(
    const std::string& text, const std::string& sourceLocale, const std::string& targetLocale,
    const std::string& brandVoice, const std::vector<std::string>& protectedTerms, const Glossary& glossary,
    std::stop_token stop) const {
    // Trimming serves this test alone; text that passes goes on with its outer white space, into
    // the key and the prompt.
    if (text::trimmedWhiteSpace(text).empty())
        return Outcome{};
    // Counts as cached because no request was made: the tokens and the cost are zero, and no row
    // is stored.
    if (sourceLocale == targetLocale)
        return Outcome{text, 0, 0, 0, true};

    const auto localeGlossary = glossaryOf(glossary, targetLocale);
    // Takes the one locale's glossary, so editing the Japanese terms leaves the French rows valid.
    const auto key = TranslationCache::makeKey(text, targetLocale, fieldKind, brandVoice, protectedTerms,
                                               localeGlossary, model);
    if (const auto hit = cache->lookup(key)) {
        // The tokens and the cost are those recorded with the row, priced by the row's model. They
        // are not new spending, so a caller adding up costs has to look at fromCache.
        return Outcome{hit->translation, hit->tokensIn, hit->tokensOut,
                       TranslationCost::usdCost(hit->model, hit->tokensIn, hit->tokensOut).value_or(0), true};
    }

    auto [system, user] =
        makePrompts(text, sourceLocale, targetLocale, brandVoice, protectedTerms, localeGlossary);
    ClaudeRequest request;
    request.model = model;
    request.maxTokens = maxOutputTokens;
    request.system = std::move(system);
    request.messages.push_back(ClaudeRequest::Message::user(std::move(user)));
    const auto response = claude->send(request, std::move(stop));
    auto reply = text::trimmedWhiteSpace(response.combinedText());
    if (reply.empty())
        throw ClaudeError::emptyResponse();

    // The reply is copied into the row here, because it is moved into the outcome below.
    const auto stored = cache->insert(CachedTranslation(
        key, text, targetLocale, std::string(fieldKind), model, reply, response.usage.inputTokens,
        response.usage.outputTokens, std::chrono::system_clock::now(), false));
    // A row that comes back without a persistentID was not stored.
    if (!stored.persistentID)
        log().error("Could not store the translation into " + targetLocale + " in the cache");
    return Outcome{
        std::move(reply), response.usage.inputTokens, response.usage.outputTokens,
        TranslationCost::usdCost(model, response.usage.inputTokens, response.usage.outputTokens).value_or(0),
        false};
}

}  // namespace vantrel::app
