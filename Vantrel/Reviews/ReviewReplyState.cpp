/*
 * Holds the reply sheet's state and derives its labels and permissions from it. A draft or send
 * starts with its begin step and ends in exactly one finish or fail step, which clears the running
 * flag that blocks the other actions.
 */
#include "Vantrel/Reviews/ReviewReplyState.hpp"

#include "Core/Foundation/Text.hpp"

namespace vantrel::app {

// Marks the reply as an edit only when the text was really filled in, which switches the title and
// the send label.
void ReviewReplyState::prefill(const std::optional<std::string>& loggedText) {
    if (!replyText.empty() || !loggedText)
        return;
    replyText = *loggedText;
    editingExisting_ = true;
}

void ReviewReplyState::beginDraft() {
    error_.reset();
    drafting_ = true;
}

void ReviewReplyState::finishDraft(const std::string& draft) {
    const std::string current = text::trimmedWhiteSpace(replyText);
    // Blank text, or text equal to the draft, is not worth restoring, and any older saved text is
    // dropped too. Otherwise the untrimmed text is saved.
    if (!current.empty() && current != draft) {
        textBeforeDraft_ = replyText;
    } else {
        textBeforeDraft_.reset();
    }
    replyText = draft;
    drafting_ = false;
}

void ReviewReplyState::failDraft(const std::string& message) {
    error_ = message;
    drafting_ = false;
}

void ReviewReplyState::restorePreviousText() {
    if (!textBeforeDraft_)
        return;
    replyText = *textBeforeDraft_;
    // Cleared after use, so the restore works once per draft.
    textBeforeDraft_.reset();
}

void ReviewReplyState::beginSend() {
    error_.reset();
    sending_ = true;
}

std::string ReviewReplyState::textToSend() const {
    return text::trimmedWhiteSpace(replyText);
}

void ReviewReplyState::finishSend() {
    // No method resets this, so an accepted reply can be neither edited nor sent again.
    sent_ = true;
    sending_ = false;
}

// The reply text is left as it is, so the user can try again.
void ReviewReplyState::failSend(const std::string& message, bool reviewGone) {
    error_ = sendErrorMessage(message, reviewGone);
    sending_ = false;
}

std::size_t ReviewReplyState::characterCount() const {
    return text::graphemeCount(replyText);
}

bool ReviewReplyState::canSend() const {
    // Emptiness is judged on the trimmed text, the limit on the untrimmed one, so trailing spaces
    // can block a send.
    return !textToSend().empty() && !isOverLimit() && !sending_ && !drafting_ && !sent_;
}

std::string ReviewReplyState::title() const {
    return editingExisting_ ? "Edit your reply" : "Reply to review";
}

std::string ReviewReplyState::draftLabel() const {
    if (drafting_)
        return "Drafting…";
    return textToSend().empty() ? "Draft with Kestrio" : "Redraft with Kestrio";
}

std::string ReviewReplyState::sendLabel() const {
    if (sending_)
        return "Sending…";
    return editingExisting_ ? "Replace reply" : "Send reply";
}

std::string ReviewReplyState::counterText() const {
    return std::to_string(characterCount()) + " / " + std::to_string(maxLength);
}

std::string ReviewReplyState::sendErrorMessage(const std::string& message, bool reviewGone) {
    if (reviewGone) {
        return "App Store Connect doesn't have this review any more — the customer probably deleted or "
               "rewrote it. Your text is still here; refresh reviews and reply to the new one.";
    }
    return message;
}

}  // namespace vantrel::app
