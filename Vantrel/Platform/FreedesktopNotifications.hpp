// Vantrel/Platform/FreedesktopNotifications.hpp
//
// Desktop notifications through the freedesktop notification server (org.freedesktop.Notifications
// on the session bus), one for the whole program. A server is there when GetCapabilities answers;
// without a session bus, without a server or when it does not answer within the time limit (5 s),
// checkAvailable answers false. Every notification is sent as "Vantrel" with the action "default"
// ("Open in Vantrel"), the server's default lifetime, its urgency byte and sound name; the body is
// escaped (&, <, >) when the server lists "body-markup". All calls are asynchronous, so a hung server
// never blocks the GUI thread.
//
// ActionInvoked "default" for an id this object got from Notify signals activated with that
// notification's appID; other ids (other programs' notifications) and other actions are ignored.
//
// Thread-safety: GUI thread only.
#pragma once

#include <map>
#include <optional>

#include <QDBusConnection>

#include "Vantrel/Foundation/DesktopNotifications.hpp"

namespace vantrel::app {

class FreedesktopNotifications final : public DesktopNotifications {
    Q_OBJECT
public:
    static constexpr int defaultTimeoutMilliseconds = 5000;

    explicit FreedesktopNotifications(QDBusConnection connection = QDBusConnection::sessionBus(),
                                      int timeoutMilliseconds = defaultTimeoutMilliseconds,
                                      QObject* parent = nullptr);

    void checkAvailable(std::function<void(bool available)> done) override;
    void show(const Notification& notification, std::function<void(std::optional<Id>)> done) override;

private slots:
    void actionInvoked(uint id, const QString& actionKey);

private:
    void sendNotify(const Notification& notification, std::function<void(std::optional<Id>)> done);

    QDBusConnection connection_;
    int timeout_;
    std::optional<bool> readsMarkup_;  // known once GetCapabilities answered
    // Every id this run got, with its appID: servers differ in whether the click or the close comes
    // first, and a run shows few notifications.
    std::map<Id, QString> shown_;
};

}  // namespace vantrel::app
