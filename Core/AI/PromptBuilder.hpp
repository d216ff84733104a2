// Core/AI/PromptBuilder.hpp
//
// The system and user texts of every AI request that translates store metadata: one prompt to
// translate a field from a source locale into a target locale, and one to write a target locale's
// keywords field afresh. Both open with a boxed notice of the field's hard character limit; a retry
// adds the length of the previous attempt. The texts are fixed byte for byte; numbers are plain
// decimals and the locale's length factor always has two decimals, whatever the process locale.
//
// Thread-safety: stateless and pure; any thread.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Core/Metadata/FieldType.hpp"

namespace vantrel {

class PromptBuilder {
public:
    struct Prompt {
        std::string system;
        std::string user;
        friend bool operator==(const Prompt&, const Prompt&) = default;
    };

    Prompt translatePrompt(const std::string& sourceText, const std::string& sourceLocale,
                           const std::string& targetLocale, FieldType field, const std::string& brandVoice,
                           const std::vector<std::string>& protectedTerms,
                           const std::map<std::string, std::string>& glossary,
                           std::optional<long long> previousAttemptCharCount) const;

    Prompt keywordsPrompt(const std::string& sourceKeywords, const std::string& targetLocale,
                          const std::optional<std::string>& nameInTargetLocale,
                          const std::optional<std::string>& subtitleInTargetLocale,
                          const std::string& brandVoice,
                          std::optional<long long> previousAttemptCharCount) const;

    // The field's name inside the prompt texts ("app name", "promotional text", ...).
    static std::string label(FieldType field);
};

}  // namespace vantrel
