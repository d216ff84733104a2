#include "Core/AI/TranslationPipeline.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "Core/AI/ClaudeClient.hpp"
#include "Core/AI/ClaudeError.hpp"
#include "Core/AI/TranslationCost.hpp"
#include "Core/Client/CurlHTTPClient.hpp"
#include "Core/Foundation/Text.hpp"
#include "tests/support/CapturedLog.hpp"
#include "tests/support/FakeClaudeClient.hpp"
#include "tests/support/RecordingSleeper.hpp"
#include "tests/support/ScopedEnvironment.hpp"
#include "tests/support/StandInAIService.hpp"
#include "tests/support/TemporaryHome.hpp"

namespace vantrel {
namespace {

using testing::FakeClaudeClient;
using testing::TemporaryFolder;
using Item = TranslationPipeline::Item;

struct TrimCase {
    std::string text;
    // Counted in grapheme clusters, as the check with graphemeCount shows, not in bytes.
    std::size_t max;
    std::string cut;
};

class TrimToBoundaryTest : public ::testing::TestWithParam<TrimCase> {};

// The kind of separator outranks its position. In "One. Two, three. Four five" with 22 characters,
// the full stop after "three" lies further right, but the comma is tried first and leaves "One.
// Two". White space comes after the punctuation, and a text with no separator at all is cut hard
// at the limit.
TEST_P(TrimToBoundaryTest, CutsAtTheFirstSeparatorKindThatFits) {
    const auto& c = GetParam();
    const auto cut = TranslationPipeline::trimToBoundary(c.text, c.max);
    EXPECT_EQ(cut, c.cut);
    EXPECT_LE(text::graphemeCount(cut), c.max);
}

// The separator itself goes, together with the space before it: the first 20 characters "Notes ·
// Tasks · List" become "Notes · Tasks". Only the text inside the limit is looked at, so "Schnelle
// Notizen und" loses its last word although that word ends exactly at character 20.
INSTANTIATE_TEST_SUITE_P(
    Cases, TrimToBoundaryTest,
    ::testing::Values(TrimCase{"Fast notes, tasks and more", 20, "Fast notes"},
                      TrimCase{"Schnelle Notizen und Aufgaben", 20, "Schnelle Notizen"},
                      TrimCase{"One. Two, three. Four five", 22, "One. Two"},  // comma before full stop
                      TrimCase{"abcdefghijklmnopqrstuvwxy", 20, "abcdefghijklmnopqrst"},
                      TrimCase{" short text \t", 20, " short text \t"},  // fits: unchanged
                      TrimCase{"Notes, tasks and reminders", 12, "Notes"},
                      TrimCase{", abcdefghijklmnopqrstuvwxyz", 10,
                               ","},  // an empty comma candidate: the white space decides
                      TrimCase{"Notes \u00B7 Tasks \u00B7 Lists \u00B7 More", 20, "Notes \u00B7 Tasks"},
                      TrimCase{"Caf\u00E9s et th\u00E9s \u2014 partout", 18, "Caf\u00E9s et th\u00E9s"},
                      TrimCase{"one\ntwo three", 9, "one\ntwo"}));

class TranslationPipelineTest : public ::testing::Test {
protected:
    TemporaryFolder temp;
    std::shared_ptr<CoreStore> store = std::make_shared<CoreStore>(temp.path() / "store.sqlite");
    std::shared_ptr<TranslationCache> cache = std::make_shared<TranslationCache>(store);
    MetadataFolder folder{temp.path() / "meta"};
    std::shared_ptr<FakeClaudeClient> claude = std::make_shared<FakeClaudeClient>();
    const std::string model = "openai/gpt-4.1-mini";
    // Declared after the members its constructor receives, because members are initialised in
    // declaration order. The last argument is the output cap in tokens that a first request
    // carries.
    TranslationPipeline pipeline{claude, cache, folder, model, PromptBuilder{}, 1024};
    // Brand voice, protected terms, and a glossary for each target locale. All three go into the
    // cache key, so changing one here changes what keyFor returns.
    TranslationPipeline::BrandContext brand{"Calm", {"Vantrel"}, {{"de-DE", {{"Inbox", "Eingang"}}}}};
    testing::CapturedLog captured{"TranslationPipeline"};

    void source(FieldType field, const std::string& text, const std::string& locale = "en-US") {
        folder.write(text, locale, field);
    }
    // Rebuilds the key the pipeline is expected to use, with the glossary of exactly this target
    // or an empty one. It has to follow the pipeline's own choice of inputs: one differing byte
    // gives another digest, and the lookup in a test then finds nothing.
    std::string keyFor(const std::string& sourceText, const std::string& target, FieldType field) {
        const auto entry = brand.glossary.find(target);
        return TranslationCache::makeKey(
            sourceText, target, field, brand.brandVoice, brand.protectedTerms,
            entry == brand.glossary.end() ? std::map<std::string, std::string>{} : entry->second, model);
    }
};

TEST_F(TranslationPipelineTest, EmptySourceIsSkippedWithoutARequest) {
    // White space alone counts as empty. The promotional text and release notes further down have
    // no source at all and are skipped in the same way.
    source(FieldType::name, "  \n");
    const auto outcome = pipeline.translate(Item{"en-US", "de-DE", FieldType::name}, brand);
    EXPECT_TRUE(outcome.skipped);
    EXPECT_EQ(outcome.translation, "");
    EXPECT_EQ(outcome.warning, "Source for en-US / name is empty \u2014 skipped.");
    // Even a skipped item leaves the target locale with a file for each field type, so the skip
    // happens after the locale has been set up.
    for (FieldType field : kAllFieldTypes)
        EXPECT_TRUE(std::filesystem::exists(folder.fileURL("de-DE", field)));
    EXPECT_EQ(pipeline.translate(Item{"en-US", "de-DE", FieldType::promotionalText}, brand).warning,
              "Source for en-US / promo text is empty \u2014 skipped.");
    EXPECT_EQ(pipeline.translate(Item{"en-US", "de-DE", FieldType::releaseNotes}, brand).warning,
              "Source for en-US / release notes is empty \u2014 skipped.");
    EXPECT_TRUE(claude->requests().empty());
    EXPECT_EQ(cache->totalUsage().calls, 0);
}

TEST_F(TranslationPipelineTest, TranslatesStoresAndThenAnswersFromTheCache) {
    // The line feed stays part of the source, since the expected prompt below is built with it,
    // while the white space around the reply is trimmed before the text is stored.
    source(FieldType::subtitle, "Fast notes\n");
    claude->reply("  Schnelle Notizen \n", 300, 20);
    const Item item{"en-US", "de-DE", FieldType::subtitle};
    const auto outcome = pipeline.translate(item, brand);
    EXPECT_EQ(outcome, (TranslationPipeline::Outcome{item, "Schnelle Notizen", 300, 20,
                                                     TranslationCost::usdCost(model, 300, 20), false, false,
                                                     false, std::nullopt, false}));
    EXPECT_EQ(folder.read("de-DE", FieldType::subtitle), "Schnelle Notizen");

    const auto requests = claude->requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].model, model);
    EXPECT_EQ(requests[0].maxTokens, 1024);
    // The pipeline leaves the temperature unset; the end-to-end test shows the value that is sent
    // in that case.
    EXPECT_EQ(requests[0].temperature, std::nullopt);
    const auto prompt =
        PromptBuilder().translatePrompt("Fast notes\n", "en-US", "de-DE", FieldType::subtitle, "Calm",
                                        {"Vantrel"}, {{"Inbox", "Eingang"}}, std::nullopt);
    EXPECT_EQ(requests[0].system, prompt.system);
    EXPECT_EQ(requests[0].messages, std::vector{ClaudeRequest::Message::user(prompt.user)});

    // A cache hit also writes the target file, so under the default overwrite mode this edit is
    // replaced. The token counts of the hit are those stored with the original answer, not zero.
    folder.write("edited", "de-DE", FieldType::subtitle);
    const auto again = pipeline.translate(item, brand);
    EXPECT_TRUE(again.fromCache);
    EXPECT_EQ(again.translation, "Schnelle Notizen");
    EXPECT_EQ(again.inputTokens, 300);
    EXPECT_EQ(folder.read("de-DE", FieldType::subtitle), "Schnelle Notizen");
    EXPECT_EQ(claude->requests().size(), 1u);
}

// An entry stored over the limit is repaired without a request: it is cut, saved again with the
// flag cleared, and written to the folder.
TEST_F(TranslationPipelineTest, OverLimitCacheEntryIsSalvagedAndPricedWithItsModel) {
    source(FieldType::subtitle, "Fast notes");
    const std::string key = keyFor("Fast notes", "de-DE", FieldType::subtitle);
    const std::string cached = "Notizen, Aufgaben und Listen da";  // 31 characters
    // The entry names another model than the pipeline's. Its 1000 and 100 tokens cost 0.0015 at
    // that model's prices of 1 and 5, against 0.0045 at the fallback prices the pipeline's model
    // would get.
    cache->upsert(key, "Fast notes", "de-DE", FieldType::subtitle, "claude-haiku-4-5-20251001", cached, 1000,
                  100, true);
    const auto outcome = pipeline.translate(Item{"en-US", "de-DE", FieldType::subtitle}, brand);
    EXPECT_TRUE(outcome.fromCache);
    EXPECT_EQ(outcome.translation, "Notizen");
    EXPECT_EQ(outcome.costUSD, TranslationCost::usdCost("claude-haiku-4-5-20251001", 1000, 100));
    EXPECT_EQ(outcome.warning, "Trimmed to fit 30 chars at a word boundary \u2014 review before pushing.");
    EXPECT_FALSE(outcome.isOverLimit);
    // Saving the cut text under the same key means the next hit already fits and needs no salvage.
    EXPECT_EQ(cache->lookup(key)->translation, "Notizen");
    EXPECT_FALSE(cache->lookup(key)->overLimit);
    EXPECT_EQ(folder.read("de-DE", FieldType::subtitle), "Notizen");
    EXPECT_EQ(captured.lines(),
              std::vector<std::string>{"Salvaged over-limit cached subtitle for de-DE: 31 \u2192 7 chars."});
    EXPECT_TRUE(claude->requests().empty());
}

// A field other than keywords gets up to two retries, three requests in all. The shortest answer
// is kept, here the second with 35 characters, and it is cut only when the retries are used up.
TEST_F(TranslationPipelineTest, RetriesKeepTheShortestAnswerAndCutIt) {
    source(FieldType::name, "Fast Notes");
    claude->reply(std::string(42, 'n'), 100, 10);
    claude->reply("Schnelle Notizen und Aufgaben heute", 110, 11);  // 35
    claude->reply(std::string(38, 'y'), 120, 12);
    const auto outcome = pipeline.translate(Item{"en-US", "de-DE", FieldType::name}, brand);

    // The first 30 characters are "Schnelle Notizen und Aufgaben " with a space at the end. The
    // cut does not stop at that final space but goes back to the one before "Aufgaben", which
    // leaves 20 characters.
    EXPECT_EQ(outcome.translation, "Schnelle Notizen und");
    // Tokens are summed over all three replies, 100 + 110 + 120, because the discarded ones were
    // paid for too.
    EXPECT_EQ(outcome.inputTokens, 330);
    EXPECT_EQ(outcome.outputTokens, 33);
    // Adding three separately priced replies may differ in the last bits from pricing the sum
    // once, so the comparison allows for rounding.
    EXPECT_DOUBLE_EQ(outcome.costUSD.value(),
                     TranslationCost::usdCost(model, 330, 33).value());  // each reply priced
    EXPECT_FALSE(outcome.isOverLimit);
    EXPECT_EQ(outcome.warning, "Trimmed to fit 30 chars at a word boundary \u2014 review before pushing.");
    EXPECT_EQ(captured.lines(), (std::vector<std::string>{
                                    "Field name for de-DE was 42/30 chars; retry 1 of 2.",
                                    "Field name for de-DE was 35/30 chars; retry 2 of 2.",
                                    "Hard-trimmed name for de-DE: 35 \u2192 20 chars at word boundary."}));
    const auto requests = claude->requests();
    ASSERT_EQ(requests.size(), 3u);
    // The first prompt mentions no earlier attempt; each retry states the length of the answer
    // before it and how far that was over 30.
    EXPECT_EQ(requests[0].system->find("The previous attempt"), std::string::npos);
    EXPECT_NE(requests[1].system->find("The previous attempt was 42 characters \u2014 12 over"),
              std::string::npos);
    EXPECT_NE(requests[2].system->find("The previous attempt was 35 characters \u2014 5 over"),
              std::string::npos);

    // The cache holds the cut text with the summed tokens, not the raw reply, so a later hit gives
    // the same text and the same cost.
    const auto entry = cache->lookup(keyFor("Fast Notes", "de-DE", FieldType::name));
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->translation, "Schnelle Notizen und");
    EXPECT_EQ(entry->tokensIn, 330);
    EXPECT_FALSE(entry->overLimit);
    EXPECT_EQ(folder.read("de-DE", FieldType::name), "Schnelle Notizen und");
}

// A retry has to be strictly shorter to replace the kept answer. "Epsilon" ends exactly at
// character 30, yet the cut goes back to the last space inside those 30 and drops it.
TEST_F(TranslationPipelineTest, AnEqualLengthRetryDoesNotReplaceTheKeptAnswer) {
    source(FieldType::name, "Fast Notes");
    claude->reply("Alpha Beta Gamma Delta Epsilon Zeta");  // 35
    claude->reply("Omega Sigma Theta Kappa Lambda Iota");  // 35
    claude->reply("Alpha Beta Gamma Delta Epsilon Zeta Eta");
    EXPECT_EQ(pipeline.translate(Item{"en-US", "de-DE", FieldType::name}, brand).translation,
              "Alpha Beta Gamma Delta");  // the first answer, cut
}

TEST_F(TranslationPipelineTest, ACharacterIsAGraphemeCluster) {
    source(FieldType::name, "Fast Notes");
    const std::string flag = "\U0001F1E9\U0001F1EA";  // one character, eight bytes
    // One flag and 29 letters make 30 characters and just fit. Counted as code points it would be
    // 31, as bytes 37, and either count would cause a needless retry.
    const std::string thirty = flag + std::string(29, 'a');
    claude->reply(thirty);
    const auto outcome = pipeline.translate(Item{"en-US", "de-DE", FieldType::name}, brand);
    EXPECT_EQ(outcome.translation, thirty);
    EXPECT_EQ(outcome.warning, std::nullopt);
    EXPECT_EQ(claude->requests().size(), 1u);
}

TEST_F(TranslationPipelineTest, AFailedRequestLeavesNothingBehind) {
    source(FieldType::name, "Fast Notes");
    claude->reply(std::string(42, 'n'));
    claude->reply(std::string(35, 'n'));
    // The failure comes on the third request, when two over-long answers are already in hand.
    // Neither is used as a substitute: the error passes through, and the cache and the target stay
    // empty.
    claude->fail(ClaudeError::serverError(503, std::nullopt));
    EXPECT_THROW(pipeline.translate(Item{"en-US", "de-DE", FieldType::name}, brand), ClaudeError);
    EXPECT_EQ(cache->totalUsage().calls, 0);
    EXPECT_EQ(folder.read("de-DE", FieldType::name), "");

    // The reply is trimmed before it is judged, so white space alone is an empty response and not
    // a translation.
    claude->reply(" \n\t ");
    try {
        pipeline.translate(Item{"en-US", "de-DE", FieldType::name}, brand);
        // Reached only if nothing was thrown. The try block is needed because EXPECT_THROW checks
        // the type of an error but not its value.
        FAIL() << "expected an empty response";
    } catch (const ClaudeError& error) {
        EXPECT_EQ(error, ClaudeError::emptyResponse());
    }
    EXPECT_EQ(cache->totalUsage().calls, 0);
}

// An answer cut off at the output cap is asked once more with room for the whole field where that is
// more than the cap, and its cost counts; cut off again, or withheld by a filter, it fails its item, and
// nothing of it is written or cached.
TEST_F(TranslationPipelineTest, ACutOffAnswerIsAskedAgainWithRoomOrFailsItsItem) {
    source(FieldType::description, "A notebook for every idea.");
    // The error carries the tokens used, input then output. They join the totals below: 900 + 900
    // in and 1024 + 30 out.
    claude->fail(ClaudeError::incompleteAnswer("length", {900, 1024}));
    claude->reply("\u3042\u3089\u3086\u308B\u30A2\u30A4\u30C7\u30A2\u306E\u30CE\u30FC\u30C8\u3002", 900, 30);
    const auto outcome = pipeline.translate(Item{"en-US", "ja", FieldType::description}, brand);
    EXPECT_EQ(outcome.translation, folder.read("ja", FieldType::description));
    EXPECT_EQ(outcome.inputTokens, 1800);
    EXPECT_EQ(outcome.outputTokens, 1054);
    auto requests = claude->requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].maxTokens, 1024);
    EXPECT_EQ(requests[1].maxTokens, 12000);  // three tokens for each of the 4,000 characters
    // The second request repeats the same messages; what it gains is room for the answer.
    EXPECT_EQ(requests[1].messages, requests[0].messages);
    EXPECT_EQ(captured.lines(),
              std::vector<std::string>{
                  "Answer for description was cut off at 1024 tokens; asking again with 12000."});
    // Usage counts stored entries, not requests: two requests produced this one row.
    EXPECT_EQ(cache->totalUsage().calls, 1);

    // Expects the given error, no target text, and still just the one cached entry from the
    // success above. Each call therefore needs a target whose field has not been filled yet.
    const auto failsWithNothingWritten = [&](Item item, const ClaudeError& expected) {
        try {
            pipeline.translate(item, brand);
            ADD_FAILURE() << "expected " << expected.description();
        } catch (const ClaudeError& error) {
            EXPECT_EQ(error, expected);
        }
        EXPECT_EQ(folder.read(item.targetLocale, item.field), "");
        EXPECT_EQ(cache->totalUsage().calls, 1);
    };
    const auto cutOff = ClaudeError::incompleteAnswer("length", {900, 12000});
    claude->fail(ClaudeError::incompleteAnswer("length", {900, 1024}));
    claude->fail(cutOff);
    failsWithNothingWritten(Item{"en-US", "th", FieldType::description}, cutOff);
    // Two requests from the first item and two from this one: a second cut-off ends the item
    // without a third try.
    EXPECT_EQ(claude->requests().size(), 4u);

    // A name has no more room than the cap, and a filtered answer is no shorter for more room.
    source(FieldType::name, "Fast Notes");
    // At three tokens a character a name of 30 needs 90, which is below the cap of 1024, so asking
    // again would offer no more room.
    claude->fail(ClaudeError::incompleteAnswer("length", {90, 1024}));
    failsWithNothingWritten(Item{"en-US", "ko", FieldType::name},
                            ClaudeError::incompleteAnswer("length", {90, 1024}));
    claude->fail(ClaudeError::incompleteAnswer("content_filter", {900, 1}));
    failsWithNothingWritten(Item{"en-US", "he", FieldType::description},
                            ClaudeError::incompleteAnswer("content_filter", {900, 1}));
    // The last two items add one request each, although a description would have had room for
    // 12,000 tokens: a filtered answer is not repeated.
    EXPECT_EQ(claude->requests().size(), 6u);
}

TEST_F(TranslationPipelineTest, GlossaryOfAnotherLocaleIsNotUsed) {
    source(FieldType::subtitle, "Inbox zero");
    claude->reply("Posteingang leer");
    // The brand has a glossary for de-DE alone. The target is matched as a whole locale, not by
    // language, so de-AT gets none even though the source contains "Inbox".
    pipeline.translate(Item{"en-US", "de-AT", FieldType::subtitle}, brand);
    EXPECT_NE(claude->requests()[0].system->find("source matches):\n(none)\n"), std::string::npos);
}

TEST_F(TranslationPipelineTest, KeywordsAreWrittenAfreshAndRetriedOnce) {
    // No source keywords at all: a request is still made.
    folder.write("Notizen", "de-DE", FieldType::name);
    // The target has its own name but no subtitle, so the prompt takes "Notizen" from the target
    // and falls back to the source for the subtitle.
    source(FieldType::subtitle, "Fast notes");
    claude->reply("notizen,aufgaben", 50, 5);
    const Item item{"en-US", "de-DE", FieldType::keywords};
    const auto outcome = pipeline.translate(item, brand);
    EXPECT_EQ(outcome.translation, "notizen,aufgaben");
    EXPECT_FALSE(outcome.isOverLimit);
    const auto requests = claude->requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].system, PromptBuilder()
                                      .keywordsPrompt("", "de-DE", std::string("Notizen"),
                                                      std::string("Fast notes"), "Calm", std::nullopt)
                                      .system);
    // For keywords the hashed text joins the source keywords, the name and the subtitle with bars.
    // The first part is empty here, hence the leading bar.
    const auto entry = cache->lookup(keyFor("|Notizen|Fast notes", "de-DE", FieldType::keywords));
    ASSERT_TRUE(entry);
    // Only the key uses the joined text; the row stores the plain source keywords.
    EXPECT_EQ(entry->sourceText, "");
    EXPECT_EQ(folder.read("de-DE", FieldType::keywords), "notizen,aufgaben");
}

// The limit is inclusive: 100 characters pass, and 101 in the next test do not.
TEST_F(TranslationPipelineTest, KeywordsOfExactlyTheLimitNeedNoRetry) {
    claude->reply(std::string(100, 'k'));
    EXPECT_FALSE(pipeline.translate(Item{"en-US", "de-DE", FieldType::keywords}, brand).isOverLimit);
    EXPECT_EQ(claude->requests().size(), 1u);
}

// Keywords get one retry instead of two and are not cut: an answer that is still too long is
// returned whole, with a flag and a warning.
TEST_F(TranslationPipelineTest, OverLongKeywordsStayFlaggedAndComeBackFromTheCache) {
    source(FieldType::keywords, "notes,tasks");
    claude->reply(std::string(101, 'a'), 40, 4);
    claude->reply(std::string(101, 'b'), 41, 5);  // a tie keeps the first
    const Item item{"en-US", "fr-FR", FieldType::keywords};
    const auto outcome = pipeline.translate(item, brand);
    EXPECT_EQ(outcome.translation, std::string(101, 'a'));
    EXPECT_TRUE(outcome.isOverLimit);
    EXPECT_EQ(outcome.inputTokens, 81);
    EXPECT_EQ(outcome.warning, "Keywords are over the 100-char limit even after retry.");
    EXPECT_NE(
        claude->requests()[1].system->find("The previous attempt was 101 characters; the hard limit is 100."),
        std::string::npos);

    // Unlike an over-long subtitle, a cached keyword list is not salvaged. It comes back flagged,
    // with the tokens of both replies, 40 + 41, and without a new request.
    const auto cached = pipeline.translate(item, brand);
    EXPECT_TRUE(cached.fromCache);
    EXPECT_TRUE(cached.isOverLimit);
    EXPECT_EQ(cached.warning, "Cached keywords are over the 100-char limit.");
    EXPECT_EQ(cached.inputTokens, 81);
    EXPECT_EQ(claude->requests().size(), 2u);

    // The new target locale gives a new key, so this item misses the cache. Its shorter second
    // answer replaces the first and clears the flag.
    claude->reply(std::string(120, 'c'));
    claude->reply(std::string(99, 'd'));
    const auto retried = pipeline.translate(Item{"en-US", "ja", FieldType::keywords}, brand);
    EXPECT_EQ(retried.translation, std::string(99, 'd'));
    EXPECT_FALSE(retried.isOverLimit);
}

TEST_F(TranslationPipelineTest, KeywordsKeyFollowsTheNameTheTargetShows) {
    source(FieldType::name, "Fast Notes");
    // Three replies for four calls: the last call has to be a cache hit.
    for (int i = 0; i < 3; ++i)
        claude->reply("k" + std::to_string(i));
    const Item item{"en-US", "it", FieldType::keywords};
    pipeline.translate(item, brand);
    source(FieldType::name, "Quick Notes");  // the target has no name: the source's counts
    pipeline.translate(item, brand);
    folder.write("Note Veloci", "it", FieldType::name);
    pipeline.translate(item, brand);
    // Changing the source name no longer changes the key, because "Note Veloci" in the target
    // takes its place.
    source(FieldType::name, "Other Notes");  // now the target's own name decides
    EXPECT_TRUE(pipeline.translate(item, brand).fromCache);
    EXPECT_EQ(claude->requests().size(), 3u);
}

// Filling only empty fields, a text that arrives before the request or while it is under way stays.
TEST_F(TranslationPipelineTest, OnlyEmptyLeavesAFieldWrittenBeforeOrDuringItsRequest) {
    using Overwrite = TranslationPipeline::Overwrite;
    source(FieldType::description, "A notebook for every idea.");
    folder.write("Un carnet.", "fr-FR", FieldType::description);
    const auto before =
        pipeline.translate(Item{"en-US", "fr-FR", FieldType::description}, brand, {}, Overwrite::onlyEmpty);
    // A target that already has text is found before anything is sent, so this case costs no
    // request.
    EXPECT_TRUE(before.writtenMeanwhile);
    EXPECT_TRUE(claude->requests().empty());

    for (const FieldType field : {FieldType::description, FieldType::keywords}) {
        // Plays an edit made by hand while the request is under way, which the pipeline can notice
        // only by looking at the target again after the answer. The callback refers to the loop's
        // field, so it has to be replaced before a request is sent outside this iteration.
        claude->whileSending([&](const ClaudeRequest&) { folder.write("Von Hand.", "de-DE", field); });
        claude->reply("Vom Modell.", 40, 8);
        const auto during =
            pipeline.translate(Item{"en-US", "de-DE", field}, brand, {}, Overwrite::onlyEmpty);
        EXPECT_TRUE(during.writtenMeanwhile) << rawValue(field);
        EXPECT_EQ(during.costUSD, TranslationCost::usdCost(model, 40, 8));  // the request was paid for
        EXPECT_EQ(folder.read("de-DE", field), "Von Hand.");
    }

    // The answer left unwritten was kept: asked to overwrite, the item writes it without a request.
    claude->whileSending({});
    pipeline.translate(Item{"en-US", "de-DE", FieldType::description}, brand);
    EXPECT_EQ(folder.read("de-DE", FieldType::description), "Vom Modell.");
    // One request for each field in the loop; the final write came from the cache.
    EXPECT_EQ(claude->requests().size(), 2u);
}

// Counts no reply can have read as unknown: they price nothing, and any sum they join is unknown.
TEST_F(TranslationPipelineTest, UnknownTokenCountsMakeTheCostUnknown) {
    const std::int64_t past = ClaudeResponse::Usage::maxCount + 1;
    // Both counts negative, one negative, one just past the largest accepted count, and one that
    // would overflow a signed 64-bit sum when added to the 100 tokens of the first reply.
    const std::vector<std::pair<std::int64_t, std::int64_t>> counts = {
        {-2'000'000, -1'000'000}, {10, -1}, {past, 5}, {std::numeric_limits<std::int64_t>::max(), 5}};
    source(FieldType::name, "Fast Notes");
    int round = 0;
    for (const auto& [input, output] : counts) {
        // A fresh locale each round gives a fresh key; otherwise the second round would be
        // answered from the cache of the first.
        const Item item{"en-US", "de-DE" + std::to_string(round++), FieldType::name};
        claude->reply(std::string(42, 'n'), 100, 10);  // over the limit: asked again
        claude->reply("Notizen", input, output);
        const auto outcome = pipeline.translate(item, brand);
        EXPECT_EQ(outcome.translation, "Notizen");
        EXPECT_EQ(outcome.costUSD, std::nullopt) << input << " " << output;
        // One bad count spoils the whole sum: in the second case the input of 10 is valid by
        // itself, yet the input total is unknown as well.
        EXPECT_EQ(outcome.inputTokens, std::nullopt);
        // The cached answer's cost is unknown too.
        EXPECT_EQ(pipeline.translate(item, brand).costUSD, std::nullopt);
    }
    // The largest count is still priced; one more is not.
    EXPECT_NE(TranslationCost::usdCost(model, ClaudeResponse::Usage::maxCount, 0), std::nullopt);
    EXPECT_EQ(TranslationCost::usdCost(model, 0, past), std::nullopt);
}

// An unreadable source is an error that names it, before any request, for keywords too.
TEST_F(TranslationPipelineTest, AnUnreadableSourceIsAnErrorNotAnEmptyText) {
    for (const FieldType field : {FieldType::description, FieldType::keywords}) {
        // The literal is split because a hex escape takes in every hex digit that follows, and the
        // next letter is an "e". The byte E9 opens a three-byte sequence in UTF-8, and a plain
        // letter after it makes the text invalid.
        source(field,
               "Un carnet pour chaque id\xE9"
               "e.");  // Latin-1
        try {
            pipeline.translate(Item{"en-US", "de-DE", field}, brand);
            ADD_FAILURE() << "translated from an unreadable source";
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(std::string(error.what()), "The source text en-US / " + std::string(rawValue(field)) +
                                                     " could not be read: it is not UTF-8 text.");
        }
    }
    EXPECT_TRUE(claude->requests().empty());
    EXPECT_EQ(folder.read("de-DE", FieldType::keywords), "");
}

}  // namespace
}  // namespace vantrel

namespace vantrel {
namespace {

TEST(TranslationEndToEndTest, TranslatesAFieldThroughTheStandInService) {
    testing::StandInAIService service("e2e-secret");
    // The client signs with the secret from the environment, so it has to equal the one given to
    // the service for signatureValid to hold below.
    testing::ScopedEnvironment secret("VANTREL_AI_PROXY_SECRET", "e2e-secret");
    testing::TemporaryFolder temp;
    // A delay of zero and a sleeper that records keep the client's retry from slowing the test.
    auto client = std::make_shared<ClaudeClient>(
        "", service.baseURL(), CurlHTTPClient::shared(), 3, [](std::int64_t) { return Seconds(0); },
        std::make_shared<testing::RecordingSleeper>());
    auto cache =
        std::make_shared<TranslationCache>(std::make_shared<CoreStore>(temp.path() / "store.sqlite"));
    MetadataFolder folder(temp.path() / "meta");
    folder.write("Capture ideas before they fade.", "en-US", FieldType::promotionalText);
    TranslationPipeline pipeline(client, cache, folder, "openai/gpt-4.1-mini", PromptBuilder{}, 1024);

    // The first request is turned away and the second answered. The client retries by itself, so
    // the pipeline sees one answer and counts its 420 and 16 tokens once.
    service.rateLimited("0");
    service.reply("Halte Ideen fest, bevor sie verblassen.", 420, 16);
    const TranslationPipeline::Item item{"en-US", "de-DE", FieldType::promotionalText};
    const auto outcome = pipeline.translate(item, {});
    EXPECT_EQ(outcome.translation, "Halte Ideen fest, bevor sie verblassen.");
    EXPECT_EQ(outcome.inputTokens, 420);
    EXPECT_EQ(outcome.outputTokens, 16);
    EXPECT_EQ(folder.read("de-DE", FieldType::promotionalText), outcome.translation);

    const auto arrivals = service.arrivals();
    ASSERT_EQ(arrivals.size(), 2u);
    EXPECT_TRUE(arrivals[1].signatureValid && arrivals[1].bodyValid) << arrivals[1].problem;
    EXPECT_EQ(arrivals[1].body["max_tokens"], 1024);
    // The pipeline set no temperature, so this value is filled in on the way to the service.
    EXPECT_EQ(arrivals[1].body["temperature"], 0.3);
    EXPECT_EQ(arrivals[1].body["messages"][0]["role"], "system");
    EXPECT_NE(
        arrivals[1].body["messages"][1]["content"].get<std::string>().find("Capture ideas before they fade."),
        std::string::npos);

    EXPECT_TRUE(pipeline.translate(item, {}).fromCache);
    // Still the two arrivals from before: the second translate did not reach the service.
    EXPECT_EQ(service.arrivals().size(), 2u);
}

// Through the real client: the stand-in cuts one answer off and withholds another beside a whole one.
TEST(TranslationEndToEndTest, AnAnswerTheServiceStoppedIsNeitherWrittenNorCached) {
    testing::StandInAIService service("e2e-secret");
    testing::ScopedEnvironment secret("VANTREL_AI_PROXY_SECRET", "e2e-secret");
    testing::TemporaryFolder temp;
    auto client = std::make_shared<ClaudeClient>(
        "", service.baseURL(), CurlHTTPClient::shared(), 3, [](std::int64_t) { return Seconds(0); },
        std::make_shared<testing::RecordingSleeper>());
    auto cache =
        std::make_shared<TranslationCache>(std::make_shared<CoreStore>(temp.path() / "store.sqlite"));
    MetadataFolder folder(temp.path() / "meta");
    folder.write("Capture ideas before they fade.", "en-US", FieldType::promotionalText);
    TranslationPipeline pipeline(client, cache, folder, "openai/gpt-4.1-mini", PromptBuilder{}, 1024);
    // Replies are chosen by the locale pair in the prompt, not by order. Both stopped answers
    // carry some text, so it is the finish reason, not an empty body, that makes them fail.
    service.replyWhenAsked("from en-US to ja", "\u6D88\u3048\u308B\u524D\u306B", "length");
    service.replyWhenAsked("from en-US to he", "I", "content_filter");
    service.replyWhenAsked("from en-US to de-DE", "Halte Ideen fest, bevor sie verblassen.");

    for (const char* locale : {"ja", "he"}) {
        EXPECT_THROW(pipeline.translate({"en-US", locale, FieldType::promotionalText}, {}), ClaudeError);
        EXPECT_EQ(folder.read(locale, FieldType::promotionalText), "");
    }
    EXPECT_EQ(pipeline.translate({"en-US", "de-DE", FieldType::promotionalText}, {}).translation,
              "Halte Ideen fest, bevor sie verblassen.");
    // Only the German answer was stored; the two stopped ones left no row.
    EXPECT_EQ(cache->totalUsage().calls, 1);
    // A promotional text has room for 510 tokens, under the cap: the cut-off one is not asked again.
    EXPECT_EQ(service.arrivals().size(), 3u);
}

}  // namespace
}  // namespace vantrel
