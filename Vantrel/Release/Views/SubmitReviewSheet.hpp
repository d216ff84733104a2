// Vantrel/Release/Views/SubmitReviewSheet.hpp
//
// The sheet that sends the selected App Store version of an app to App Review over its review-submission
// controller (the pre-flight, the calls and the progress texts), the app's metadata controller under it
// (the snapshot, the status) and its release readiness (the build, whether the submission may start and
// why not). Ready, it explains the three
// steps, shows the snapshot tiles (locales, unpushed edits, screenshots while a catalog is loaded, build) and
// the reason not to submit (among them what the build check waits for, or why it failed); submitting, it
// shows "n/4 · step" beside a spinner; then the outcome: on success the message and the submission's id, on
// failure the reason, the pre-flight's self-heal report, and, when the message points at a missing build and
// the presenter can open the build sheet, a button that closes this sheet and asks for it.
//
// Each showing refreshes the build status with the sheet as context, so a refresh ending after the
// sheet closed is dropped; closing never stops a running submission, whose outcome then shows only in
// the controller's status. Return submits (when allowed) or, after a success, pulls and closes; after a
// failure Return presses nothing. Escape, Cancel and Close close the sheet.
//
// Thread-safety: GUI thread only.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include <QDialog>

#include "Vantrel/Session/ReleaseReadinessInterface.hpp"
#include "Vantrel/Session/ReviewSubmissionControllerInterface.hpp"

class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace vantrel::app {

class SheetHeader;
class SheetNotice;
class SheetStat;
class Spinner;
class TokenLabel;

class SubmitReviewSheet : public QDialog {
    Q_OBJECT
public:
    using Outcome = ReviewSubmissionControllerInterface::SubmitForReviewOutcome;

    // `onRequestBuildSheet` may be empty: the missing-build guidance is then not offered.
    SubmitReviewSheet(ReviewSubmissionControllerInterface& review, ReleaseReadinessInterface& readiness,
                      std::function<void()> onRequestBuildSheet, QWidget* parent = nullptr);

    const std::optional<Outcome>& outcome() const { return outcome_; }
    bool inFlight() const { return inFlight_; }

    SheetHeader* header() const { return header_; }
    QPushButton* cancelButton() const { return cancel_; }
    QPushButton* submitButton() const { return submit_; }
    QPushButton* closeButton() const { return close_; }
    QPushButton* pullButton() const { return pull_; }
    QPushButton* tryAgainButton() const { return tryAgain_; }
    TokenLabel* progressLabel() const { return progress_; }
    // What the body shows now; the body is rebuilt when what it shows changes.
    std::vector<SheetStat*> tiles() const;
    std::vector<SheetNotice*> notices() const;
    QPushButton* buildSheetButton() const;
    QLabel* selfHealReport() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refresh();
    void rebuildBody();
    void fillPreSubmit(QVBoxLayout& column);
    void fillOutcome(QVBoxLayout& column);
    void refreshFooter();
    void startSubmission();
    void pullThenClose();
    void requestBuildSheet();

    ReviewSubmissionControllerInterface& review_;
    MetadataControllerInterface& controller_;
    ReleaseReadinessInterface& readiness_;
    std::function<void()> onRequestBuildSheet_;
    std::optional<Outcome> outcome_;
    bool inFlight_ = false;
    QString shownKey_;

    SheetHeader* header_;
    QScrollArea* scroll_;
    QWidget* body_ = nullptr;
    QWidget* leading_;
    Spinner* spinner_;
    TokenLabel* progress_;
    QPushButton* cancel_;
    QPushButton* submit_;
    QPushButton* close_;
    QPushButton* pull_;
    QPushButton* tryAgain_;
};

}  // namespace vantrel::app
