/*
 * Drives ReviewReplyState directly, with no widget or network, through the steps of answering a
 * review: filling in an earlier response, drafting, restoring, sending and failing. The tests set
 * the public replyText field, call a begin step and then its finish or fail step, and read labels,
 * flags and the error in between. Prefilling, drafting and restoring all write that one field, so
 * the tests also watch what each of them leaves in it.
 */
#include <gtest/gtest.h>

#include "Vantrel/Reviews/ReviewReplyState.hpp"

namespace vantrel::app {
namespace {

TEST(ReviewReplyStateTest, AnAnsweredReviewOpensWithItsResponseAndReplaceTexts) {
    ReviewReplyState fresh;
    fresh.prefill(std::nullopt);
    EXPECT_EQ(fresh.title(), "Reply to review");
    EXPECT_EQ(fresh.sendLabel(), "Send reply");
    EXPECT_EQ(fresh.draftLabel(), "Draft with Kestrio");
    EXPECT_EQ(fresh.closeLabel(), "Cancel");
    EXPECT_FALSE(fresh.canSend());

    ReviewReplyState answered;
    answered.prefill(std::string("Thanks!"));
    EXPECT_EQ(answered.replyText, "Thanks!");
    EXPECT_EQ(answered.title(), "Edit your reply");
    EXPECT_EQ(answered.sendLabel(), "Replace reply");
    EXPECT_EQ(answered.draftLabel(), "Redraft with Kestrio");

    // White space typed before the log was read counts as text and is kept.
    ReviewReplyState typed;
    typed.replyText = " ";
    typed.prefill(std::string("Thanks!"));
    EXPECT_EQ(typed.replyText, " ");
    // The logged response was not taken over, so the state does not count as editing it either.
    EXPECT_FALSE(typed.isEditingExisting());
}

TEST(ReviewReplyStateTest, TheLimitCountsTheUntrimmedTextInCharacters) {
    struct Case {
        std::string text;
        std::size_t count;
        bool canSend;
    };
    const std::string e = "\xC3\xA9";  // one character, two bytes
    // 5,970 characters but 11,940 bytes, so a count in bytes would put this text over the limit.
    std::string many;
    for (int i = 0; i < 5970; ++i)
        many += e;
    // The limit is 5,970. In the third case 5,968 letters and three spaces make 5,971, which is
    // refused although the trimmed text would fit. The last case counts 4 characters but trims to
    // nothing, so there is nothing to send.
    const Case cases[] = {
        {std::string(5970, 'a'), 5970, true},
        {std::string(5971, 'a'), 5971, false},
        {std::string(5968, 'a') + "   ", 5971, false},
        {many, 5970, true},
        {" \n\t ", 4, false},
    };
    for (const auto& c : cases) {
        ReviewReplyState state;
        state.replyText = c.text;
        EXPECT_EQ(state.characterCount(), c.count);
        EXPECT_EQ(state.canSend(), c.canSend) << c.count;
        EXPECT_EQ(state.isOverLimit(), c.count > 5970);
    }
    // Text of white space only is treated as no text by drafting: the label offers a first draft,
    // and the draft that replaces it keeps no restore point.
    ReviewReplyState blank;
    blank.replyText = " \n ";
    EXPECT_EQ(blank.draftLabel(), "Draft with Kestrio");
    blank.beginDraft();
    blank.finishDraft("Hello");
    EXPECT_FALSE(blank.showsRestoreLink());
}

TEST(ReviewReplyStateTest, ADraftKeepsOneRestorePointOfOtherText) {
    ReviewReplyState state;
    state.replyText = "  my words \n";
    state.beginDraft();
    EXPECT_EQ(state.draftLabel(), "Drafting…");
    EXPECT_FALSE(state.canDraft());
    EXPECT_FALSE(state.canSend());
    state.finishDraft("Draft one");
    EXPECT_TRUE(state.showsRestoreLink());

    // A second draft restores to what the editor held just before it.
    state.beginDraft();
    EXPECT_FALSE(state.showsRestoreLink());
    // A failed draft leaves the editor's text alone and brings back the link that was hidden while
    // the draft ran.
    state.failDraft("AI down");
    EXPECT_TRUE(state.showsRestoreLink());
    EXPECT_EQ(state.error(), "AI down");
    state.beginDraft();
    EXPECT_EQ(state.error(), std::nullopt);
    state.finishDraft("Draft two");
    // Restoring uses up the restore point, so the link goes with it.
    state.restorePreviousText();
    EXPECT_EQ(state.replyText, "Draft one");
    EXPECT_FALSE(state.showsRestoreLink());

    // A draft equal to the trimmed text keeps no restore point.
    state.replyText = " Same \n";
    state.beginDraft();
    state.finishDraft("Same");
    EXPECT_FALSE(state.showsRestoreLink());
    EXPECT_EQ(state.replyText, "Same");
}

TEST(ReviewReplyStateTest, SendingTrimsAndEndsInTheSentState) {
    ReviewReplyState state;
    state.replyText = "  Thanks for the report.\n";
    EXPECT_EQ(state.textToSend(), "Thanks for the report.");
    state.beginSend();
    EXPECT_EQ(state.sendLabel(), "Sending…");
    EXPECT_FALSE(state.canEdit());
    EXPECT_FALSE(state.canDraft());
    // A 404 on the reply of a review still listed: the reply was not posted.
    state.failSend("App Store Connect didn't post the reply: [NOT_FOUND] Not found", false);
    EXPECT_EQ(state.error(), "App Store Connect didn't post the reply: [NOT_FOUND] Not found");
    state.beginSend();
    // With true, the passed text is dropped for a fixed sentence.
    state.failSend("[NOT_FOUND] The review is gone", true);
    EXPECT_EQ(
        state.error(),
        "App Store Connect doesn't have this review any more — the customer probably deleted or rewrote it. "
        "Your text is still here; refresh reviews and reply to the new one.");
    // A failed send keeps the text as typed, untrimmed, and leaves it sendable, so the user can
    // try again.
    EXPECT_EQ(state.replyText, "  Thanks for the report.\n");
    EXPECT_TRUE(state.canSend());

    state.beginSend();
    state.finishSend();
    // Sent is an end state: the text still fits the limit, yet editing, drafting and sending stay
    // off.
    EXPECT_TRUE(state.isSent());
    EXPECT_EQ(state.closeLabel(), "Done");
    EXPECT_FALSE(state.canEdit());
    EXPECT_FALSE(state.canDraft());
    EXPECT_FALSE(state.canSend());
}

// The codes of a refusal no longer decide: a review still listed keeps the refusal's own text.
TEST(ReviewReplyStateTest, OnlyAReviewGoneFromTheListingReadsAsGone) {
    EXPECT_EQ(ReviewReplyState::sendErrorMessage("[ENTITY_ERROR.RELATIONSHIP.INVALID] x", false),
              "[ENTITY_ERROR.RELATIONSHIP.INVALID] x");
    EXPECT_EQ(ReviewReplyState::sendErrorMessage("[NOT_FOUND] x", false), "[NOT_FOUND] x");
    EXPECT_NE(ReviewReplyState::sendErrorMessage("[NOT_FOUND] x", true), "[NOT_FOUND] x");
    EXPECT_EQ(ReviewReplyState::sendErrorMessage("Network down", false), "Network down");
}

}  // namespace
}  // namespace vantrel::app
