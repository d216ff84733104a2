// Vantrel/Metadata/DiffViewModel.hpp
//
// The pending-changes review before a push: which pending changes are chosen, the texts of the counter,
// the status line and the footer, the confirmation, the push, and when the sheet closes itself. The
// controller owns everything but the selection.
//
// Selection: made once, when the sheet is first shown, of every change that is not over its limit;
// afterwards only the rows, "Select all/none" and a push change it. Ids that stop being pending stay
// in the set, but the counter, "Select all/none", the Push title and enabled state and the alert count
// only selected ids that are still pending, so the alert never promises more than the push sends.
// After a push, the next completed or failed status leaves in the selection only what is still pending
// (failed and held-back changes stay ticked).
//
// Status line: a failure shows as a danger notice only when it ended what this sheet started (a push,
// an overwrite, a field pulled); one left by another operation, a translation say, does not.
//
// Busy: the session's whole busy state, a screenshot transfer beside the status included, disables
// the push and the rows' actions, and the Push button's tooltip says why. A push, overwrite or field
// pull the session refuses anyway (it became busy while the confirmation was up) shows "Another
// operation is running." as a danger notice until the session is free again or a later one starts,
// and leaves the sheet waiting for nothing.
//
// Closing: while the controller's status is busy the sheet cannot close (footer, Escape and the
// window's close button alike); a screenshot transfer, which shows a status of its own, does not hold
// it open. A later status change to completed with nothing pending asks the view to close; the status
// the sheet opened with never does.
//
// Thread-safety: GUI thread only.
#pragma once

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <QObject>
#include <QString>

#include "Vantrel/Metadata/PushReviewController.hpp"

namespace vantrel::app {

class DiffViewModel : public QObject {
    Q_OBJECT
public:
    struct StatusLine {
        enum class Kind { dangerNotice, progress, sentence };
        Kind kind = Kind::sentence;
        QString text;
        double fraction = 0;  // progress: completed / total, 0 when the total is 0
        friend bool operator==(const StatusLine&, const StatusLine&) = default;
    };

    enum class BadgeTone { success, warning, info };
    struct KindBadge {
        QString systemImage;
        QString label;
        BadgeTone tone;
    };

    explicit DiffViewModel(PushReviewController& controller, QObject* parent = nullptr);

    PushReviewController& controller() const { return controller_; }

    // The initial selection, the first time only.
    void shown();

    const std::set<std::string>& selection() const { return selected_; }
    bool isSelected(const std::string& id) const { return selected_.count(id) > 0; }
    void setSelected(const std::string& id, bool selected);
    int selectedPendingCount() const;

    bool hasPending() const;
    // The session's whole busy state.
    bool isBusy() const;
    // "3 of 5 selected"; absent while nothing is pending.
    std::optional<QString> counterText() const;
    StatusLine statusLine() const;

    QString selectionButtonTitle() const;
    void toggleAll();
    QString cancelTitle() const;
    bool canClose() const;
    QString pushTitle() const;
    bool canPush() const;
    // The Push button's help: why it is disabled while the session is busy, else what it does.
    QString pushTooltip() const;
    QString confirmationTitle() const;
    // Sends the selected pending changes, in the order of pending().
    void push();

    // A change a push held back because App Store Connect's value changed since the last pull shows
    // that live value in its first column; any other shows the last-pulled value.
    bool changedOnASC(const PendingChange& change) const;
    QString remoteTitle(const PendingChange& change) const;
    std::string remoteValue(const PendingChange& change) const;
    QString overwriteConfirmationTitle(const PendingChange& change) const;
    // The user's word on a held-back change: take App Store Connect's value, or push over it.
    void pullLiveValue(const std::string& id);
    void overwrite(const std::string& id);

    static QString fieldLabel(FieldType field);
    static KindBadge kindBadge(ChangeKind kind);

signals:
    void changed();
    void closeRequested();

private:
    void statusChanged();
    // Runs one of this sheet's operations; a refusal is shown, not awaited.
    void start(const std::function<bool()>& operation);

    PushReviewController& controller_;
    std::set<std::string> selected_;
    bool didInit_ = false;
    bool awaitingPushEnd_ = false;
    bool showsFailure_ = false;  // the status failed in what this sheet started
    bool refused_ = false;       // the session refused what this sheet started
};

inline constexpr const char* diffPushTooltip =
    "Overwrite these fields on App Store Connect. Push history is recorded.";
inline constexpr const char* diffConfirmationMessage =
    "This will overwrite the current values on App Store Connect. Push history is recorded.";
inline constexpr const char* changedOnASCNotice =
    "Changed on App Store Connect since the last pull. Pull this field to keep that text, or overwrite it "
    "with yours.";
inline constexpr const char* overwriteConfirmationMessage =
    "The text on App Store Connect now is replaced with yours. Push history keeps it.";

}  // namespace vantrel::app
