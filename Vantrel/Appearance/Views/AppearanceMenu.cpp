/*
 * A click stores the opposite appearance and changes nothing on the button itself. The symbol and
 * tooltip follow once the application's palette changes and Qt delivers a PaletteChange event,
 * which leads to followScheme(). If the symbol differs and the button is visible, a timed fade
 * then drives the repaints.
 */
#include "Vantrel/Appearance/Views/AppearanceMenu.hpp"

#include <QCoreApplication>
#include <QEvent>
#include <QPainter>

#include "Vantrel/Appearance/AppearancePreference.hpp"
#include "Vantrel/Appearance/AppearanceSettings.hpp"
#include "Vantrel/Design/Fonts.hpp"

namespace vantrel::app {

namespace {

constexpr int boxSide = 22;
constexpr int fadeMilliseconds = 180;

QColor symbolColor(const QWidget& widget) {
    return paletteFor(widget).textDim.qcolor();
}

}  // namespace

// The symbol shows where a click leads, not the present state: a sun while dark, a moon while
// light.
QString appearanceMenuSymbol(ColorScheme current) {
    return current == ColorScheme::dark ? QStringLiteral("sun.max.fill") : QStringLiteral("moon.fill");
}

QString appearanceMenuToolTip(ColorScheme current) {
    const QString word = current == ColorScheme::dark ? QCoreApplication::translate("AppearanceMenu", "Light")
                                                      : QCoreApplication::translate("AppearanceMenu", "Dark");
    return QCoreApplication::translate(
               "AppearanceMenu",
               "Switch to %1 mode (Settings \u2192 Appearance \u2192 System to follow the "
               "desktop)")
        .arg(word);
}

QString appearanceMenuTarget(ColorScheme current) {
    return rawValue(current == ColorScheme::dark ? AppearancePreference::light : AppearancePreference::dark);
}

// The base class needs a symbol at once, so it gets the light scheme's; followScheme() then
// corrects it from the real palette. A widget under construction is not visible, so that
// correction starts no fade.
AppearanceMenu::AppearanceMenu(QWidget* parent)
    : SymbolButton(appearanceMenuSymbol(ColorScheme::light), calloutPoints + 2, QSize(boxSide, boxSide),
                   symbolColor, parent) {
    fade_.setStartValue(0.0);
    fade_.setEndValue(1.0);
    fade_.setDuration(fadeMilliseconds);
    connect(&fade_, &QVariantAnimation::valueChanged, this, [this] { update(); });
    connect(this, &QAbstractButton::clicked, this, &AppearanceMenu::toggle);
    followScheme();
    fade_.stop();
}

void AppearanceMenu::toggle() {
    AppearanceSettings::instance().store(appearanceMenuTarget(colorScheme(*this)));
}

void AppearanceMenu::followScheme() {
    const ColorScheme current = colorScheme(*this);
    setToolTip(appearanceMenuToolTip(current));
    const QString wanted = appearanceMenuSymbol(current);
    // Palette changes that keep the scheme end here, after the tooltip is set, so they do not fade
    // a symbol into itself.
    if (wanted == symbol()) {
        return;
    }
    // The old symbol has to be saved before setSymbol() replaces it, since the fade draws both.
    previousSymbol_ = symbol();
    setSymbol(wanted);
    // A hidden button takes the new symbol without animation and shows it complete when it next
    // appears.
    if (isVisible()) {
        fade_.start();
    }
}

void AppearanceMenu::changeEvent(QEvent* event) {
    SymbolButton::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) {
        followScheme();
    }
}

void AppearanceMenu::paintEvent(QPaintEvent* event) {
    // Outside a fade the base class paints as usual. The last animation step merely schedules an
    // update, so the final paint comes here with the fade stopped and draws the new symbol alone.
    if (fade_.state() != QAbstractAnimation::Running) {
        SymbolButton::paintEvent(event);
        return;
    }
    // The value runs evenly from 0 to 1: 45 ms into the 180 ms fade it is 0.25, so the old symbol
    // is drawn at 0.75 and the new one at 0.25.
    const double progress = fade_.currentValue().toDouble();
    QPainter painter(this);
    paintSymbolAt(painter, previousSymbol_, 1.0 - progress);
    paintSymbolAt(painter, symbol(), progress);
}

}  // namespace vantrel::app
