// Vantrel/Appearance/Views/AppearanceController.hpp
//
// Applies the chosen appearance to the whole application: it installs the scheme's palette
// (schemePalette) on the QApplication, so every window and every view repaints in it. The scheme comes
// from the stored preference: "light" and "dark" stand; "system" (and any unknown value) follows the
// desktop's colour scheme, else the palette the desktop gave before any override, which the
// controller keeps from its construction. It applies again whenever the preference is stored or the
// desktop's scheme changes.
//
// Start-up creates one controller after the QApplication and installs DesignStyle; the controller
// does not own the desktop source or the settings.
//
// Thread-safety: main thread only.
#pragma once

#include <QObject>
#include <QPalette>

#include "Vantrel/Design/ColorScheme.hpp"

namespace vantrel::app {

class AppearanceSettings;
class DesktopColorScheme;

class AppearanceController : public QObject {
    Q_OBJECT
public:
    AppearanceController(DesktopColorScheme& desktop, AppearanceSettings& settings,
                         QObject* parent = nullptr);

    ColorScheme scheme() const { return scheme_; }
    // The palette the desktop gave, kept from before the first override.
    const QPalette& desktopPalette() const { return desktopPalette_; }

signals:
    void schemeChanged(ColorScheme scheme);

private:
    void apply(bool force);

    DesktopColorScheme& desktop_;
    AppearanceSettings& settings_;
    QPalette desktopPalette_;
    ColorScheme scheme_ = ColorScheme::light;
};

}  // namespace vantrel::app
