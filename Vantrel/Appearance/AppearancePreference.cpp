/*
 * Maps the preference to its stored, displayed and symbol names, reads it back from a stored
 * string and reduces it to light or dark. An unknown string and "system" take the same path,
 * through selectedAppearance(), and end at the desktop's answer.
 */
#include "Vantrel/Appearance/AppearancePreference.hpp"

namespace vantrel::app {

// The system case breaks to the shared return, so a value outside the enumerators also yields
// "system". With no default label, compilers can warn when a new enumerator is not handled.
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

QString displayName(AppearancePreference preference) {
    switch (preference) {
        case AppearancePreference::light:
            return QStringLiteral("Light");
        case AppearancePreference::dark:
            return QStringLiteral("Dark");
        case AppearancePreference::system:
            break;
    }
    return QStringLiteral("System");
}

QString systemImage(AppearancePreference preference) {
    switch (preference) {
        case AppearancePreference::light:
            return QStringLiteral("sun.max.fill");
        case AppearancePreference::dark:
            return QStringLiteral("moon.fill");
        case AppearancePreference::system:
            break;
    }
    return QStringLiteral("circle.lefthalf.filled");
}

AppearancePreference selectedAppearance(const QString& raw) {
    return appearancePreferenceFrom(raw).value_or(AppearancePreference::system);
}

std::optional<AppearancePreference> appearancePreferenceFrom(const QString& raw) {
    for (const auto preference : allAppearancePreferences) {
        // Comparing with rawValue() keeps the spellings in one place. The match is case-sensitive,
        // so "Dark" gives none; a new preference is found only once it is listed in
        // allAppearancePreferences.
        if (raw == rawValue(preference)) {
            return preference;
        }
    }
    return std::nullopt;
}

LightOrDark resolvedColorScheme(const QString& raw, std::optional<LightOrDark> desktopScheme,
                                LightOrDark paletteScheme) {
    // A stored "dark" wins over a light desktop. For "system" with a desktop that states nothing
    // and a dark palette, the switch falls through and the result is dark.
    switch (selectedAppearance(raw)) {
        case AppearancePreference::light:
            return LightOrDark::light;
        case AppearancePreference::dark:
            return LightOrDark::dark;
        case AppearancePreference::system:
            break;
    }
    return desktopScheme.value_or(paletteScheme);
}

}  // namespace vantrel::app
