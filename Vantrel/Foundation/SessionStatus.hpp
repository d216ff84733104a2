// Vantrel/Foundation/SessionStatus.hpp
//
// The one busy status of an app's session, shared by the controllers whose operations exclude each
// other (the metadata operations, the version bump, the submission for review): each claims it on the
// GUI thread with its operation's first status while it is not busy, then reports progress and the
// outcome through it; a controller that finds it busy refuses its operation and changes nothing. The
// metadata controller makes it; the others take the metadata controller's.
//
// changed() is emitted after the value changed, and only then.
//
// Thread-safety: GUI thread only.
#pragma once

#include <QObject>

#include "Vantrel/Foundation/OperationStatus.hpp"

namespace vantrel::app {

class SessionStatus : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    const OperationStatus& value() const { return value_; }
    bool isBusy() const { return value_.isBusy(); }
    void set(OperationStatus status);

signals:
    void changed();

private:
    OperationStatus value_;
};

}  // namespace vantrel::app
