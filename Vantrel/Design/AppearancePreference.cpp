/*
 * Converts the appearance choice to and from its stored text and resolves that text to a colour
 * scheme. The settings object passes raw text through unchecked; an unknown value is taken as
 * following the desktop only when the scheme is resolved.
 */
#include "Design/AppearancePreference.hpp"

#include <QSettings>

namespace vantrel::app {

QString rawValue(AppearancePreference preference) {
    switch (preference) {
        case AppearancePreference::light:
            return QStringLiteral("light");
        case AppearancePreference::dark:
            return QStringLiteral("dark");
        case AppearancePreference::system:
            break;
    }
    return QStringLiteral("system");
}

std::optional<AppearancePreference> appearancePreferenceFrom(const QString& raw) {
    // Comparing with rawValue() keeps the spellings in one place; "Dark" matches nothing.
    for (const auto preference :
         {AppearancePreference::system, AppearancePreference::light, AppearancePreference::dark}) {
        if (raw == rawValue(preference)) {
            return preference;
        }
    }
    return std::nullopt;
}

ColorScheme resolvedColorScheme(const QString& raw, const QPalette& desktopPalette) {
    switch (appearancePreferenceFrom(raw).value_or(AppearancePreference::system)) {
        case AppearancePreference::light:
            return ColorScheme::light;
        case AppearancePreference::dark:
            return ColorScheme::dark;
        case AppearancePreference::system:
            break;
    }
    return colorScheme(desktopPalette);
}

AppearanceSettings& AppearanceSettings::instance() {
    static AppearanceSettings settings;
    return settings;
}

QString AppearanceSettings::rawValue() const {
    // A default QSettings uses the application's organisation and application names, so these must
    // be set before the first read or write.
    return QSettings().value(QLatin1String(appearancePreferenceKey), QStringLiteral("system")).toString();
}

void AppearanceSettings::store(const QString& raw) {
    QSettings settings;
    settings.setValue(QLatin1String(appearancePreferenceKey), raw);
    settings.sync();
    // Sent last, so a listener that calls rawValue() reads the new value; storing the same value
    // again is announced too.
    emit changed(raw);
}

}  // namespace vantrel::app
