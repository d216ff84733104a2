// tests/support/PrivateSessionBus.hpp
//
// A dbus-daemon of the test's own, started with the session configuration and stopped on
// destruction, so that tests running in parallel never meet on one session bus. connect() opens a
// named connection to it (each name once). Header-only, for the application's tests.
//
// Thread-safety: GUI thread only.
#pragma once

#include <QDBusConnection>
#include <QProcess>
#include <QString>

namespace vantrel::testing {

class PrivateSessionBus {
public:
    PrivateSessionBus() {
        daemon_.start(QStringLiteral("dbus-daemon"),
                      {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--nosyslog"),
                       QStringLiteral("--print-address=1")});
        // Bounds generous enough for a loaded machine; a daemon that starts returns at once.
        if (daemon_.waitForStarted(60000) && daemon_.waitForReadyRead(60000))
            address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
    }
    ~PrivateSessionBus() {
        for (const auto& name : names_)
            QDBusConnection::disconnectFromBus(name);
        daemon_.kill();
        daemon_.waitForFinished(5000);
    }
    PrivateSessionBus(const PrivateSessionBus&) = delete;
    PrivateSessionBus& operator=(const PrivateSessionBus&) = delete;

    const QString& address() const { return address_; }

    QDBusConnection connect(const QString& name) {
        names_.push_back(name);
        return QDBusConnection::connectToBus(address_, name);
    }

private:
    QProcess daemon_;
    QString address_;
    QStringList names_;
};

}  // namespace vantrel::testing
