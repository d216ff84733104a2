// Vantrel/Release/ReviewStateMonitoring.hpp
//
// What the tray, the notifications settings pane and the home page see of the review-state monitor:
// whether a check runs, when the last check that covered an app ended, that check's first failure
// ("<app name>: <message>"), and a way to ask for a check at once. ReviewStateMonitor is the real
// one; tests use tests/support/FakeReviewStateMonitor.hpp.
//
// check(source) returns at once. While a check runs it does nothing (the request is dropped, not
// queued). Otherwise isChecking turns true, and checkFinished follows once the check, its
// notifications included, is over; when no app has an App Store ID the check ends before check()
// returns and changes nothing else. `source` ("menu", "settings", "apps-added", ...) is only logged.
// lastCheckAt and lastError change only at the end of a check that covered at least one app; each
// change signals once, an equal value signals nothing.
//
// The monitor's settings, written by the notifications pane: ReviewMonitorKeys. Its timer and its
// foreground check run only while "ReviewMonitor.enabled" is not false; check() does not consult it.
//
// Thread-safety: GUI thread only.
#pragma once

#include <optional>

#include <QDateTime>
#include <QObject>
#include <QString>

namespace vantrel::app {

namespace ReviewMonitorKeys {
inline constexpr const char* enabled = "ReviewMonitor.enabled";                  // Bool; absent: on
inline constexpr const char* intervalMinutes = "ReviewMonitor.intervalMinutes";  // integer; below 1: 30
inline constexpr const char* lastCheckAt = "ReviewMonitor.lastCheckAt";          // date
inline constexpr const char* notifiedTransitions = "ReviewMonitor.notifiedTransitions.v1";
}  // namespace ReviewMonitorKeys

class ReviewStateMonitoring : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual bool isChecking() const = 0;
    virtual std::optional<QDateTime> lastCheckAt() const = 0;
    virtual std::optional<QString> lastError() const = 0;
    virtual void check(const QString& source) = 0;

signals:
    void isCheckingChanged(bool checking);
    void lastCheckAtChanged();
    void lastErrorChanged();
    void checkFinished();
};

}  // namespace vantrel::app
