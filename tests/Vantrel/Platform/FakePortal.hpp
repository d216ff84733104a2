// tests/Vantrel/Platform/FakePortal.hpp
//
// Stands in for the freedesktop settings portal on a test's private D-Bus: answers Read of
// "org.freedesktop.appearance" "color-scheme" with `scheme`, wrapped as the real portal wraps it, and
// announces a change with SettingChanged. PrivateBus starts a bus of the test's own.
#pragma once

#include <memory>

#include <QDBusConnection>
#include <QDBusVariant>
#include <QObject>
#include <QProcess>
#include <QStringList>

namespace vantrel::app::testing {

class FakePortal : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    QVariant scheme = QVariant::fromValue(1u);
    int reads = 0;

    // Announces a new value of the appearance key (or of another key) on `connection`.
    void change(const QDBusConnection& connection, const QVariant& value,
                const QString& key = QStringLiteral("color-scheme"));

public slots:
    QDBusVariant Read(const QString& nameSpace, const QString& key);
};

class PrivateBus {
public:
    PrivateBus();
    ~PrivateBus();

    bool isRunning() const { return !address_.isEmpty(); }
    // A new connection to the bus under `name`.
    QDBusConnection connect(const QString& name) const;

private:
    QProcess daemon_;
    QString address_;
    mutable QStringList names_;
};

}  // namespace vantrel::app::testing
