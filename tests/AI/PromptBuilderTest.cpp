/*
 * Pins the wording of the prompts PromptBuilder makes for translating a store field and for
 * generating keywords. Two tests compare a complete prompt byte for byte; the others look for the
 * fragments that change with the field, the locale, the brand data or the length of a previous
 * attempt. Fragments often span a block's end and the next heading, so they check order and blank
 * lines as well as words. A change of wording in the builder therefore has to be made here too.
 */
#include "Core/AI/PromptBuilder.hpp"

#include <gtest/gtest.h>

namespace vantrel {
namespace {

// A std::string rather than a char array, because the expected texts join it to literals with +,
// which two literals can't do.
const std::string kRule = "════════════════════════════════════════════════════════════";  // sixty U+2550

class PromptBuilderTest : public ::testing::Test {
protected:
    PromptBuilder prompts;

    // Returns just the system prompt, with the source text and language fixed and no brand notes,
    // terms or glossary, so that a test varies only field, previous length or target.
    std::string system(FieldType field, std::optional<long long> previous = std::nullopt,
                       const std::string& target = "de-DE") {
        return prompts.translatePrompt("Source", "en-US", target, field, "", {}, {}, previous).system;
    }
};

TEST_F(PromptBuilderTest, NameFirstAttemptIsExact) {
    // Each U+2550 takes three bytes in UTF-8, so sixty make 180. This catches a damaged rule
    // before the long comparison below fails less clearly.
    ASSERT_EQ(kRule.size(), 180u);
    // The last argument is the previous attempt's length; empty means a first attempt, so no retry
    // note may appear between the rules and the locale notes.
    const auto prompt =
        prompts.translatePrompt("Fast Notes", "en-US", "fr-FR", FieldType::name, "", {}, {}, {});
    // Empty brand notes, terms and glossary each leave a placeholder under their heading; the
    // headings themselves stay.
    const std::string expectedSystem =
        "ABSOLUTE CHARACTER LIMIT — READ FIRST\n" + kRule +
        "\nThe output for this app name MUST be ≤ 30 characters.\n"
        "Apple's App Store Connect rejects ANY submission that exceeds this. There is no tolerance — 31 "
        "characters "
        "is broken.\n\n"
        "How to comply:\n"
        "1. Draft a version that conveys the meaning.\n"
        "2. Count its characters (including spaces and punctuation).\n"
        "3. If the count exceeds 30, rewrite it shorter and repeat step 2.\n"
        "4. Only output once the count is ≤ 30.\n"
        "• This is a TIGHT 30-char field. If your draft is over, do NOT abbreviate; DROP entire words/items "
        "until "
        "you fit. A shorter, complete phrase beats an awkward truncation every time.\n" +
        kRule +
        "\n\nYou are a senior App Store localization expert with deep ASO knowledge for the fr-FR market. "
        "Your "
        "translations sound native and culturally appropriate. You never translate brand names or protected "
        "terms.\n"
        "\n"
        "Brand context:\n"
        "(No brand-voice notes provided.)\n"
        "\n"
        "Protected terms (keep verbatim, do not translate):\n"
        "(none)\n"
        "\n"
        "Glossary (use these exact translations when the source matches):\n"
        "(none)\n"
        "\n"
        "Rules for app name:\n"
        "- The app name is a brand. Only translate if the existing name has a meaningful localized form; "
        "otherwise "
        "keep verbatim.\n"
        "- No emoji.\n"
        "- Title-case the way the source does.\n"
        "\n"
        "Locale notes:\n"
        "- Length expansion factor vs English: ~1.15×. Plan accordingly.";
    EXPECT_EQ(prompt.system, expectedSystem);
    // The user prompt repeats the limit in its last line, so the model reads it in both prompts.
    EXPECT_EQ(prompt.user,
              "Translate the following app name from en-US to fr-FR:\n\n---\nFast Notes\n---\n\n"
              "Output ONLY the translated text. No explanations, no quotes, no markdown.\n"
              "Reminder: ≤ 30 characters. Count before you respond.");
}

// The notice holds two numbers, the limit and the first length that is refused, which is the limit
// plus one: 170 and 171, 4000 and 4001, 100 and 101.
TEST_F(PromptBuilderTest, LimitNoticeStatesEachFieldsLimit) {
    EXPECT_NE(system(FieldType::promotionalText).find("promotional text MUST be ≤ 170 characters."),
              std::string::npos);
    EXPECT_NE(system(FieldType::promotionalText).find("tolerance — 171 characters"), std::string::npos);
    EXPECT_NE(system(FieldType::description).find("≤ 4000 characters.\nApple's"), std::string::npos);
    EXPECT_NE(system(FieldType::description).find("— 4001 characters"), std::string::npos);
    const std::string keywords = system(FieldType::keywords);
    EXPECT_NE(keywords.find("— 101 characters"), std::string::npos);
    // translatePrompt accepts the keywords field too, but its rules then hold only a pointer to
    // the dedicated prompt.
    EXPECT_NE(
        keywords.find("Rules for keywords:\n- This is the keywords prompt path; use the dedicated keywords "
                      "prompt rather than translating.\n\nLocale notes:"),
        std::string::npos);
    // The advice to drop whole words belongs to tight fields: the 30-character name gets it, the
    // 4000-character description doesn't.
    EXPECT_EQ(system(FieldType::description).find("TIGHT"), std::string::npos);
}

// The label contains quotation marks of its own and is inserted in the limit notice, the rules
// heading and the user prompt, so each place is checked for them.
TEST_F(PromptBuilderTest, ReleaseNotesLabelAppearsWithItsQuotes) {
    const auto prompt = prompts.translatePrompt("x", "en-US", "ja", FieldType::releaseNotes, "", {}, {}, {});
    EXPECT_NE(prompt.system.find("for this release notes (\"What's New\") MUST"), std::string::npos);
    EXPECT_NE(prompt.system.find(
                  "Rules for release notes (\"What's New\"):\n- Match the source's level of detail."),
              std::string::npos);
    // rfind with position 0 can match only at the start, which makes this a prefix test.
    EXPECT_EQ(
        prompt.user.rfind("Translate the following release notes (\"What's New\") from en-US to ja:", 0), 0u);
}

TEST_F(PromptBuilderTest, RetryNotesFollowTheStyleRules) {
    // 42 characters against a limit of 30 gives the 12 in the note. This subtitle gets the long
    // wording about dropping items, placed straight after the last style rule and before the
    // locale notes.
    EXPECT_NE(
        system(FieldType::subtitle, 42)
            .find("- Mirror the energy and tone of the source.\nThe previous attempt was 42 characters — 12 "
                  "over the "
                  "hard limit of 30. The limit is non-negotiable. If the source is comma-separated, DROP the "
                  "lowest-value item entirely rather than abbreviating the others. Single-word omissions are "
                  "preferred over awkward truncations. Return ONLY the shorter version.\n\nLocale notes:\n"),
        std::string::npos);
    // 4100 against 4000 gives 100 over, but the description gets the shorter wording that asks to
    // condense.
    EXPECT_NE(
        system(FieldType::description, 4100)
            .find(
                "- Mirror line breaks.\nThe previous attempt was 4100 characters, 100 over the hard limit of "
                "4000. Condense aggressively while preserving the core meaning.\n\nLocale notes:"),
        std::string::npos);
    // Not over the limit: the short wording, with the difference printed as it is.
    EXPECT_NE(system(FieldType::name, 30).find("was 30 characters, 0 over the hard limit of 30. Condense"),
              std::string::npos);
    // 25 minus 30 is -5, so the difference has to stay a signed number; an unsigned one would
    // print a huge value.
    EXPECT_NE(system(FieldType::name, 25).find("was 25 characters, -5 over the hard limit of 30."),
              std::string::npos);
}

TEST_F(PromptBuilderTest, BrandTermsAndGlossaryBlocks) {
    // The brand notes are two spaces, and the terms and glossary entries are given out of
    // alphabetical order, to show what is kept and what is sorted.
    const auto prompt =
        prompts.translatePrompt("x", "en-US", "de-DE", FieldType::subtitle, "  ", {"Zeta", "Alpha"},
                                {{"Tasks", "Aufgaben"}, {"Inbox", "Eingang"}}, {});
    // Notes made of spaces aren't empty: they are inserted untrimmed, without the placeholder.
    // Terms keep the caller's order, Zeta before Alpha, while glossary entries come out ordered by
    // source word, Inbox before Tasks.
    EXPECT_NE(prompt.system.find(
                  "Brand context:\n  \n\nProtected terms (keep verbatim, do not translate):\n"
                  "- Zeta\n- Alpha\n\nGlossary (use these exact translations when the source matches):\n"
                  "- \"Inbox\" → \"Eingang\"\n- \"Tasks\" → \"Aufgaben\"\n\nRules for subtitle:"),
              std::string::npos);
}

// Pairs a target locale with the complete text expected under its locale notes heading.
struct LocaleNotesCase {
    std::string locale;
    std::string notes;
};

class PromptLocaleNotesTest : public ::testing::TestWithParam<LocaleNotesCase> {};

// Compares the end of the prompt instead of searching in it, so a note added after the expected
// ones fails the test as well.
TEST_P(PromptLocaleNotesTest, EndWithTheLocaleBlock) {
    const auto prompt = PromptBuilder().translatePrompt("x", "en-US", GetParam().locale,
                                                        FieldType::description, "", {}, {}, {});
    const std::string tail = "\n\nLocale notes:\n" + GetParam().notes;
    // Keeps the subtraction below from wrapping around, since sizes are unsigned.
    ASSERT_GE(prompt.system.size(), tail.size());
    EXPECT_EQ(prompt.system.substr(prompt.system.size() - tail.size()), tail);
}

// The cases cover a locale with the length factor alone, one with an added note on tone and one
// with an added rule on wording. The factor is printed with two decimals even when it is 1.00.
INSTANTIATE_TEST_SUITE_P(
    Cases, PromptLocaleNotesTest,
    ::testing::Values(
        LocaleNotesCase{"ca", "- Length expansion factor vs English: ~1.00×. Plan accordingly."},
        LocaleNotesCase{"ja",
                        "- Length expansion factor vs English: ~1.10×. Plan accordingly.\n"
                        "- Use polite, softer phrasing. Avoid imperatives."},
        LocaleNotesCase{
            "zh-Hans",
            "- Length expansion factor vs English: ~0.60×. Plan accordingly.\n"
            "- IMPORTANT: This locale targets the China App Store. Do not use the words \"AI\" or "
            "\"人工智能\". Rephrase such mentions as \"smart\", \"intelligent assistance\", or "
            "equivalent."}));

TEST_F(PromptBuilderTest, KeywordsPromptIsExact) {
    // The arguments are reference keywords, locale, localized name, localized subtitle, brand
    // notes and previous length. Name and subtitle differ on purpose: one is absent, the other
    // present but empty.
    const auto prompt = prompts.keywordsPrompt("", "zh-Hans", std::nullopt, "", "", std::nullopt);
    // An absent name reads "(not localized)", while an empty subtitle is inserted as it is and
    // leaves a trailing space after its colon. Empty reference keywords and brand notes get
    // placeholders. The wording rule for China closes the prompt without the dash it has in
    // translation prompts.
    const std::string expectedSystem =
        "ABSOLUTE CHARACTER LIMIT — READ FIRST\n" + kRule +
        "\nThe comma-separated keywords string MUST be ≤ 100 characters total (including commas, NO spaces "
        "after "
        "commas).\n"
        "Apple's App Store Connect rejects ANY submission that exceeds this. There is no tolerance — 101 "
        "characters "
        "is broken.\n\n"
        "How to comply:\n"
        "1. Draft a candidate list, ordered by descending search volume.\n"
        "2. Count all characters (every comma counts as 1).\n"
        "3. If the count exceeds 100, drop the lowest-value term entirely and recount. Repeat until the "
        "count is ≤ "
        "100.\n"
        "4. Never abbreviate words to fit — fewer complete keywords beat more truncated ones.\n" +
        kRule +
        "\n\nYou are a senior ASO specialist for the zh-Hans App Store market.\n\n"
        "App context:\n"
        "(No brand-voice notes provided.)\n\n"
        "Already indexed by Apple, exclude from keywords:\n"
        "- App name: (not localized)\n"
        "- App subtitle: \n\n"
        "Reference English keywords (do NOT translate; generate fresh local terms that match how zh-Hans "
        "users "
        "actually search):\n"
        "(none provided)\n\n"
        "Rules:\n"
        "- Comma-separated, no spaces after commas.\n"
        "- No words from the app name or subtitle (Apple already indexes those).\n"
        "- No stop-words in the target locale.\n"
        "- No singular+plural duplicates.\n"
        "- Order by descending search volume (best guess for the locale).\n"
        "- Use locale-native terms users actually type, not literal translations of English keywords.\n"
        "IMPORTANT: This locale targets the China App Store. Do not use the words \"AI\" or \"人工智能\". "
        "Rephrase "
        "such mentions as \"smart\", \"intelligent assistance\", or equivalent.";
    EXPECT_EQ(prompt.system, expectedSystem);
    EXPECT_EQ(prompt.user,
              "Generate the optimized keywords field for the zh-Hans App Store.\n\n"
              "Output ONLY the comma-separated keyword string. No explanations, no quotes, no markdown.\n"
              "Reminder: ≤ 100 characters total. Count before you respond.");
}

// With every value given, none of the placeholders may remain. The retry line states the previous
// length and the limit but, unlike the translation note, not the difference.
TEST_F(PromptBuilderTest, KeywordsRetryLineAndNamesInTargetLocale) {
    const auto retry =
        prompts.keywordsPrompt("notes,todo", "de-DE", "Notizen", "Schnell", "Calm", 117).system;
    EXPECT_NE(retry.find("App context:\nCalm\n\n"), std::string::npos);
    EXPECT_NE(retry.find("- App name: Notizen\n- App subtitle: Schnell\n\n"), std::string::npos);
    EXPECT_NE(retry.find("search):\nnotes,todo\n\nRules:"), std::string::npos);
    const std::string ending =
        "literal translations of English keywords.\nThe previous attempt was 117 characters; the hard limit "
        "is 100. "
        "Drop low-impact terms and try again.";
    // Nothing may follow the retry line; for de-DE no locale rule is added.
    EXPECT_EQ(retry.substr(retry.size() - ending.size()), ending);
    // Without a previous length the prompt stops at its last rule, with no trailing newline.
    const auto first =
        prompts.keywordsPrompt("a", "de-DE", std::nullopt, std::nullopt, "", std::nullopt).system;
    EXPECT_TRUE(first.ends_with("not literal translations of English keywords."));
}

}  // namespace
}  // namespace vantrel
