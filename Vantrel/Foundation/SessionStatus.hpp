// Vantrel/Foundation/SessionStatus.hpp
//
// The one busy status of an app's session, shared by the controllers whose operations exclude each
// other (the metadata operations, the version bump, the submission for review): each claims it on the
// GUI thread with its operation's first status while it is not busy, then reports progress and the
// outcome through it; a controller that finds it busy refuses its operation and changes nothing. The
// metadata controller makes it; the others take the metadata controller's.
//
// The screenshot transfers show a status of their own and mark here the one that runs: while it runs
// the session is busy too, so the others refuse as above, and a transfer is refused while the session
// is busy. A screenshot pull only reads App Store Connect and the catalog files, as a pull of the texts
// does beside it, so it holds back every operation but that pull (isBusyForPull).
//
// changed() is emitted after the value changed, transferChanged() after the transfer did, and each
// only then.
//
// Thread-safety: GUI thread only.
#pragma once

#include <QObject>

#include "Vantrel/Foundation/OperationStatus.hpp"

namespace vantrel::app {

class SessionStatus : public QObject {
    Q_OBJECT
public:
    enum class Transfer { none, screenshotPull, screenshotPush };

    using QObject::QObject;

    const OperationStatus& value() const { return value_; }
    Transfer transfer() const { return transfer_; }
    bool isBusy() const { return value_.isBusy() || transfer_ != Transfer::none; }
    bool isBusyForPull() const { return value_.isBusy() || transfer_ == Transfer::screenshotPush; }
    void set(OperationStatus status);
    void setTransfer(Transfer transfer);

signals:
    void changed();
    void transferChanged();

private:
    OperationStatus value_;
    Transfer transfer_ = Transfer::none;
};

}  // namespace vantrel::app
