/*
 * Reads the preference afresh from QSettings on each call and keeps no copy, so listeners told by
 * changed() can simply read it again.
 */
#include "Vantrel/Appearance/AppearanceSettings.hpp"

#include <QSettings>

#include "Vantrel/Appearance/AppearancePreference.hpp"

namespace vantrel::app {

AppearanceSettings& AppearanceSettings::instance() {
    static AppearanceSettings settings;
    return settings;
}

QString AppearanceSettings::rawValue() const {
    return QSettings().value(QLatin1String(appearancePreferenceKey), QStringLiteral("system")).toString();
}

void AppearanceSettings::store(const QString& raw) {
    QSettings settings;
    settings.setValue(QLatin1String(appearancePreferenceKey), raw);
    // The value is written before the signal goes out, because a listener may call rawValue()
    // instead of using the argument.
    settings.sync();
    Q_EMIT changed(raw);
}

}  // namespace vantrel::app
