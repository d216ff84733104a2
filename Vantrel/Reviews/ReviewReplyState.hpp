// Vantrel/Reviews/ReviewReplyState.hpp
//
// What the reply sheet shows and allows, as a value: the reply and the note being written, whether a
// draft or a send runs, the last error, whether the reply was accepted, and the one earlier text a
// draft may be undone to. The sheet's widgets follow it; its runs call the begin/finish steps.
// The length limit is counted in user-perceived characters of the untrimmed text, as the counter
// shows it; what is sent is the trimmed text.
//
// Thread-safety: a value; one thread at a time.
#pragma once

#include <optional>
#include <string>

namespace vantrel::app {

class ReviewReplyState {
public:
    static constexpr std::size_t maxLength = 5970;

    std::string replyText;
    std::string developerNote;

    bool isDrafting() const { return drafting_; }
    bool isSending() const { return sending_; }
    bool isSent() const { return sent_; }
    bool isEditingExisting() const { return editingExisting_; }
    const std::optional<std::string>& error() const { return error_; }
    const std::optional<std::string>& textBeforeDraft() const { return textBeforeDraft_; }

    // Fills an empty editor (white space counts as text) with the logged response.
    void prefill(const std::optional<std::string>& loggedText);

    void beginDraft();
    void finishDraft(const std::string& draft);
    void failDraft(const std::string& message);
    void restorePreviousText();

    void beginSend();
    // The trimmed reply, as sent and logged.
    std::string textToSend() const;
    void finishSend();
    // `reviewGone`: App Store Connect no longer lists the review.
    void failSend(const std::string& message, bool reviewGone = false);

    std::size_t characterCount() const;
    bool isOverLimit() const { return characterCount() > maxLength; }
    bool canDraft() const { return !drafting_ && !sending_ && !sent_; }
    bool canSend() const;
    bool canEdit() const { return !sending_ && !sent_; }
    bool showsRestoreLink() const { return textBeforeDraft_.has_value() && !drafting_; }

    std::string title() const;
    std::string draftLabel() const;
    std::string sendLabel() const;
    std::string closeLabel() const { return sent_ ? "Done" : "Cancel"; }
    std::string counterText() const;

    // The text shown for a failed send: the review-gone text when App Store Connect no longer has the
    // review, else the message itself.
    static std::string sendErrorMessage(const std::string& message, bool reviewGone);

private:
    bool drafting_ = false;
    bool sending_ = false;
    bool sent_ = false;
    bool editingExisting_ = false;
    std::optional<std::string> error_;
    std::optional<std::string> textBeforeDraft_;
};

}  // namespace vantrel::app
