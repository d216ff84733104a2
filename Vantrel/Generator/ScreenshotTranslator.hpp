// Vantrel/Generator/ScreenshotTranslator.hpp
//
// Translates one piece of screenshot copy (a text layer's content) into one locale as marketing copy,
// through the AI client and the shared translation cache. Cache rows carry the field "screenshot_text",
// so they never meet the metadata fields' rows. The key covers the untrimmed text, the target locale,
// the brand voice, the protected terms, the target locale's glossary and the model; the source locale
// is not part of it.
//
// Errors: translate throws the client's error (ClaudeError and the like) and ClaudeError::emptyResponse
// for a reply that is blank once trimmed; nothing is stored then. A row that cannot be stored is logged
// and the translation is still returned.
//
// Thread-safety: an immutable value; its caller makes one call at a time (the cache's rule). Runs on a
// worker: the request blocks until the reply or the stop.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <stop_token>
#include <string>
#include <utility>
#include <vector>

#include "Core/AI/ClaudeClientProtocol.hpp"
#include "Core/AI/TranslationCache.hpp"

namespace vantrel::app {

struct ScreenshotTranslator {
    struct Outcome {
        std::string translation;
        std::int64_t inputTokens = 0;
        std::int64_t outputTokens = 0;
        double costUSD = 0;  // 0 when the reply's token counts are unknown
        bool fromCache = false;
        friend bool operator==(const Outcome&, const Outcome&) = default;
    };

    using LocaleGlossary = std::map<std::string, std::string>;
    using Glossary = std::map<std::string, LocaleGlossary>;

    static constexpr const char* fieldKind = "screenshot_text";

    std::shared_ptr<const ClaudeClientProtocol> claude;
    std::shared_ptr<const TranslationCache> cache;
    std::string model;
    std::int64_t maxOutputTokens = 512;

    Outcome translate(const std::string& text, const std::string& sourceLocale,
                      const std::string& targetLocale, const std::string& brandVoice,
                      const std::vector<std::string>& protectedTerms, const Glossary& glossary,
                      std::stop_token stop = {}) const;

    // (system prompt, user prompt); `glossary` is the target locale's.
    static std::pair<std::string, std::string> makePrompts(const std::string& text,
                                                           const std::string& sourceLocale,
                                                           const std::string& targetLocale,
                                                           const std::string& brandVoice,
                                                           const std::vector<std::string>& protectedTerms,
                                                           const LocaleGlossary& glossary);
};

}  // namespace vantrel::app
