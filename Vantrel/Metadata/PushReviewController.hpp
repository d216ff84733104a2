// Vantrel/Metadata/PushReviewController.hpp
//
// What the pending-changes review needs of an app's metadata controller: the pending changes, the
// operation status, the selected platform context, the app's name and the push. The metadata controller
// implements it (or an adapter over it does); tests give a fake. Each getter signals its own change,
// emitted only when the value changed.
//
// push takes the changes to send in the caller's order, returns at once and reports only through
// status(): busy (pushing) while it runs, then completed or failed; pending() is reloaded before the
// final status when the push itself ran, and changedOnASC() right after it.
//
// Busy: isBusy() is the session's whole busy state, its status or a screenshot transfer beside it
// (which shows a status of its own, not status()); statusChanged() is emitted when either changes.
// While busy, push, pullLiveValue and overwrite are refused: they return false and change nothing,
// status() included.
//
// Thread-safety: GUI thread only.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include <QObject>
#include <QString>

#include "Core/Metadata/PendingChange.hpp"
#include "Core/Stores/PlatformContext.hpp"
#include "Vantrel/Foundation/OperationStatus.hpp"

namespace vantrel::app {

class PushReviewController : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual std::vector<PendingChange> pending() const = 0;
    virtual const OperationStatus& status() const = 0;
    virtual std::optional<PlatformContext> selectedContext() const = 0;
    virtual QString appDisplayName() const = 0;
    virtual bool isBusy() const = 0;
    virtual bool push(const std::vector<PendingChange>& changes) = 0;

    // What App Store Connect holds of each pending change a push held back because it changed there since
    // the last pull, by change id; emptied for a change once it is pulled, overwritten or no longer
    // pending.
    virtual std::map<std::string, std::string> changedOnASC() const = 0;
    // The user's word on a held-back change: take App Store Connect's value into the folder, or push the
    // local text over it. Both report through status() as push does; false when refused.
    virtual bool pullLiveValue(const std::string& id) = 0;
    virtual bool overwrite(const std::string& id) = 0;

signals:
    void pendingChanged();
    void statusChanged();
    void selectedContextChanged();
    void changedOnASCChanged();
};

}  // namespace vantrel::app
