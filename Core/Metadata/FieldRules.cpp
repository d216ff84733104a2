/*
 * Looks up built-in translation hints by exact locale code. Everything goes through quirks, which
 * reads a table built once on first use and falls back to the standard values; aiSafeNote only
 * turns the resulting flag into a prompt text.
 */
#include "Core/Metadata/FieldRules.hpp"

#include <map>

namespace vantrel {
namespace {

// Each row gives the AI-safe flag, the length multiplier and the style note, in that order. A
// multiplier of 1.15 means 100 source characters are expected to become about 115, and 0.6 about
// 60. The std::less<> comparator lets find take a string_view without building a string.
const std::map<std::string, LocaleQuirks, std::less<>>& localeQuirks() {
    static const std::map<std::string, LocaleQuirks, std::less<>> table = {
        {"zh-Hans", {true, 0.6, std::nullopt}},
        {"zh-Hant", {true, 0.6, std::nullopt}},
        {"ja", {false, 1.1, "Use polite, softer phrasing. Avoid imperatives."}},
        {"ko", {false, 1.15, std::nullopt}},
        {"de-DE",
         {false, 1.1,
          "Prefer compound nouns when natural. Use Sie form unless the source is intentionally casual."}},
        {"fr-FR", {false, 1.15, std::nullopt}},
        {"fr-CA", {false, 1.15, std::nullopt}},
        {"es-ES", {false, 1.15, std::nullopt}},
        {"es-MX", {false, 1.15, std::nullopt}},
        {"pt-BR", {false, 1.15, std::nullopt}},
        {"pt-PT", {false, 1.15, std::nullopt}},
        {"it", {false, 1.1, std::nullopt}},
        {"nl-NL", {false, 1.1, std::nullopt}},
        {"ru", {false, 1.2, std::nullopt}},
        {"uk", {false, 1.2, std::nullopt}},
        {"tr", {false, 1.2, std::nullopt}},
        {"pl", {false, 1.2, std::nullopt}},
        {"sr", {false, 1.05, "Default to Latin script unless the source clearly targets Cyrillic readers."}},
        {"hr", {false, 1.05, std::nullopt}},
        {"ar-SA",
         {false, 0.95, "Right-to-left language; preserve technical terms in their original Latin spelling."}},
        {"he", {false, 0.95, "Right-to-left language."}},
        {"th", {false, 0.95, std::nullopt}},
        {"vi", {false, 1.1, std::nullopt}},
    };
    return table;
}

}  // namespace

// Returns a copy, so a caller may change it without touching the table. An unlisted code such as
// "en-US" gets multiplier 1.0, no flag and no note.
LocaleQuirks FieldRules::quirks(std::string_view locale) {
    const auto& table = localeQuirks();
    const auto row = table.find(locale);
    return row == table.end() ? LocaleQuirks::standard() : row->second;
}

std::optional<std::string> FieldRules::aiSafeNote(std::string_view locale) {
    // Only zh-Hans and zh-Hant carry the flag, and the standard values leave it off, so an
    // unlisted locale gets no note.
    if (!quirks(locale).aiSafeMode)
        return std::nullopt;
    return "IMPORTANT: This locale targets the China App Store. Do not use the words \"AI\" or "
           "\"\u4eba\u5de5\u667a\u80fd\". Rephrase such mentions as \"smart\", \"intelligent assistance\", "
           "or equivalent.";
}

}  // namespace vantrel
