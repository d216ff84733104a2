// Vantrel/Platform/PortalColorScheme.hpp
//
// The desktop's colour scheme from the freedesktop settings portal: the setting "color-scheme" of the
// namespace "org.freedesktop.appearance" (1 prefers dark, 2 prefers light, 0 or anything else states
// no preference), read once at start without blocking and followed through the portal's
// SettingChanged signal. Without a portal, or with an answer that is not a number, current() stays
// none.
//
// Thread-safety: main thread only.
#pragma once

#include <QDBusConnection>
#include <QDBusVariant>

#include "Vantrel/Foundation/DesktopColorScheme.hpp"

namespace vantrel::app {

// The scheme a portal value states; none for "no preference" and anything unknown.
std::optional<LightOrDark> portalColorScheme(const QVariant& value);

class PortalColorScheme final : public DesktopColorScheme {
    Q_OBJECT
public:
    explicit PortalColorScheme(QDBusConnection connection = QDBusConnection::sessionBus(),
                               QObject* parent = nullptr);

    std::optional<LightOrDark> current() const override { return current_; }

private slots:
    void settingChanged(const QString& nameSpace, const QString& key, const QDBusVariant& value);

private:
    void set(std::optional<LightOrDark> scheme);

    QDBusConnection connection_;
    std::optional<LightOrDark> current_;
    bool heardChange_ = false;
};

}  // namespace vantrel::app
