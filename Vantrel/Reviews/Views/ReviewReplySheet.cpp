/*
 * Shows one review in a dialog where a reply can be written, drafted by the AI and sent. What is
 * allowed and what the labels say is decided by state_; refresh() copies that to the widgets, and
 * typing flows back from the editors into state_. draft() and send() follow one pattern: check,
 * mark the state as begun, refresh, hand the work to the controller, then record the outcome and
 * refresh again. A change to state_ that affects the widgets therefore needs a refresh() after it.
 */
#include "Vantrel/Reviews/Views/ReviewReplySheet.hpp"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QVBoxLayout>

#include "Vantrel/Design/SheetFooter.hpp"
#include "Vantrel/Design/SheetHeader.hpp"
#include "Vantrel/Design/SheetNotice.hpp"
#include "Vantrel/Design/TokenLabel.hpp"
#include "Vantrel/Reviews/ReviewsController.hpp"

namespace vantrel::app {

namespace {

QString qt(const std::string& text) {
    return QString::fromStdString(text);
}

// Gives five characters whatever the rating: 3 is ★★★☆☆, 0 or less is all hollow, and more than 5
// is all filled.
QString stars(std::int64_t rating) {
    QString text;
    for (int i = 1; i <= 5; ++i)
        text += i <= rating ? QStringLiteral("★") : QStringLiteral("☆");
    return text;
}

// Texts from outside (reviews, replies, errors): a word longer than the line wraps inside itself.
TokenLabel* plainLabel(const QString& text, QWidget* parent) {
    return TokenLabel::paragraph(text, parent->font(), &DesignTokens::Palette::text, parent);
}

}  // namespace

// The controller is held by reference and has to outlive the sheet, while the review is the
// sheet's own copy, unaffected by later changes to the list.
ReviewReplySheet::ReviewReplySheet(const ManagedApp& app, CachedReview review, ReviewsController& controller,
                                   QWidget* parent)
    : QDialog(parent), review_(std::move(review)), controller_(controller) {
    setObjectName(QStringLiteral("reviewReplySheet"));
    setMinimumSize(620, 560);
    // The prefill has to come before build(), which reads the title and the reply text from the
    // state. refresh() has to come last, since it touches widgets that build() creates.
    const auto logged = controller_.replyLog().entry(review_.id);
    state_.prefill(logged ? std::optional(logged->text) : std::nullopt);
    build(app);
    refresh();
}

void ReviewReplySheet::build(const ManagedApp& app) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    header_ = new SheetHeader(QStringLiteral("arrowshape.turn.up.left.fill"), qt(state_.title()),
                              qt(app.displayName + " · " + review_.territory +
                                 " · public, shown under the review on the App Store"),
                              nullptr, this);
    layout->addWidget(header_);

    auto* scroll = new QScrollArea(this);
    // Lets the content take the width of the view, so long paragraphs wrap instead of scrolling
    // sideways.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget(scroll);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(18, 18, 18, 18);
    column->setSpacing(14);

    auto* card = new QFrame(content);
    card->setObjectName(QStringLiteral("reviewCard"));
    auto* cardLayout = new QVBoxLayout(card);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(stars(review_.rating), card));
    if (!review_.reviewerNickname.empty())
        top->addWidget(plainLabel(qt(review_.reviewerNickname), card));
    top->addStretch(1);
    // distantPast stands for a missing date here, and the row then leaves the date out.
    if (review_.createdAt != distantPast) {
        // The time becomes whole seconds since the epoch and then a day in the user's own time
        // zone: a review from 23:30 UTC shows the next day's date at UTC+2.
        const auto seconds =
            std::chrono::duration_cast<std::chrono::seconds>(review_.createdAt.time_since_epoch());
        top->addWidget(new QLabel(
            QLocale().toString(QDateTime::fromSecsSinceEpoch(seconds.count()).date(), QLocale::ShortFormat),
            card));
    }
    cardLayout->addLayout(top);
    if (!review_.title.empty())
        cardLayout->addWidget(plainLabel(qt(review_.title), card));
    if (!review_.body.empty()) {
        auto* body = plainLabel(qt(review_.body), card);
        // Lets the user copy words from the review into the note or the reply.
        body->setTextInteractionFlags(Qt::TextSelectableByMouse);
        cardLayout->addWidget(body);
    }
    column->addWidget(card);

    column->addWidget(new QLabel(QStringLiteral("What the draft may say"), content));
    note_ = new QPlainTextEdit(content);
    note_->setObjectName(QStringLiteral("developerNote"));
    note_->setPlaceholderText(
        QStringLiteral("Optional — e.g. “fixed in 2.0.1, out next week” or “export is under File → Export”"));
    // Tab moves on to the next field; a plain text edit would otherwise insert a tab character and
    // hold the keyboard focus.
    note_->setTabChangesFocus(true);
    const int line = note_->fontMetrics().lineSpacing();
    // Room for about three lines plus a margin: with a line spacing of 16 the height is 16 * 3 +
    // 14 = 62.
    note_->setFixedHeight(line * 3 + 14);
    // The note is only stored, with no refresh(); draft() takes it from the state when the button
    // is pressed.
    connect(note_, &QPlainTextEdit::textChanged, this,
            [this] { state_.developerNote = note_->toPlainText().toStdString(); });
    column->addWidget(note_);
    column->addWidget(
        plainLabel(QStringLiteral("The AI draft states only facts from the review and from this "
                                  "note — it won't invent fixes or dates."),
                   content));

    auto* replyRow = new QHBoxLayout;
    replyRow->addWidget(new QLabel(QStringLiteral("Your reply"), content));
    replyRow->addStretch(1);
    restore_ = new QPushButton(QStringLiteral("Restore my previous text"), content);
    restore_->setFlat(true);
    connect(restore_, &QPushButton::clicked, this, &ReviewReplySheet::restorePreviousText);
    replyRow->addWidget(restore_);
    counter_ = new QLabel(content);
    counter_->setObjectName(QStringLiteral("replyCounter"));
    replyRow->addWidget(counter_);
    column->addLayout(replyRow);
    editor_ = new QPlainTextEdit(content);
    editor_->setObjectName(QStringLiteral("replyEditor"));
    editor_->setMinimumHeight(130);
    editor_->setTabChangesFocus(true);
    // Filled before textChanged is connected. The handler below calls refresh(), which would use
    // the notices and buttons that do not exist yet at this point.
    editor_->setPlainText(qt(state_.replyText));
    connect(editor_, &QPlainTextEdit::textChanged, this, [this] {
        // Text set by setEditorText() came from the state already, so it must not be taken for
        // typing.
        if (updatingEditor_)
            return;
        // The state takes the text before refresh(), so the counter and the send button match what
        // was just typed.
        state_.replyText = editor_->toPlainText().toStdString();
        refresh();
    });
    column->addWidget(editor_);

    column->addStretch(1);
    scroll->setWidget(content);
    // The stretch gives spare height to the scroll area, so the notices and the footer keep their
    // place however long the review is.
    layout->addWidget(scroll, 1);
    // What became of a draft or a send shows above the buttons, never below the fold of the scroll.
    auto* outcome = new QWidget(this);
    auto* outcomeLayout = new QVBoxLayout(outcome);
    outcomeLayout->setContentsMargins(18, 0, 18, 0);
    error_ = new SheetNotice(SheetNotice::Kind::danger, {}, std::nullopt, outcome);
    outcomeLayout->addWidget(error_);
    sentNotice_ =
        new SheetNotice(SheetNotice::Kind::success,
                        QStringLiteral("Reply sent. Apple reviews developer responses before they "
                                       "appear — usually within a day. The reviewer gets an email."),
                        std::nullopt, outcome);
    outcomeLayout->addWidget(sentNotice_);
    layout->addWidget(outcome);

    auto* leading = new QWidget(this);
    auto* leadingLayout = new QHBoxLayout(leading);
    leadingLayout->setContentsMargins(0, 0, 0, 0);
    draft_ = new QPushButton(leading);
    draft_->setObjectName(QStringLiteral("draftButton"));
    // Push buttons in a dialog are auto-default unless told otherwise, and a focused one takes
    // over Enter. Turning it off here and on close_ leaves Enter to send_, the default.
    draft_->setAutoDefault(false);
    connect(draft_, &QPushButton::clicked, this, &ReviewReplySheet::draft);
    leadingLayout->addWidget(draft_);
    auto* actions = new QWidget(this);
    auto* actionsLayout = new QHBoxLayout(actions);
    actionsLayout->setContentsMargins(0, 0, 0, 0);
    close_ = new QPushButton(actions);
    close_->setAutoDefault(false);
    // Closing does not cancel a send under way: the controller still logs its success and merely
    // skips the callback once the sheet is destroyed.
    connect(close_, &QPushButton::clicked, this, &QDialog::reject);
    send_ = new QPushButton(actions);
    send_->setObjectName(QStringLiteral("sendButton"));
    send_->setDefault(true);
    send_->setToolTip(QStringLiteral(
        "Publishes this text as the developer response on the App Store (after Apple's check)."));
    connect(send_, &QPushButton::clicked, this, &ReviewReplySheet::send);
    actionsLayout->addWidget(close_);
    actionsLayout->addWidget(send_);
    layout->addWidget(new SheetFooter(leading, actions, this));

    // Return inside the editor starts a new line, so the default button cannot be reached from
    // there; this shortcut sends while the user is still typing.
    auto* sendShortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return), this);
    connect(sendShortcut, &QShortcut::activated, this, [this] {
        if (state_.canSend())
            send();
    });
}

// setPlainText() emits textChanged before it returns, so raising the flag around this one call is
// enough to silence the editor's handler. The caller refreshes afterwards. The call also clears
// the editor's undo history, so going back to earlier text relies on restorePreviousText().
void ReviewReplySheet::setEditorText(const std::string& text) {
    updatingEditor_ = true;
    editor_->setPlainText(qt(text));
    updatingEditor_ = false;
}

// Runs from the state to the widgets only. It leaves the editor's text alone, because setting it
// on each keystroke would move the cursor; code that replaces the reply calls setEditorText() as
// well.
void ReviewReplySheet::refresh() {
    header_->setTitle(qt(state_.title()));
    counter_->setText(qt(state_.counterText()));
    counter_->setProperty("overLimit", state_.isOverLimit());
    // An empty style sheet takes the red away again once the text is back within the limit.
    counter_->setStyleSheet(state_.isOverLimit() ? QStringLiteral("color: #d9433a;") : QString());
    restore_->setVisible(state_.showsRestoreLink());
    editor_->setReadOnly(!state_.canEdit());
    editor_->setEnabled(state_.canEdit());
    error_->setVisible(state_.error().has_value());
    error_->setText(qt(state_.error().value_or("")));
    sentNotice_->setVisible(state_.isSent());
    draft_->setText(qt(state_.draftLabel()));
    draft_->setEnabled(state_.canDraft());
    close_->setText(qt(state_.closeLabel()));
    // After a successful send the button goes away and the close button remains, so the sheet
    // offers no second send.
    send_->setVisible(!state_.isSent());
    send_->setText(qt(state_.sendLabel()));
    send_->setEnabled(state_.canSend());
}

void ReviewReplySheet::draft() {
    if (!state_.canDraft())
        return;
    // Begun and shown before the work is handed over, so the widgets reflect the running draft
    // while the worker is busy.
    state_.beginDraft();
    refresh();
    // Passing the sheet as receiver is what makes capturing this valid: the callback does not run
    // once the sheet is gone.
    controller_.draft(review_.id, state_.developerNote, this,
                      [this](const ReviewsController::Outcome& outcome) {
                          if (outcome.text) {
                              state_.finishDraft(*outcome.text);
                              // The editor is filled from the state, not from the outcome, so both
                              // hold the same text after finishDraft(). A failed draft leaves the
                              // editor as it was.
                              setEditorText(state_.replyText);
                          } else {
                              state_.failDraft(outcome.error.value_or(""));
                          }
                          refresh();
                      });
}

void ReviewReplySheet::send() {
    // Both the button and the shortcut end up here, so this test covers each way in.
    if (!state_.canSend())
        return;
    state_.beginSend();
    refresh();
    // What goes out is the state's textToSend(), not the raw editor text; the controller expects
    // it to be trimmed already.
    controller_.send(review_.id, state_.textToSend(), this,
                     [this](const ReviewsController::Outcome& outcome) {
                         if (outcome.text) {
                             state_.finishSend();
                         } else {
                             // The flag travels with the message, so the state can treat a review
                             // that is no longer listed differently from a failure on a review
                             // that still is.
                             state_.failSend(outcome.error.value_or(""), outcome.reviewGone);
                         }
                         refresh();
                     });
}

void ReviewReplySheet::restorePreviousText() {
    // The state goes back first, then the editor copies it; the other way round would put the
    // current text into the editor again.
    state_.restorePreviousText();
    setEditorText(state_.replyText);
    refresh();
}

}  // namespace vantrel::app
