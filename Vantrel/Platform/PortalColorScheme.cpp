#include "Vantrel/Platform/PortalColorScheme.hpp"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace vantrel::app {

namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString appearanceNamespace = QStringLiteral("org.freedesktop.appearance");
const QString colorSchemeKey = QStringLiteral("color-scheme");

// The portal wraps a value in one variant per layer of its interface; Read adds one more.
QVariant unwrapped(QVariant value) {
    for (int layer = 0; layer < 4; ++layer) {
        if (value.metaType() == QMetaType::fromType<QDBusVariant>()) {
            value = qvariant_cast<QDBusVariant>(value).variant();
        } else if (value.metaType() == QMetaType::fromType<QDBusArgument>()) {
            const auto argument = qvariant_cast<QDBusArgument>(value);
            if (argument.currentType() != QDBusArgument::VariantType) {
                return {};
            }
            QDBusVariant inner;
            argument >> inner;
            value = inner.variant();
        } else {
            break;
        }
    }
    return value;
}

}  // namespace

std::optional<LightOrDark> portalColorScheme(const QVariant& value) {
    const QVariant plain = unwrapped(value);
    const QMetaType type = plain.metaType();
    if (type != QMetaType::fromType<uint>() && type != QMetaType::fromType<int>()) {
        return std::nullopt;
    }
    switch (plain.toLongLong()) {
        case 1:
            return LightOrDark::dark;
        case 2:
            return LightOrDark::light;
        default:
            return std::nullopt;
    }
}

PortalColorScheme::PortalColorScheme(QDBusConnection connection, QObject* parent)
    : DesktopColorScheme(parent), connection_(std::move(connection)) {
    if (!connection_.isConnected()) {
        return;
    }
    // The slot's argument type must be known by name before QtDBus can match the signal to it.
    qRegisterMetaType<QDBusVariant>();
    connection_.connect(portalService, portalPath, settingsInterface, QStringLiteral("SettingChanged"), this,
                        SLOT(settingChanged(QString, QString, QDBusVariant)));
    // Read is in every version of the interface (ReadOne only in the newer ones). The answer comes
    // later; start-up does not wait for it.
    QDBusMessage read =
        QDBusMessage::createMethodCall(portalService, portalPath, settingsInterface, QStringLiteral("Read"));
    read << appearanceNamespace << colorSchemeKey;
    auto* watcher = new QDBusPendingCallWatcher(connection_.asyncCall(read), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* call) {
        call->deleteLater();
        const QDBusPendingReply<QDBusVariant> reply = *call;
        // A change heard meanwhile is newer than this answer.
        if (reply.isValid() && !heardChange_) {
            set(portalColorScheme(QVariant::fromValue(reply.value())));
        }
    });
}

void PortalColorScheme::settingChanged(const QString& nameSpace, const QString& key,
                                       const QDBusVariant& value) {
    if (nameSpace != appearanceNamespace || key != colorSchemeKey) {
        return;
    }
    heardChange_ = true;
    set(portalColorScheme(QVariant::fromValue(value)));
}

void PortalColorScheme::set(std::optional<LightOrDark> scheme) {
    if (scheme == current_) {
        return;
    }
    current_ = scheme;
    Q_EMIT changed();
}

}  // namespace vantrel::app
