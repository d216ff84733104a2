/*
 * Keeps which pending changes are ticked and turns the controller's pending list and status into
 * the sheet's texts, titles and enabled states. The pending list is read from the controller anew
 * each time, so the ticks are held as change ids. shown() sets the first ticks. Pushing, pulling a
 * live value and overwriting run through start(), which marks that an operation of this sheet is
 * under way; statusChanged() uses that mark when an end is reported, to decide whether a failure
 * is shown and to trim the ticks.
 */
#include "Vantrel/Metadata/DiffViewModel.hpp"

#include <algorithm>
#include <utility>

#include "Vantrel/Foundation/OperationStatus.hpp"
#include "Vantrel/Metadata/FieldLabel.hpp"

namespace vantrel::app {

namespace {

QString changesPhrase(int count) {
    return count == 1 ? QStringLiteral("1 change") : QStringLiteral("%1 changes").arg(count);
}

}  // namespace

// The controller is held by reference and has to outlive this object.
DiffViewModel::DiffViewModel(PushReviewController& controller, QObject* parent)
    : QObject(parent), controller_(controller) {
    connect(&controller_, &PushReviewController::pendingChanged, this, &DiffViewModel::changed);
    connect(&controller_, &PushReviewController::selectedContextChanged, this, &DiffViewModel::changed);
    // Status changes take a detour through the slot of that name, because the flags must be
    // brought up to date before listeners of changed read them.
    connect(&controller_, &PushReviewController::statusChanged, this, &DiffViewModel::statusChanged);
    connect(&controller_, &PushReviewController::changedOnASCChanged, this, &DiffViewModel::changed);
}

void DiffViewModel::shown() {
    // The first ticks are set once, so showing the sheet again keeps what the user chose.
    if (didInit_)
        return;
    didInit_ = true;
    selected_.clear();
    for (const auto& change : controller_.pending())
        if (!change.isOverLimit())
            selected_.insert(change.id());
    Q_EMIT changed();
}

void DiffViewModel::setSelected(const std::string& id, bool selected) {
    const bool had = isSelected(id);
    // An unchanged tick emits nothing, so a view that writes its state back on changed does not
    // loop.
    if (had == selected)
        return;
    if (selected)
        selected_.insert(id);
    else
        selected_.erase(id);
    Q_EMIT changed();
}

// Counted against the pending list rather than taken from the size of selected_, which may still
// hold ids that have since left that list.
int DiffViewModel::selectedPendingCount() const {
    int count = 0;
    for (const auto& change : controller_.pending())
        count += isSelected(change.id()) ? 1 : 0;
    return count;
}

bool DiffViewModel::hasPending() const {
    return !controller_.pending().empty();
}

bool DiffViewModel::isBusy() const {
    return controller_.isBusy();
}

std::optional<QString> DiffViewModel::counterText() const {
    const auto pending = controller_.pending();
    if (pending.empty())
        return std::nullopt;
    return QStringLiteral("%1 of %2 selected").arg(selectedPendingCount()).arg(pending.size());
}

DiffViewModel::StatusLine DiffViewModel::statusLine() const {
    const OperationStatus& status = controller_.status();
    // The first match wins: a refusal is shown even while the status reports the progress of a
    // push.
    if (refused_)
        return {StatusLine::Kind::dangerNotice, QString::fromLatin1(anotherOperationIsRunning), 0};
    if (status.kind == OperationStatus::Kind::failed && showsFailure_)
        return {StatusLine::Kind::dangerNotice, QString::fromStdString(status.message), 0};
    if (status.kind == OperationStatus::Kind::pushing) {
        // A total of 0 gives an empty bar instead of a division by zero; 3 of 4 gives 0.75.
        const double fraction =
            status.total > 0 ? std::clamp(double(status.completed) / status.total, 0.0, 1.0) : 0.0;
        return {StatusLine::Kind::progress,
                QStringLiteral("%1/%2 · %3")
                    .arg(status.completed)
                    .arg(status.total)
                    .arg(QString::fromStdString(status.message)),
                fraction};
    }
    if (hasPending())
        return {StatusLine::Kind::sentence,
                QStringLiteral("Review what will change before you push. Fields over their limit are "
                               "unchecked — Apple would reject them."),
                0};
    return {StatusLine::Kind::sentence,
            QStringLiteral("Nothing to push — local matches the last-pulled App Store Connect snapshot."), 0};
}

QString DiffViewModel::selectionButtonTitle() const {
    // An empty pending list counts as fully selected, 0 of 0, and so reads "Select none".
    return std::size_t(selectedPendingCount()) == controller_.pending().size() ? QStringLiteral("Select none")
                                                                               : QStringLiteral("Select all");
}

void DiffViewModel::toggleAll() {
    const auto pending = controller_.pending();
    // Anything short of a full selection becomes a full one: with 3 of 5 ticked all 5 end up
    // ticked, including those over their limit that shown() left out. Only a second press clears
    // them.
    if (std::size_t(selectedPendingCount()) == pending.size()) {
        selected_.clear();
    } else {
        for (const auto& change : pending)
            selected_.insert(change.id());
    }
    Q_EMIT changed();
}

QString DiffViewModel::cancelTitle() const {
    return hasPending() ? QStringLiteral("Cancel") : QStringLiteral("Close");
}

QString DiffViewModel::pushTitle() const {
    return QStringLiteral("Push ") + changesPhrase(selectedPendingCount());
}

bool DiffViewModel::canClose() const {
    // Closing waits on the status alone, while canPush() asks the controller's own isBusy().
    return !controller_.status().isBusy();
}

bool DiffViewModel::canPush() const {
    return selectedPendingCount() > 0 && !isBusy();
}

QString DiffViewModel::pushTooltip() const {
    return isBusy() ? QString::fromLatin1(anotherOperationIsRunning) : QString::fromUtf8(diffPushTooltip);
}

QString DiffViewModel::confirmationTitle() const {
    return QStringLiteral("Push ") + changesPhrase(selectedPendingCount()) +
           QStringLiteral(" to App Store Connect?");
}

void DiffViewModel::push() {
    // Collected in the order of the pending list. The lambda may refer to this local because
    // start() calls it before returning.
    std::vector<PendingChange> chosen;
    for (const auto& change : controller_.pending())
        if (isSelected(change.id()))
            chosen.push_back(change);
    start([&] { return controller_.push(chosen); });
}

bool DiffViewModel::changedOnASC(const PendingChange& change) const {
    return controller_.changedOnASC().count(change.id()) > 0;
}

QString DiffViewModel::remoteTitle(const PendingChange& change) const {
    // A value found changed on App Store Connect outranks the new-locale wording, matching
    // remoteValue(), which then returns that live value.
    if (changedOnASC(change))
        return QStringLiteral("On App Store Connect now");
    if (change.isNewLocale())
        return QStringLiteral("Not on App Store Connect: the push creates this locale");
    return QStringLiteral("Last pulled from App Store Connect");
}

std::string DiffViewModel::remoteValue(const PendingChange& change) const {
    // Kept as a local copy, because the iterator below must stay valid until its string has been
    // returned.
    const auto held = controller_.changedOnASC();
    const auto live = held.find(change.id());
    return live != held.end() ? live->second : change.remote();
}

QString DiffViewModel::overwriteConfirmationTitle(const PendingChange& change) const {
    return QStringLiteral("Overwrite %1 · %2 on App Store Connect?")
        .arg(QString::fromStdString(change.locale()), fieldLabel(change.field()));
}

void DiffViewModel::pullLiveValue(const std::string& id) {
    // Goes through start() like a push, so a refusal or a failure appears in this sheet's status
    // line.
    start([&] { return controller_.pullLiveValue(id); });
}

void DiffViewModel::overwrite(const std::string& id) {
    start([&] { return controller_.overwrite(id); });
}

// Awaiting is set first: the operation may end before it returns.
void DiffViewModel::start(const std::function<bool()>& operation) {
    // Each attempt drops the previous refusal. The old value is kept to tell below whether
    // anything visible changed.
    const bool wasRefused = std::exchange(refused_, false);
    awaitingPushEnd_ = true;
    if (!operation()) {
        // Nothing was started, so no end is awaited; left set, the mark would make the end of the
        // other operation pass for this sheet's own.
        awaitingPushEnd_ = false;
        refused_ = true;
    }
    // A second refusal in a row leaves the flag as it was and emits nothing.
    if (refused_ != wasRefused)
        Q_EMIT changed();
}

void DiffViewModel::statusChanged() {
    const OperationStatus& status = controller_.status();
    const bool ended =
        status.kind == OperationStatus::Kind::completed || status.kind == OperationStatus::Kind::failed;
    // A refusal stands only as long as the controller is busy.
    if (!isBusy())
        refused_ = false;
    // Only a failure of what this sheet started is its to show; another operation's is not.
    if (ended)
        showsFailure_ = awaitingPushEnd_ && status.kind == OperationStatus::Kind::failed;
    // Ticks are cut down to what is still pending: if 3 of 5 ticked changes have left the list,
    // the other 2 stay ticked. After a failure this leaves the remainder ready for another push.
    if (ended && awaitingPushEnd_) {
        awaitingPushEnd_ = false;
        std::set<std::string> stillPending;
        for (const auto& change : controller_.pending())
            if (isSelected(change.id()))
                stillPending.insert(change.id());
        selected_ = std::move(stillPending);
    }
    Q_EMIT changed();
    // Comes last, once flags, ticks and changed are done, as a listener may close the sheet in
    // response. The mark set by start() is not consulted here, so any completed operation that
    // leaves nothing pending asks for it.
    if (status.kind == OperationStatus::Kind::completed && controller_.pending().empty())
        Q_EMIT closeRequested();
}

QString DiffViewModel::fieldLabel(FieldType field) {
    // The qualifier is needed: a bare fieldLabel would find this member and call itself without
    // end.
    return app::fieldLabel(field);
}

DiffViewModel::KindBadge DiffViewModel::kindBadge(ChangeKind kind) {
    switch (kind) {
        case ChangeKind::added:
            return {QStringLiteral("plus.circle.fill"), QStringLiteral("Add"), BadgeTone::success};
        case ChangeKind::cleared:
            return {QStringLiteral("minus.circle.fill"), QStringLiteral("Clear"), BadgeTone::warning};
        case ChangeKind::modified:
            return {QStringLiteral("pencil.circle.fill"), QStringLiteral("Change"), BadgeTone::info};
    }
    // Reached only by a value outside the enumerators.
    return {};
}

}  // namespace vantrel::app
