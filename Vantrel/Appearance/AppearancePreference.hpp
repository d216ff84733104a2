// Vantrel/Appearance/AppearancePreference.hpp
//
// The user's appearance choice: "system" (follow the desktop), "light" or "dark", and the scheme it
// comes to. For "system", and for any stored value that is none of the three, the desktop's colour
// scheme decides: the one its settings portal states, else the scheme of the palette the desktop gave
// the application before any override.
//
// Thread-safety: pure functions.
#pragma once

#include <optional>

#include <QString>

#include "Vantrel/Foundation/LightOrDark.hpp"

namespace vantrel::app {

enum class AppearancePreference { system, light, dark };

inline constexpr const char* appearancePreferenceKey = "appearancePreference";

inline constexpr AppearancePreference allAppearancePreferences[] = {
    AppearancePreference::system, AppearancePreference::light, AppearancePreference::dark};

QString rawValue(AppearancePreference preference);
QString displayName(AppearancePreference preference);  // "System", "Light", "Dark"
QString systemImage(AppearancePreference preference);
// Exact raw values only.
std::optional<AppearancePreference> appearancePreferenceFrom(const QString& rawValue);
// What the settings pane shows selected for a stored raw value: the preference it names, else system.
AppearancePreference selectedAppearance(const QString& rawValue);
// `desktopScheme` is what the desktop states (none: no preference, or no answer); `paletteScheme` the
// scheme of the palette it gave.
LightOrDark resolvedColorScheme(const QString& rawValue, std::optional<LightOrDark> desktopScheme,
                                LightOrDark paletteScheme);

}  // namespace vantrel::app
