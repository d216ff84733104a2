// Vantrel/Release/ReviewNotifier.hpp
//
// The last step of a review-state check: shows each new transition once per review cycle as a desktop
// notification. Keys already under "ReviewMonitor.notifiedTransitions.v1" (kept across runs, oldest
// first) are skipped, except that a change that starts a new review cycle of its version (back in
// preparation, or submitted again) first drops that version's keys and writes the rest, so the new
// cycle's states are told again; when nothing new is left nothing is asked. Without a notification
// server the transitions are logged as not shown and their keys are not recorded (the contexts are
// already stored, so they are not offered again). Otherwise the notifications are shown one after the other,
// each key recorded whether or not the server took it, and the newest 500 keys are written.
//
// Apple's rejection is urgent with the warning sound; everything else is normal with the message sound.
// Each notification carries its app's id, which a click hands back.
//
// notify() answers `done` on the GUI thread once every call to the server has answered; `done` is
// dropped when the notifier is gone.
//
// Thread-safety: GUI thread only.
#pragma once

#include <functional>
#include <vector>

#include <QObject>

#include "Core/Foundation/Log.hpp"
#include "Vantrel/Foundation/AppSettings.hpp"
#include "Vantrel/Foundation/DesktopNotifications.hpp"
#include "Vantrel/Release/ReviewTransitions.hpp"

namespace vantrel::app {

class ReviewNotifier : public QObject {
public:
    static constexpr int keptKeys = 500;

    ReviewNotifier(AppSettings& settings, DesktopNotifications& notifications, QObject* parent = nullptr);

    void notify(const std::vector<ReviewTransitions::Change>& changes, std::function<void()> done);

    static DesktopNotifications::Notification notification(const ReviewTransitions::Change& change);

private:
    struct Run;
    void showNext(const std::shared_ptr<Run>& run);

    AppSettings& settings_;
    DesktopNotifications& notifications_;
    Logger logger_;
};

}  // namespace vantrel::app
