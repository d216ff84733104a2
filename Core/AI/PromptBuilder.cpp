/*
 * Assembles the system and user texts that ask a model to translate one store field or to propose
 * keywords for a locale. Both prompts state the character limit first, framed by rule lines, then
 * add context and rules, and repeat the limit at the end of the user text. On a further attempt
 * the caller passes the length of the previous draft, which adds a note on the overrun. The
 * builder counts and checks no output itself. The helpers return blocks without a trailing
 * newline, so each caller supplies the separators in front.
 */
#include "Core/AI/PromptBuilder.hpp"

#include <algorithm>

#include "Core/Foundation/Numbers.hpp"
#include "Core/Foundation/Text.hpp"
#include "Core/Metadata/FieldRules.hpp"

namespace vantrel {

namespace {

// Sixty U+2550 BOX DRAWINGS DOUBLE HORIZONTAL.
std::string ruleLine() {
    // Appended as a string because the character takes three bytes in UTF-8 and does not fit one
    // char.
    std::string line;
    for (int i = 0; i < 60; ++i)
        line += "\u2550";
    return line;
}

std::string number(long long value) {
    return std::to_string(value);
}

// Returns string literals, so the pointers stay valid for the whole run. Without a default label a
// compiler can warn when a new field type has no case; the final return covers values outside the
// enumerators.
const char* styleRules(FieldType field) {
    switch (field) {
        case FieldType::name:
            return "- The app name is a brand. Only translate if the existing name has a meaningful "
                   "localized form; "
                   "otherwise keep verbatim.\n- No emoji.\n- Title-case the way the source does.";
        case FieldType::subtitle:
            return "- Punchy positioning statement, not a translation of the description.\n- Avoid trailing "
                   "periods.\n- Mirror the energy and tone of the source.";
        case FieldType::description:
            return "- Preserve paragraph structure and bullet lists from the source.\n- Adapt cultural "
                   "references "
                   "to local equivalents.\n- Keep all section headers/marketing claims grounded in the "
                   "source.\n- "
                   "Mirror line breaks.";
        case FieldType::promotionalText:
            return "- Single short paragraph, marketing-tone, current and timely.\n- No emoji unless the "
                   "source "
                   "uses them.\n- Mirror the urgency level of the source.";
        case FieldType::releaseNotes:
            return "- Match the source's level of detail.\n- Keep version numbers and bullet structure "
                   "intact.\n- "
                   "Use locale-natural phrasing for \"Bug fixes and improvements\" and similar boilerplate.";
        // Reaches a prompt only when translatePrompt is called for keywords; keywordsPrompt
        // carries its own rules.
        case FieldType::keywords:
            return "- This is the keywords prompt path; use the dedicated keywords prompt rather than "
                   "translating.";
    }
    return "";
}

// Begins with a newline because it is appended straight to the last compliance step. The 30 is
// fixed text, while the limit around it comes from maxLength, so the two must agree for the name
// and the subtitle.
const char* kTightFieldNote =
    "\n\u2022 This is a TIGHT 30-char field. If your draft is over, do NOT abbreviate; DROP entire "
    "words/items "
    "until you fit. A shorter, complete phrase beats an awkward truncation every time.";

const char* kNoBrandVoice = "(No brand-voice notes provided.)";

// The newline goes before each item but the first, so the block ends without one. An empty list
// yields "(none)", which keeps the heading above it from standing alone.
std::string protectedTermsBlock(const std::vector<std::string>& terms) {
    if (terms.empty())
        return "(none)";
    std::string block;
    for (std::size_t i = 0; i < terms.size(); ++i) {
        if (i > 0)
            block += "\n";
        block += "- " + terms[i];
    }
    return block;
}

std::string glossaryBlock(const std::map<std::string, std::string>& glossary) {
    if (glossary.empty())
        return "(none)";
    // The map is ordered by bytes, so its entries are copied out and sorted again by
    // canonicalCompare. The stable sort leaves keys that compare equal in map order, and the same
    // glossary gives the same prompt text each time.
    std::vector<std::pair<std::string, std::string>> entries(glossary.begin(), glossary.end());
    std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
        return text::canonicalCompare(a.first, b.first) < 0;
    });
    std::string block;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (i > 0)
            block += "\n";
        block += "- \"" + entries[i].first + "\" \u2192 \"" + entries[i].second + "\"";
    }
    return block;
}

// The length line is always written, so the block is never empty. The politeness note and the AI
// note come from separate lookups, and either may be absent without affecting the other.
std::string localeNotes(const std::string& locale) {
    const LocaleQuirks quirks = FieldRules::quirks(locale);
    std::string block = "- Length expansion factor vs English: ~" +
                        numbers::formatFixed(quirks.lengthMultiplier, 2) + "\u00D7. Plan accordingly.";
    if (quirks.politenessNote)
        block += "\n- " + *quirks.politenessNote;
    if (auto note = FieldRules::aiSafeNote(locale))
        block += "\n- " + *note;
    return block;
}

}  // namespace

// The result is spliced into running sentences such as "The output for this app name MUST be",
// hence the lower case.
std::string PromptBuilder::label(FieldType field) {
    switch (field) {
        case FieldType::name:
            return "app name";
        case FieldType::subtitle:
            return "subtitle";
        case FieldType::description:
            return "description";
        case FieldType::promotionalText:
            return "promotional text";
        case FieldType::releaseNotes:
            return "release notes (\"What's New\")";
        case FieldType::keywords:
            return "keywords";
    }
    return "";
}

// Sections follow a fixed order: limit, role and brand context, protected terms, glossary, field
// rules, retry note, locale notes. The limit is looked up once, and the figures derived from it
// agree wherever they appear. The source locale is named only in the user text; the locale notes
// depend on the target alone.
PromptBuilder::Prompt PromptBuilder::translatePrompt(
    const std::string& sourceText, const std::string& sourceLocale, const std::string& targetLocale,
    FieldType field, const std::string& brandVoice, const std::vector<std::string>& protectedTerms,
    const std::map<std::string, std::string>& glossary,
    std::optional<long long> previousAttemptCharCount) const {
    const std::string rule = ruleLine();
    const std::string fieldLabel = label(field);
    const long long limit = static_cast<long long>(maxLength(field));
    // Decides two things: whether the tight-field note is added, and which wording a retry note
    // takes.
    const bool tight = field == FieldType::name || field == FieldType::subtitle;

    std::string system = "ABSOLUTE CHARACTER LIMIT \u2014 READ FIRST\n" + rule + "\nThe output for this " +
                         fieldLabel + " MUST be \u2264 " + number(limit);
    system +=
        " characters.\nApple's App Store Connect rejects ANY submission that exceeds this. There is no "
        "tolerance "
        "\u2014 " +
        number(limit + 1);
    // limit + 1 is the first length refused: with a limit of 30, the text asks for at most 30 and
    // calls 31 broken.
    system +=
        " characters is broken.\n\nHow to comply:\n1. Draft a version that conveys the meaning.\n2. Count "
        "its "
        "characters (including spaces and punctuation).\n3. If the count exceeds " +
        number(limit) + ", rewrite it shorter and repeat step 2.\n4. Only output once the count is \u2264 " +
        number(limit) + ".";
    // Added before the closing rule line, so that it reads as part of the limit section.
    if (tight)
        system += kTightFieldNote;
    system +=
        "\n" + rule + "\n\nYou are a senior App Store localization expert with deep ASO knowledge for the " +
        targetLocale +
        " market. Your translations sound native and culturally appropriate. You never translate brand names "
        "or protected terms.\n\nBrand context:\n";
    system += brandVoice.empty() ? std::string(kNoBrandVoice) : brandVoice;
    system +=
        "\n\nProtected terms (keep verbatim, do not translate):\n" + protectedTermsBlock(protectedTerms);
    system +=
        "\n\nGlossary (use these exact translations when the source matches):\n" + glossaryBlock(glossary);
    system += "\n\nRules for " + fieldLabel + ":\n" + styleRules(field);
    // Follows the field rules directly with a single newline, so it reads as one more of them.
    if (previousAttemptCharCount) {
        const long long previous = *previousAttemptCharCount;
        const long long over = previous - limit;
        // A 36-character draft against a limit of 30 is reported as 6 over, and the model is told
        // to drop whole items instead of abbreviating.
        if (tight && previous > limit) {
            system +=
                "\nThe previous attempt was " + number(previous) + " characters \u2014 " + number(over) +
                " over the hard limit of " + number(limit) +
                ". The limit is non-negotiable. If the source is comma-separated, DROP the lowest-value item "
                "entirely rather than abbreviating the others. Single-word omissions are preferred over "
                "awkward truncations. Return ONLY the shorter version.";
        } else {
            // Longer fields are asked to condense instead: 4120 characters against a limit of 4000
            // are reported as 120 over.
            system += "\nThe previous attempt was " + number(previous) + " characters, " + number(over) +
                      " over the hard limit of " + number(limit) +
                      ". Condense aggressively while preserving the core "
                      "meaning.";
        }
    }
    system += "\n\nLocale notes:\n" + localeNotes(targetLocale);

    // The "---" lines set the source text apart from the instructions. The limit is repeated after
    // it, so that a long source does not leave the limit far behind.
    std::string user =
        "Translate the following " + fieldLabel + " from " + sourceLocale + " to " + targetLocale +
        ":\n\n---\n" + sourceText +
        "\n---\n\nOutput ONLY the translated text. No explanations, no quotes, no markdown.\nReminder: "
        "\u2264 " +
        number(limit) + " characters. Count before you respond.";
    return Prompt{std::move(system), std::move(user)};
}

// Asks for fresh local search terms, not a translation. The source keywords serve only as a
// reference, and the localized name and subtitle are listed as words to leave out. Protected
// terms, glossary and styleRules play no part here.
PromptBuilder::Prompt PromptBuilder::keywordsPrompt(const std::string& sourceKeywords,
                                                    const std::string& targetLocale,
                                                    const std::optional<std::string>& nameInTargetLocale,
                                                    const std::optional<std::string>& subtitleInTargetLocale,
                                                    const std::string& brandVoice,
                                                    std::optional<long long> previousAttemptCharCount) const {
    const std::string rule = ruleLine();
    // Set here and not taken from maxLength as in translatePrompt, so a changed limit there does
    // not reach this prompt.
    const long long limit = 100;

    std::string system = "ABSOLUTE CHARACTER LIMIT \u2014 READ FIRST\n" + rule +
                         "\nThe comma-separated keywords string MUST be \u2264 " + number(limit);
    system +=
        " characters total (including commas, NO spaces after commas).\nApple's App Store Connect rejects "
        "ANY "
        "submission that exceeds this. There is no tolerance \u2014 " +
        number(limit + 1);
    // Commas count towards the limit: "photo,edit,crop" is 15 characters, 13 letters and 2 commas.
    system +=
        " characters is broken.\n\nHow to comply:\n1. Draft a candidate list, ordered by descending search "
        "volume.\n2. Count all characters (every comma counts as 1).\n3. If the count exceeds " +
        number(limit) +
        ", drop the lowest-value term entirely and recount. Repeat until the count is \u2264 " +
        number(limit);
    system +=
        ".\n4. Never abbreviate words to fit \u2014 fewer complete keywords beat more truncated ones.\n" +
        rule + "\n\nYou are a senior ASO specialist for the " + targetLocale +
        " App Store market.\n\nApp context:\n";
    system += brandVoice.empty() ? std::string(kNoBrandVoice) : brandVoice;
    system += "\n\nAlready indexed by Apple, exclude from keywords:\n";
    // A missing name is stated as not localized, so the exclusion list keeps both its lines. Only
    // absence is tested; an empty name is printed as it is.
    system += nameInTargetLocale ? "- App name: " + *nameInTargetLocale
                                 : std::string("- App name: (not localized)");
    system += "\n";
    system += subtitleInTargetLocale ? "- App subtitle: " + *subtitleInTargetLocale
                                     : std::string("- App subtitle: (not localized)");
    system += "\n\nReference English keywords (do NOT translate; generate fresh local terms that match how " +
              targetLocale + " users actually search):\n";
    system += sourceKeywords.empty() ? std::string("(none provided)") : sourceKeywords;
    system +=
        "\n\nRules:\n- Comma-separated, no spaces after commas.\n- No words from the app name or subtitle "
        "(Apple "
        "already indexes those).\n- No stop-words in the target locale.\n- No singular+plural duplicates.\n- "
        "Order by "
        "descending search volume (best guess for the locale).\n- Use locale-native terms users actually "
        "type, not "
        "literal translations of English keywords.";
    // Gives the draft's length and the limit side by side, for example 112 and 100, without
    // working out the difference.
    if (previousAttemptCharCount) {
        system += "\nThe previous attempt was " + number(*previousAttemptCharCount) +
                  " characters; the hard limit is " + number(limit) +
                  ". Drop low-impact terms and try again.";
    }
    // Adds the locale's AI note alone, without the length factor and politeness lines that
    // localeNotes writes, and nothing when the locale has no note.
    if (auto note = FieldRules::aiSafeNote(targetLocale))
        system += "\n" + *note;

    // The reference keywords already stand in the system text, so this part carries only the task,
    // the output format and the limit.
    std::string user =
        "Generate the optimized keywords field for the " + targetLocale +
        " App Store.\n\nOutput ONLY the comma-separated keyword string. No explanations, no quotes, no "
        "markdown.\nReminder: \u2264 " +
        number(limit) + " characters total. Count before you respond.";
    return Prompt{std::move(system), std::move(user)};
}

}  // namespace vantrel
