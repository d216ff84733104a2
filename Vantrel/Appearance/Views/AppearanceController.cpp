/*
 * Turns the stored preference and the desktop's scheme into one application palette. Both change
 * signals lead to apply(), which works out the scheme from the current sources rather than from
 * the signal's argument.
 */
#include "Vantrel/Appearance/Views/AppearanceController.hpp"

#include <QApplication>

#include "Vantrel/Appearance/AppearancePreference.hpp"
#include "Vantrel/Appearance/AppearanceSettings.hpp"
#include "Vantrel/Design/DesignTokens.hpp"
#include "Vantrel/Foundation/DesktopColorScheme.hpp"

namespace vantrel::app {

namespace {

// The logic's word for a scheme and the design's, one for one.
ColorScheme drawnScheme(LightOrDark scheme) {
    return scheme == LightOrDark::dark ? ColorScheme::dark : ColorScheme::light;
}

LightOrDark statedScheme(ColorScheme scheme) {
    return scheme == ColorScheme::dark ? LightOrDark::dark : LightOrDark::light;
}

}  // namespace

// The desktop palette is copied in the initialiser list, before apply() installs another one. Read
// later, QApplication::palette() would give the controller's own choice back as the desktop's.
AppearanceController::AppearanceController(DesktopColorScheme& desktop, AppearanceSettings& settings,
                                           QObject* parent)
    : QObject(parent), desktop_(desktop), settings_(settings), desktopPalette_(QApplication::palette()) {
    connect(&desktop_, &DesktopColorScheme::changed, this, [this] { apply(false); });
    connect(&settings_, &AppearanceSettings::changed, this, [this] { apply(false); });
    apply(true);
}

void AppearanceController::apply(bool force) {
    const ColorScheme scheme = drawnScheme(resolvedColorScheme(settings_.rawValue(), desktop_.current(),
                                                               statedScheme(colorScheme(desktopPalette_))));
    // A repeated answer, such as storing "dark" while already dark, causes no repaint and no
    // signal. The first call is forced because scheme_ starts as light and a light result would
    // otherwise install nothing.
    if (!force && scheme == scheme_) {
        return;
    }
    // Stored before the palette is set, so code reacting to the palette change already reads the
    // new value from scheme().
    scheme_ = scheme;
    QApplication::setPalette(schemePalette(scheme));
    Q_EMIT schemeChanged(scheme);
}

}  // namespace vantrel::app
