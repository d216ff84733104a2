// Vantrel/Design/AppearancePreference.hpp
//
// The user's appearance choice, kept in the application's settings under "appearancePreference":
// "system" (follow the desktop), "light" or "dark". A value that was never written reads as "system";
// a stored value that is none of the three is kept as it is and means following the desktop.
// AppearanceSettings announces every value stored through it, so the application shell can repaint
// its windows in the chosen scheme.
//
// Thread-safety: main thread only.
#pragma once

#include <optional>

#include <QObject>
#include <QPalette>
#include <QString>

#include "Design/DesignTokens.hpp"

namespace vantrel::app {

enum class AppearancePreference { system, light, dark };

inline constexpr const char* appearancePreferenceKey = "appearancePreference";

QString rawValue(AppearancePreference preference);
// Exact raw values only.
std::optional<AppearancePreference> appearancePreferenceFrom(const QString& rawValue);
// The scheme the windows show: the preference's own, or for "system" (and any other value) the
// scheme of the desktop's palette. Qt 6.4 has no colour-scheme query; the palette's lightness tells.
ColorScheme resolvedColorScheme(const QString& rawValue, const QPalette& desktopPalette);

class AppearanceSettings : public QObject {
    Q_OBJECT
public:
    static AppearanceSettings& instance();

    // The stored raw value; "system" when never written.
    QString rawValue() const;
    void store(const QString& rawValue);

signals:
    void changed(const QString& rawValue);

private:
    AppearanceSettings() = default;
};

}  // namespace vantrel::app
