// Vantrel/Reviews/Views/ReviewReplySheet.hpp
//
// The sheet that answers one customer review with a public developer response: the review, a note of
// facts the AI draft may state, the reply editor with its counter, and Draft / Cancel / Send. The
// state is a ReviewReplyState; drafts and sends go through the app's ReviewsController, so closing the
// sheet stops nothing and a send that ends later is still logged. The note and the editor are plain
// text editors, so Return is a line break in both; Send is the default button and answers Ctrl+Return.
//
// Thread-safety: GUI thread only.
#pragma once

#include <QDialog>

#include "Core/Stores/ManagedModels.hpp"
#include "Core/Tracking/CachedReview.hpp"
#include "Vantrel/Reviews/ReviewReplyState.hpp"

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace vantrel::app {

class ReviewsController;
class SheetHeader;
class SheetNotice;

class ReviewReplySheet : public QDialog {
    Q_OBJECT
public:
    ReviewReplySheet(const ManagedApp& app, CachedReview review, ReviewsController& controller,
                     QWidget* parent = nullptr);

    const ReviewReplyState& state() const { return state_; }

    void draft();
    void send();
    void restorePreviousText();

private:
    void build(const ManagedApp& app);
    void refresh();
    void setEditorText(const std::string& text);

    CachedReview review_;
    ReviewsController& controller_;
    ReviewReplyState state_;
    SheetHeader* header_ = nullptr;
    QPlainTextEdit* note_ = nullptr;
    QPlainTextEdit* editor_ = nullptr;
    QLabel* counter_ = nullptr;
    QPushButton* restore_ = nullptr;
    SheetNotice* error_ = nullptr;
    SheetNotice* sentNotice_ = nullptr;
    QPushButton* draft_ = nullptr;
    QPushButton* close_ = nullptr;
    QPushButton* send_ = nullptr;
    bool updatingEditor_ = false;
};

}  // namespace vantrel::app
