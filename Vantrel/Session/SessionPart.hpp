// Vantrel/Session/SessionPart.hpp
//
// The lifecycle of a part of an app's session made over its metadata controller (the version bump, the
// submission for review, the release readiness, the screenshot transfers), which each holds as a member:
// the one runner of its work, whose results reach the part and are dropped once the part is gone; stop(),
// which a pruned session asks for: the running work is asked to end, later work is refused (stopped()
// reads true) and `ended` runs from the event loop once none runs; and the stop that destroying it does,
// which waits for the work. It keeps the metadata controller the part works over, whose one session
// status the part claims for its operations, and the part's log, under the part's own name.
//
// Thread-safety: GUI thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include <QObject>

#include "Core/Foundation/Log.hpp"
#include "Vantrel/Foundation/BackgroundOperation.hpp"
#include "Vantrel/Foundation/OperationStatus.hpp"
#include "Vantrel/Foundation/SessionStatus.hpp"
#include "Vantrel/Foundation/TaskPool.hpp"
#include "Vantrel/Metadata/MetadataControllerInterface.hpp"

namespace vantrel::app {

class SessionPart {
public:
    // `owner` is the part this is a member of; `category` names its log (the part's class name).
    SessionPart(QObject& owner, std::shared_ptr<MetadataControllerInterface> metadata, TaskPool& pool,
                std::string category);
    // Stops and waits, as stopAndWait() does.
    ~SessionPart();
    SessionPart(const SessionPart&) = delete;
    SessionPart& operator=(const SessionPart&) = delete;

    MetadataControllerInterface& metadata() const { return *metadata_; }
    // The session's one status, which the metadata controller makes.
    SessionStatus& sessionStatus() const { return *metadata_->sessionStatus(); }
    void setStatus(OperationStatus status) const { sessionStatus().set(std::move(status)); }
    const Logger& logger() const { return logger_; }
    // Until stopAndWait().
    BackgroundOperation& runner() const { return *runner_; }
    bool isRunning() const { return runner_ && runner_->isRunning(); }

    // After stop() or stopAndWait(): the part starts no more work.
    bool stopped() const { return stopped_; }
    void stop(std::function<void()> ended);
    // Asks the running work to end and waits until it has returned; for a destructor that has more to
    // do once no work runs.
    void stopAndWait();

private:
    QObject& owner_;
    std::shared_ptr<MetadataControllerInterface> metadata_;
    Logger logger_;
    std::unique_ptr<BackgroundOperation> runner_;
    bool stopped_ = false;
};

}  // namespace vantrel::app
