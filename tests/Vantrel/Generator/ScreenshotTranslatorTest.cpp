/*
 * Checks the translation of a single screenshot text with a scripted AI client and a cache in a
 * temporary store, so each reply, token count and request is known. A text first meets the cases
 * that need no request, then the cache, and then the client, whose trimmed reply is stored for the
 * next call. Replies have to be queued before the call that uses them. The fixture holds brand
 * voice, protected term and model constant, and the tests rebuild cache keys from the same values
 * to look at the rows.
 */
#include "Vantrel/Generator/ScreenshotTranslator.hpp"

#include <gtest/gtest.h>

#include "Core/AI/ClaudeError.hpp"
#include "Core/AI/TranslationCost.hpp"
#include "tests/support/FakeClaudeClient.hpp"
#include "tests/support/TemporaryHome.hpp"

namespace vantrel::app {
namespace {

class ScreenshotTranslatorTest : public ::testing::Test {
protected:
    // Declared before the store, whose database file lies in this folder, so the folder is removed
    // after the fixture has let go of the store.
    vantrel::testing::TemporaryFolder temp;
    std::shared_ptr<CoreStore> store = std::make_shared<CoreStore>(temp.path() / "store.sqlite");
    std::shared_ptr<TranslationCache> cache = std::make_shared<TranslationCache>(store);
    std::shared_ptr<vantrel::testing::FakeClaudeClient> claude =
        std::make_shared<vantrel::testing::FakeClaudeClient>();
    const std::string model = "openai/gpt-4.1-mini";
    ScreenshotTranslator translator{claude, cache, model, 512};
    // One glossary per target locale. It is not const, because a test changes the French part to
    // show that German translations don't depend on it.
    ScreenshotTranslator::Glossary glossary{{"de-DE", {{"Notes", "Notizen"}}},
                                            {"fr-FR", {{"Notes", "Notes"}}}};

    ScreenshotTranslator::Outcome translate(const std::string& text, const std::string& source = "en-US",
                                            const std::string& target = "de-DE") {
        return translator.translate(text, source, target, "Calm", {"Acme"}, glossary);
    }
};

// Blank text gives an empty translation, whereas text already in the target locale comes back as
// it is, outer spaces included, and is flagged as cached although no row exists. Neither touches
// the client or the usage totals.
TEST_F(ScreenshotTranslatorTest, BlankTextAndTheSameLocaleNeedNoRequest) {
    EXPECT_EQ(translate(" \n\t"), (ScreenshotTranslator::Outcome{"", 0, 0, 0, false}));
    EXPECT_EQ(translate(" Hi ", "de-DE", "de-DE"), (ScreenshotTranslator::Outcome{" Hi ", 0, 0, 0, true}));
    EXPECT_TRUE(claude->requests().empty());
    EXPECT_EQ(cache->totalUsage().calls, 0);
}

// The reply is trimmed before it is stored. A hit returns the tokens of the original request, 300
// and 40, with the cost worked out from them and the model, so it equals the first cost although
// nothing was sent.
TEST_F(ScreenshotTranslatorTest, AStoredTranslationIsReturnedWithItsTokensAndTheCostRecomputed) {
    claude->reply("  Notizen, schnell  \n", 300, 40);
    const auto first = translate("Notes, fast");
    EXPECT_EQ(first.translation, "Notizen, schnell");
    EXPECT_FALSE(first.fromCache);
    EXPECT_DOUBLE_EQ(first.costUSD, TranslationCost::usdCost(model, 300, 40).value());

    // Another source locale and another locale's glossary share the row.
    glossary["fr-FR"] = {{"Fast", "Vite"}};
    // No second reply is queued, so this succeeds only by way of the stored row.
    const auto hit = translate("Notes, fast", "en-GB");
    EXPECT_EQ(hit, (ScreenshotTranslator::Outcome{"Notizen, schnell", 300, 40, first.costUSD, true}));
    EXPECT_EQ(claude->requests().size(), 1u);

    // The key is made without the source locale and with the target's glossary alone, which is why
    // en-GB and the changed French glossary still hit. A new input to the prompt that alters the
    // translation belongs in this key, or old rows would answer for it.
    const auto key = TranslationCache::makeKey("Notes, fast", "de-DE", "screenshot_text", "Calm", {"Acme"},
                                               {{"Notes", "Notizen"}}, model);
    const auto row = cache->lookup(key);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->fieldType, "screenshot_text");
    EXPECT_EQ(row->sourceText, "Notes, fast");
    EXPECT_EQ(row->model, model);

    // The source text goes into the key untrimmed, so this needs a reply of its own.
    claude->reply("Notizen, schnell ");
    translate("Notes, fast ");  // a trailing space is another text
    EXPECT_EQ(claude->requests().size(), 2u);
    EXPECT_NE(TranslationCache::makeKey("Notes, fast ", "de-DE", "screenshot_text", "Calm", {"Acme"},
                                        {{"Notes", "Notizen"}}, model),
              key);
}

// A reply of nothing but white space ends like the client's own empty-response error. No row is
// written, so a later attempt asks again instead of finding a blank translation.
TEST_F(ScreenshotTranslatorTest, ABlankReplyThrowsAndStoresNothing) {
    claude->reply(" \n ");
    EXPECT_THROW(translate("Notes"), ClaudeError);
    claude->fail(ClaudeError::emptyResponse());
    EXPECT_THROW(translate("Notes"), ClaudeError);
    EXPECT_EQ(cache->totalUsage().calls, 0);
}

// The prompts are compared in full, so a change to their wording has to be made here too. The line
// break inside the source text must arrive unchanged, and temperature and response format stay
// unset.
TEST_F(ScreenshotTranslatorTest, TheRequestCarriesThePromptsByteForByte) {
    claude->reply("Notizen");
    translate("Notes\nFAST!");
    ASSERT_EQ(claude->requests().size(), 1u);
    const auto request = claude->requests()[0];
    EXPECT_EQ(request.model, model);
    EXPECT_EQ(request.maxTokens, 512);
    EXPECT_FALSE(request.temperature);
    EXPECT_FALSE(request.responseFormat);
    ASSERT_EQ(request.messages.size(), 1u);
    EXPECT_EQ(request.messages[0].role, "user");
    EXPECT_EQ(
        request.system,
        "You are a senior marketing copywriter localizing App Store screenshot copy for the de-DE market. "
        "Your translations are punchy, native-feeling, and match the source's energy.\n\nBrand context:\n"
        "Calm\n\nProtected terms (keep verbatim, never translate):\n- Acme\n\nGlossary (use when source "
        "matches):\n- \"Notes\" \u2192 \"Notizen\"\n\nRules:\n- Marketing tone \u2014 sharp, current, "
        "locale-native.\n- Match source's character count within \u00B120% to avoid breaking layout.\n- "
        "Mirror exclamation marks, ALL-CAPS, line breaks if present in the source.\n- No quotation marks "
        "around the output. No markdown. No commentary.");
    EXPECT_EQ(
        request.messages[0].content,
        "Translate this App Store screenshot text from en-US to de-DE:\n\n---\nNotes\nFAST!\n---\n\nOutput "
        "ONLY the translated text.");

    // Empty brand notes and protected terms become placeholders rather than bare headings. The
    // glossary is written in order of its terms, Album before Zoom although Zoom is passed first,
    // so equal glossaries give equal prompts.
    const auto [system, user] = ScreenshotTranslator::makePrompts(
        "Hi", "en-US", "zh-Hans", "", {}, {{"Zoom", "\u7F29\u653E"}, {"Album", "\u76F8\u518C"}});
    EXPECT_NE(system.find("Brand context:\n(no brand-voice notes)\n\nProtected terms (keep verbatim, never "
                          "translate):\n(none)\n\nGlossary (use when source matches):\n- \"Album\" \u2192 "
                          "\"\u76F8\u518C\"\n- \"Zoom\" \u2192 \"\u7F29\u653E\"\n\nRules:"),
              std::string::npos);
    // This locale has one more rule, and it must be the very end of the prompt. The full German
    // prompt above shows that other locales can go without it.
    EXPECT_TRUE(
        system.ends_with("No commentary.\nIMPORTANT: This locale targets the China App Store. Do not use the "
                         "words \"AI\" or \"\u4EBA\u5DE5\u667A\u80FD\". Rephrase such mentions as \"smart\", "
                         "\"intelligent assistance\", or equivalent."));
}

}  // namespace
}  // namespace vantrel::app
