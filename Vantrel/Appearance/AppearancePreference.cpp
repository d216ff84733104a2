#include "Appearance/AppearancePreference.hpp"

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
    for (const auto preference :
         {AppearancePreference::system, AppearancePreference::light, AppearancePreference::dark}) {
        if (raw == rawValue(preference)) {
            return preference;
        }
    }
    return std::nullopt;
}

ColorScheme resolvedColorScheme(const QString& raw, std::optional<ColorScheme> desktopScheme,
                                ColorScheme paletteScheme) {
    switch (appearancePreferenceFrom(raw).value_or(AppearancePreference::system)) {
        case AppearancePreference::light:
            return ColorScheme::light;
        case AppearancePreference::dark:
            return ColorScheme::dark;
        case AppearancePreference::system:
            break;
    }
    return desktopScheme.value_or(paletteScheme);
}

}  // namespace vantrel::app
