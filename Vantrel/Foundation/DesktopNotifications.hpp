// Vantrel/Foundation/DesktopNotifications.hpp
//
// The program's one way to show desktop notifications, each offering to open Vantrel when clicked.
// FreedesktopNotifications (over D-Bus) is the real one; tests use
// tests/support/FakeDesktopNotifications.hpp.
//
// Every call answers asynchronously, on the GUI thread, exactly once: checkAvailable whether a
// notification server answered; show the server's id for the notification, or none when it failed,
// was refused or took too long. Texts are plain; the implementation escapes them where the server
// reads markup. A click on a notification this object showed signals activated with the appID given
// to show (empty when none); clicks on any other notification are ignored.
//
// Thread-safety: GUI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include <QObject>
#include <QString>

namespace vantrel::app {

class DesktopNotifications : public QObject {
    Q_OBJECT
public:
    enum class Urgency : std::uint8_t { low = 0, normal = 1, critical = 2 };

    struct Notification {
        QString title;
        QString body;
        Urgency urgency = Urgency::normal;
        QString soundName;  // a freedesktop sound name; empty: none
        QString appID;      // what a click hands back; empty: none
    };

    using Id = std::uint32_t;

    using QObject::QObject;

    virtual void checkAvailable(std::function<void(bool available)> done) = 0;
    virtual void show(const Notification& notification, std::function<void(std::optional<Id>)> done) = 0;

signals:
    void activated(const QString& appID);
};

}  // namespace vantrel::app
