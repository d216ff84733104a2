// tests/support/StandInNotificationServer.hpp
//
// A freedesktop notification server on a test's bus: it owns org.freedesktop.Notifications, answers
// GetCapabilities with `capabilities` and Notify with the next id (from 41), keeping the arguments of
// every Notify; while `silent` holds it answers nothing, as a hung server would. click() sends
// ActionInvoked for an id as a server does when the user clicks the notification. Header-only.
//
// Thread-safety: GUI thread only.
#pragma once

#include <memory>
#include <vector>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QStringList>
#include <QVariantList>

namespace vantrel::testing {

class StandInNotificationServer final : public QDBusVirtualObject {
public:
    static inline const QString service = QStringLiteral("org.freedesktop.Notifications");
    static inline const QString path = QStringLiteral("/org/freedesktop/Notifications");

    QStringList capabilities{QStringLiteral("actions"), QStringLiteral("body"),
                             QStringLiteral("body-markup")};
    bool silent = false;
    std::vector<QVariantList> notifyCalls;  // the eight arguments of each Notify
    int capabilityCalls = 0;

    // False when the name or the object could not be taken.
    bool serveOn(QDBusConnection connection) {
        connection_ = std::make_unique<QDBusConnection>(connection);
        return connection.registerVirtualObject(path, this) && connection.registerService(service);
    }

    void click(uint id, const QString& action = QStringLiteral("default")) {
        auto signal = QDBusMessage::createSignal(path, service, QStringLiteral("ActionInvoked"));
        signal << id << action;
        connection_->send(signal);
    }

    QString introspect(const QString&) const override { return {}; }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (message.interface() != service)
            return false;
        if (message.member() == QLatin1String("GetCapabilities")) {
            ++capabilityCalls;
            if (!silent)
                connection.send(message.createReply(QVariant(capabilities)));
            return true;
        }
        if (message.member() == QLatin1String("Notify")) {
            notifyCalls.push_back(message.arguments());
            if (!silent)
                connection.send(message.createReply(QVariant::fromValue(uint(40 + notifyCalls.size()))));
            return true;
        }
        return false;
    }

private:
    std::unique_ptr<QDBusConnection> connection_;
};

}  // namespace vantrel::testing
