/*
 * Checks how a ReleaseNotesGenerator turns classified commits into a prompt, sends it through a
 * client and judges what comes back. The fixture queues replies in a fake client, runs generate
 * and then looks at the draft, the recorded requests or the error thrown. Replies are handed out
 * in the order they were queued, so a test queues them in the order of the attempts it expects. A
 * reply that can't be read or runs over a limit leads to another request, three attempts at most,
 * while a reply without content or a failed send ends the call at once.
 */
#include "Core/Build/ReleaseNotesGenerator.hpp"

#include <gtest/gtest.h>

#include "Core/AI/ClaudeError.hpp"
#include "Core/Build/ReleaseNotesError.hpp"
#include "Core/Foundation/Text.hpp"
#include "tests/support/CapturedLog.hpp"
#include "tests/support/FakeClaudeClient.hpp"

namespace vantrel {
namespace {

// The commit's identifiers are fixed because no test here looks at them; the tests vary the
// subject, body, kind and include flag.
ClassifiedCommit classified(std::string subject, CommitKind kind, bool include, std::string body = {}) {
    return ClassifiedCommit{GitCommit{"sha", "s", {}, std::move(subject), std::move(body)}, kind, include};
}

// Serialised as JSON rather than pasted together, so newlines and non-ASCII text in the arguments
// arrive properly escaped.
std::string reply(const std::string& whatsNew, const std::string& promotional) {
    return compactJSON(JSON{{"whatsNew", whatsNew}, {"promotionalText", promotional}});
}

// The fill constructor of std::string repeats a single char, which isn't enough for a letter of
// two bytes.
std::string repeated(std::string_view piece, std::size_t times) {
    std::string out;
    for (std::size_t k = 0; k < times; ++k)
        out += piece;
    return out;
}

class ReleaseNotesGeneratorTest : public ::testing::Test {
protected:
    // The subject's trailing blank and the body's empty line are there for the prompt to tidy
    // away, and the excluded chore must not appear in it.
    ReleaseNotesContext context() const {
        ReleaseNotesContext out;
        out.appName = "Lumen";
        out.commits = {
            classified("feat: dark mode ", CommitKind::feature, true, "First line\n\nThird\nFourth\nFifth"),
            classified("chore: deps", CommitKind::chore, false)};
        return out;
    }

    testing::FakeClaudeClient client_;
    // Built from client_, so client_ has to stay declared above it: members are initialised in
    // order of declaration.
    ReleaseNotesGenerator generator_{client_, "model-x"};
};

// The expected prompt shows the tidying. The first three body lines that aren't empty are joined
// by spaces, giving "First line Third Fourth", and "Fifth" is dropped. The draft's texts are
// trimmed at both ends as well.
TEST_F(ReleaseNotesGeneratorTest, SendsTheSpecifiedRequestAndReadsTheReply) {
    client_.reply(reply("  Dark mode is here.\n", "Try dark mode. "));
    const auto draft = generator_.generate(context());
    EXPECT_EQ(draft, (ReleaseNotesDraft{"Dark mode is here.", "Try dark mode."}));
    ASSERT_EQ(client_.requests().size(), 1u);
    const auto request = client_.requests()[0];
    EXPECT_EQ(request.model, "model-x");
    EXPECT_EQ(request.maxTokens, 1500);
    EXPECT_EQ(request.temperature, 0.4);
    EXPECT_FALSE(request.responseFormat);
    EXPECT_EQ(request.system, ReleaseNotesGenerator::systemPrompt());
    // Pins the system prompt's length in graphemes, so an edit that changes its length has to be
    // matched here.
    EXPECT_EQ(text::graphemeCount(ReleaseNotesGenerator::systemPrompt()), 970u);
    ASSERT_EQ(request.messages.size(), 1u);
    EXPECT_EQ(request.messages[0].role, "user");
    // Empty brand voice, no terms, no previous texts: their pieces are left out entirely.
    EXPECT_EQ(request.messages[0].content,
              "App: Lumen\n"
              "\nCommits in this release (sorted by importance):\n"
              "- [Feature] feat: dark mode\n"
              "    First line Third Fourth\n"
              "\nLimits:\n- whatsNew: up to 1500 characters\n- promotionalText: up to 165 characters\n"
              "\nReturn the JSON object now.");
}

TEST_F(ReleaseNotesGeneratorTest, TheUserPromptCarriesEveryGivenPiece) {
    auto full = context();
    // The blanks around the voice are kept, hence the two spaces after the colon in the expected
    // line and the one at its end.
    full.brandVoice = " playful ";
    full.protectedTerms = {"Lumen Pro", "iCloud"};
    full.previousWhatsNew = "Old notes";
    full.previousPromotionalText = "Old promo";
    // The include flag decides what is sent, not the kind: this chore is listed, while the one in
    // context() is left out.
    full.commits = {classified("chore: tidy", CommitKind::chore, true)};
    EXPECT_EQ(ReleaseNotesGenerator::buildUserPrompt(full, "a note"),
              "App: Lumen\nBrand voice:  playful \n"
              "Protected terms (do not paraphrase or translate): Lumen Pro, iCloud\n"
              "Previous version's What's New (for tone reference, do not repeat content):\nOld notes\n"
              "Previous version's Promotional Text:\nOld promo\n"
              "\nCommits in this release (sorted by importance):\n- [Chore] chore: tidy\n"
              "\nLimits:\n- whatsNew: up to 1500 characters\n- promotionalText: up to 165 characters\n"
              "\nPrevious attempt was rejected: a note. Be shorter and more focused.\n"
              "\nReturn the JSON object now.");
}

// Both kinds would be of interest to users, but include is false for each, so the error has to
// come before any request is made.
TEST_F(ReleaseNotesGeneratorTest, WithoutIncludedCommitsNothingIsSent) {
    auto none = context();
    none.commits = {classified("feat: x", CommitKind::feature, false),
                    classified("fix: y", CommitKind::fix, false)};
    try {
        generator_.generate(none);
        FAIL();
    } catch (const ReleaseNotesError& error) {
        EXPECT_EQ(error.errorDescription(),
                  "No user-relevant commits in the selected range. Add or include commits manually.");
    }
    EXPECT_TRUE(client_.requests().empty());
}

TEST_F(ReleaseNotesGeneratorTest, OverBudgetRepliesAreRetriedWithTheViolationAndTheThirdIsReturned) {
    testing::CapturedLog log("ReleaseNotesGenerator");
    const auto long1501 = std::string(1500, 'a') + "\u00E9";  // 1501 characters, more bytes
    client_.reply(reply(long1501, std::string(200, 'p')));    // both over: only What's New is named
    client_.reply(reply("fine", std::string(166, 'p')));
    // Still 5 over the limit of 165, yet returned rather than thrown: after the third attempt the
    // caller gets the long draft.
    client_.reply(reply("fine", std::string(170, 'p')));
    const auto draft = generator_.generate(context());
    EXPECT_EQ(draft.promotionalTextCharCount(), 170u);
    const auto requests = client_.requests();
    ASSERT_EQ(requests.size(), 3u);
    // The first request goes out at 0.4; the retry is sent at a lower temperature.
    EXPECT_EQ(requests[1].temperature, 0.2);
    EXPECT_NE(
        requests[1].messages[0].content.find(
            "\nPrevious attempt was rejected: whatsNew was 1501 chars \u2014 keep it under 1500. Be shorter "
            "and more focused."),
        std::string::npos);
    // The note describes the attempt just before: 166 is the length from the second reply, not the
    // 200 of the first.
    EXPECT_NE(requests[2].messages[0].content.find("promotionalText was 166 chars \u2014 keep it under 165"),
              std::string::npos);
    EXPECT_EQ(
        log.lines(),
        (std::vector<std::string>{
            "Generation attempt 1 over limit: whatsNew was 1501 chars \u2014 keep it under 1500. Retrying.",
            "Generation attempt 2 over limit: promotionalText was 166 chars \u2014 keep it under 165. "
            "Retrying.",
            "Returning over-limit draft after 3 attempts; UI will prompt user to trim."}));
}

TEST_F(ReleaseNotesGeneratorTest, UnreadableRepliesAreRetriedThenReported) {
    // Prose in front of the object makes the reply unreadable, whereas the code fence around the
    // next one is removed before parsing.
    client_.reply("Here you go: " + reply("a", "b"));
    // 1500 two-byte letters take 3000 bytes, so this draft passes only if the limit counts
    // characters.
    client_.reply("```json\n" + reply(repeated("\u00E9", 1500), std::string(165, 'p')) + "\n```");
    const auto draft = generator_.generate(context());
    EXPECT_EQ(draft.whatsNewCharCount(), 1500u);  // exactly at the budget passes
    EXPECT_NE(client_.requests()[1].messages[0].content.find(
                  "rejected: JSON parse failed; please return only valid JSON next time. Be shorter"),
              std::string::npos);

    // Well-formed JSON on its own, but whatsNew is a list where a string is wanted.
    const std::string bad = R"({"whatsNew": ["a", "b"], "promotionalText": "x"})";
    // Three unreadable replies use up the attempts, so the error describes the last of them.
    client_.reply("```");
    client_.reply("not json");
    client_.reply(bad + std::string(600, ' ') + "tail");
    try {
        generator_.generate(context());
        FAIL();
    } catch (const ReleaseNotesError& error) {
        EXPECT_EQ(error.kind(), ReleaseNotesError::Kind::modelReturnedInvalidJSON);
        // The detail keeps the raw reply whole, while the description stops after 500 characters,
        // before the 600 blanks run out and "tail" begins.
        EXPECT_EQ(error.detail(), bad + std::string(600, ' ') + "tail");
        EXPECT_EQ(error.errorDescription(), "Claude returned malformed JSON. Raw output:\n" +
                                                (bad + std::string(600, ' ')).substr(0, 500));
    }
}

// A client whose replies carry no content block at all.
class BlocklessClient final : public ClaudeClientProtocol {
public:
    ClaudeResponse send(const ClaudeRequest&, std::stop_token) const override {
        // send is const in the interface, so the counter has to be mutable.
        ++sent;
        return ClaudeResponse{};
    }
    mutable int sent = 0;
};

TEST_F(ReleaseNotesGeneratorTest, AnEmptyReplyOrAFailedSendEndsAtOnce) {
    BlocklessClient blockless;
    try {
        ReleaseNotesGenerator(blockless, "m").generate(context());
        FAIL();
    } catch (const ClaudeError& error) {
        EXPECT_EQ(error.kind(), ClaudeError::Kind::emptyResponse);
    }
    // One send shows that an empty response isn't treated like unreadable JSON, which would have
    // been asked for again.
    EXPECT_EQ(blockless.sent, 1);

    client_.fail(std::runtime_error("network down"));
    EXPECT_THROW(generator_.generate(context()), std::runtime_error);
    // The failed send is recorded once: the client's own exception leaves generate without a
    // retry.
    EXPECT_EQ(client_.requests().size(), 1u);
}

}  // namespace
}  // namespace vantrel
