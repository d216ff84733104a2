/*
 * Plays the settings portal over D-Bus and runs the private bus it is reached on. A change is
 * stored and then signalled, while Read wraps the stored value for the caller. The bus is a
 * dbus-daemon child process whose printed address serves every later connection.
 */
#include "tests/Vantrel/Platform/FakePortal.hpp"

#include <QDBusMessage>

namespace vantrel::app::testing {

// The value is stored before the signal goes out, so a client that reacts by calling Read gets the
// new one.
void FakePortal::change(const QDBusConnection& connection, const QVariant& value, const QString& key) {
    scheme = value;
    QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/portal/desktop"),
                                                     QStringLiteral("org.freedesktop.portal.Settings"),
                                                     QStringLiteral("SettingChanged"));
    signal << QStringLiteral("org.freedesktop.appearance") << key << QVariant::fromValue(QDBusVariant(value));
    connection.send(signal);
}

QDBusVariant FakePortal::Read(const QString& nameSpace, const QString& key) {
    ++reads;
    if (nameSpace != QLatin1String("org.freedesktop.appearance") || key != QLatin1String("color-scheme")) {
        return QDBusVariant(QVariant::fromValue(QString()));
    }
    // Read answers with the value wrapped once more than the setting itself.
    return QDBusVariant(QVariant::fromValue(QDBusVariant(scheme)));
}

PrivateBus::PrivateBus() {
    daemon_.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                                  QStringLiteral("--print-address")});
    // Bounds generous enough for a loaded machine; a daemon that starts returns at once.
    if (!daemon_.waitForStarted(60000)) {
        return;
    }
    // Output may arrive in pieces, so this waits for a whole line. If none comes, the address can
    // stay empty, which isRunning reports.
    while (!daemon_.canReadLine() && daemon_.waitForReadyRead(60000)) {
    }
    address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
}

PrivateBus::~PrivateBus() {
    // Qt keeps named connections for the whole process, so each is dropped by name before its
    // daemon stops.
    for (const QString& name : names_) {
        QDBusConnection::disconnectFromBus(name);
    }
    daemon_.terminate();
    if (!daemon_.waitForFinished(5000)) {
        daemon_.kill();
        daemon_.waitForFinished(5000);
    }
}

QDBusConnection PrivateBus::connect(const QString& name) const {
    names_.append(name);
    return QDBusConnection::connectToBus(address_, name);
}

}  // namespace vantrel::app::testing
