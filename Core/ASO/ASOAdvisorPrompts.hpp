// Core/ASO/ASOAdvisorPrompts.hpp
//
// What the AI advisor says to the AI service: the fixed system prompt of each of its four operations
// and the user prompt each builds from an app's context. A user prompt is a list of lines joined by
// single line feeds (no final one); numbers are plain decimal; the country is upper-cased; a
// description is cut to its first N characters (grapheme clusters) with nothing added. Optional
// values are left out, or shown as "(unset)" where the layout keeps their line.
//
// Thread-safety: constants and pure functions.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Core/ASO/ASOAdvisorRecords.hpp"

namespace vantrel::advisorPrompts {

extern const std::string_view suggestSystemPrompt;
extern const std::string_view rewriteSystemPrompt;
extern const std::string_view localizeSystemPrompt;
extern const std::string_view auditSystemPrompt;

std::string suggestUserPrompt(const AppContext& context, std::int64_t count);
std::string rewriteUserPrompt(const AppContext& context, const std::vector<std::string>& targets,
                              std::int64_t variants);
// Shows at most five competitors, by subtitle only.
std::string localizeUserPrompt(const AppContext& context, const std::string& base,
                               const std::vector<std::string>& locales);
// Shows at most 40 tracked keywords (with the full count) and eight competitors.
std::string auditUserPrompt(const AppContext& context, const std::vector<std::string>& keywordHints,
                            const std::vector<std::string>& competitorObservations);

// "[23/30]" for a text of 23 characters against 30; "" for an absent or empty text.
std::string charCount(const std::optional<std::string>& text, std::int64_t limit);

}  // namespace vantrel::advisorPrompts
