/*
 * Checks ReviewReplyDrafter in three steps: the prompts it builds from a review, the cleaning of
 * the model's answer, and the draft call that joins them through a FakeClaudeClient. The prompt
 * texts are pinned exactly, placeholders and odd spacing included. Cleaning is tested by itself on
 * short answers and on ones at the length limit, so the draft test needs just one quoted answer
 * and one failure.
 */
#include "Core/AI/ReviewReplyDrafter.hpp"

#include <algorithm>
#include <memory>

#include <gtest/gtest.h>

#include "Core/AI/ClaudeError.hpp"
#include "Core/Foundation/Text.hpp"
#include "tests/support/FakeClaudeClient.hpp"

namespace vantrel {
namespace {

// A review with nothing but an app name and a rating of 2; the six empty strings let a test fill
// in just what it needs.
ReviewReplyDrafter::Input input() {
    return ReviewReplyDrafter::Input{"Fast Notes", 2, "", "", "", "", "", ""};
}

// Empty fields get a placeholder, except the brand voice, whose line is left out altogether. An
// empty developer note turns into an instruction not to claim a fix.
TEST(ReviewReplyDrafterTest, UserPromptFillsEmptyFieldsWithTheirWording) {
    EXPECT_EQ(
        ReviewReplyDrafter::userPrompt(input()),
        "App: Fast Notes\nRating: 2/5\nTerritory: unknown\nReviewer: anonymous\nReview title: (none)\n"
        "Review body: (none)\n"
        "Developer note (the only facts you may state beyond the review): (none — do not claim any fix or "
        "plan)\n\nWrite the reply.");
}

TEST(ReviewReplyDrafterTest, UserPromptTrimsOnlyVoiceAndNote) {
    auto full = input();
    full.territory = " ";  // not empty, inserted as it is
    full.reviewerNickname = "kim";
    full.title = "Crashes";
    full.body = "On launch.";
    full.brandVoice = "  Warm, brief \n";
    full.developerNote = "\tFixed in 2.1. ";
    EXPECT_EQ(
        ReviewReplyDrafter::userPrompt(full),
        "App: Fast Notes\nRating: 2/5\nTerritory:  \nReviewer: kim\nReview title: Crashes\nReview body: On "
        "launch.\nBrand voice to match: Warm, brief\n"
        "Developer note (the only facts you may state beyond the review): Fixed in 2.1.\n\nWrite the reply.");

    // Voice and note are trimmed before the check for empty, so blank ones behave as if missing.
    full.brandVoice = " \n ";
    full.developerNote = "   ";
    const auto prompt = ReviewReplyDrafter::userPrompt(full);
    EXPECT_EQ(prompt.find("Brand voice"), std::string::npos);
    EXPECT_NE(prompt.find("(none — do not claim any fix or plan)"), std::string::npos);
}

TEST(ReviewReplyDrafterTest, SystemPromptKeepsItsDashesAndSpacing) {
    const auto& system = ReviewReplyDrafter::systemPrompt();
    EXPECT_EQ(system.rfind("You write replies from an indie app developer to App Store customer reviews.", 0),
              0u);
    // The runs of three spaces are part of the prompt; tidying them there would break this match.
    EXPECT_NE(system.find(
                  "\n\nRules:\n- Reply in the SAME LANGUAGE the review is written in.\n- 2\u20135 sentences. "
                  "Plain, warm, human. First person singular or plural   to match a small developer \u2014 "
                  "never corporate (\"we value your feedback\").\n"),
              std::string::npos);
    EXPECT_NE(system.find("No sign-off   placeholder like \"[Your name]\".\n\nOutput ONLY the reply text."),
              std::string::npos);
    EXPECT_TRUE(system.ends_with("No quotes around it, no preamble, no explanation."));
    // Twelve line breaks fix the number of lines, so an added or lost line fails even where no
    // fragment above covers it.
    EXPECT_EQ(std::count(system.begin(), system.end(), '\n'), 12);
}

// A raw model answer and the reply expected once it is cleaned.
struct CleanCase {
    std::string answer;
    std::string cleaned;
};

class ReviewReplyCleanTest : public ::testing::TestWithParam<CleanCase> {};

TEST_P(ReviewReplyCleanTest, StripsFencesAndOneQuotePair) {
    EXPECT_EQ(ReviewReplyDrafter::clean(GetParam().answer), GetParam().cleaned);
}

// Quotes go only as a matching pair around the answer. An opening quote without its partner stays,
// and so does a lone quote mark, which can't be both ends of a pair. Spaces inside a removed pair
// are trimmed too, so the quoted " Hi " becomes Hi.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReviewReplyCleanTest,
    ::testing::Values(CleanCase{"```\nThanks!\n```", "Thanks!"},
                      CleanCase{"Thanks!\n```", "Thanks!\n```"},  // only a leading fence counts
                      CleanCase{"  \u201CThanks for the note.\u201D \n", "Thanks for the note."},
                      CleanCase{"\u00AB\u201EMerci\u201C\u00BB", "\u201EMerci\u201C"},  // one pair only
                      CleanCase{"\u201EDanke\u201C", "Danke"}, CleanCase{"\"Thanks.", "\"Thanks."},
                      CleanCase{"\"", "\""}, CleanCase{"\" Hi \"", "Hi"}, CleanCase{"", ""}));

// The limit is 5970 characters as a reader sees them. The first text has exactly that many in
// 11940 bytes and must come back whole, which a byte limit would not allow.
TEST(ReviewReplyDrafterTest, CleanCapsAtTheReplyLimitInCharacters) {
    std::string exact;
    for (int i = 0; i < 5970; ++i)
        exact += "\u00E9";  // two bytes, one character
    EXPECT_EQ(ReviewReplyDrafter::clean(exact), exact);
    std::string longer;
    for (int i = 0; i < 6000; ++i)
        longer += "e\u0301";  // a combining accent: still one character
    const auto cut = ReviewReplyDrafter::clean(longer);
    EXPECT_EQ(text::graphemeCount(cut), 5970u);
    // Each character is one byte for the letter and two for the accent, so the cut falls at byte
    // 17910 and doesn't separate an accent from its letter.
    EXPECT_EQ(cut, longer.substr(0, 5970 * 3));
}

TEST(ReviewReplyDrafterTest, DraftSendsOneRequestAndCleansTheAnswer) {
    auto claude = std::make_shared<testing::FakeClaudeClient>();
    claude->reply("\"Sorry about the crash on launch. 2.1 fixes it.\"");
    ReviewReplyDrafter drafter(claude, "some-model");
    EXPECT_EQ(drafter.draft(input()), "Sorry about the crash on launch. 2.1 fixes it.");
    const auto requests = claude->requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].model, "some-model");
    EXPECT_EQ(requests[0].maxTokens, 700);
    EXPECT_EQ(requests[0].temperature, 0.4);
    EXPECT_EQ(requests[0].responseFormat, std::nullopt);
    EXPECT_EQ(requests[0].system, ReviewReplyDrafter::systemPrompt());
    ASSERT_EQ(requests[0].messages.size(), 1u);
    // Both prompts must reach the client exactly as the static builders return them.
    EXPECT_EQ(requests[0].messages[0], ClaudeRequest::Message::user(ReviewReplyDrafter::userPrompt(input())));

    // The client's error has to reach the caller unchanged, wait included, because the drafter
    // neither retries nor wraps it.
    claude->fail(ClaudeError::rateLimited(3.0));
    try {
        drafter.draft(input());
        FAIL() << "expected the client's error";
    } catch (const ClaudeError& error) {
        EXPECT_EQ(error, ClaudeError::rateLimited(3.0));
    }
}

}  // namespace
}  // namespace vantrel
