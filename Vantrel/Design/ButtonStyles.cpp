/*
 * Turns a button's environment and pressed state into a plain description of how to draw it. Each
 * makeBody fetches the palette of the environment's scheme, starts from a default look and sets
 * what its style needs; fields left alone, such as border or shadow, stay empty and mean there is
 * none. Nothing is kept between calls, so equal input gives an equal look.
 */
#include "Vantrel/Design/ButtonStyles.hpp"

namespace vantrel::app {

namespace {

constexpr double disabledOpacity = 0.45;

}  // namespace

// The switch has no default, so a compiler can warn when a new size is not handled; the last
// return serves a value outside the enumerators.
double verticalPadding(ControlSize size) {
    switch (size) {
        case ControlSize::mini:
            return 3;
        case ControlSize::small:
            return 4;
        case ControlSize::regular:
            return 6;
        case ControlSize::large:
        case ControlSize::extraLarge:
            return 9;
    }
    return 6;
}

// A 60 by 16 label in the ship look at regular size gives 60 + 2 * 13 = 86 by 16 + 2 * 6 = 28.
QSizeF buttonSize(const ButtonLook& look, QSizeF labelSize) {
    return {labelSize.width() + 2 * look.horizontalPadding, labelSize.height() + 2 * look.verticalPadding};
}

ButtonLook ShipButtonStyle::makeBody(const ButtonEnvironment& environment, bool isPressed) const {
    const auto& p = DesignTokens::palette(environment.colorScheme);
    ButtonLook look;
    look.weight = QFont::DemiBold;
    look.label = p.textOnShip;
    look.horizontalPadding = 13;
    look.verticalPadding = verticalPadding(environment.controlSize);
    look.fill = isPressed ? p.ship.withOpacity(0.85) : p.ship;
    const bool raised = environment.isEnabled && !isPressed;
    // The shadow is set in every state and merely loses its opacity when not raised:
    // ButtonShadowEffect dereferences it to size its area.
    look.shadow = ButtonShadow{p.ship.withOpacity(raised ? 0.28 : 0), 8, 0, 3};
    look.opacity = environment.isEnabled ? 1 : disabledOpacity;
    return look;
}

ButtonLook PrimaryGradientButtonStyle::makeBody(const ButtonEnvironment& environment, bool isPressed) const {
    const auto& p = DesignTokens::palette(environment.colorScheme);
    ButtonLook look;
    look.weight = QFont::Medium;
    look.label = p.text;
    look.horizontalPadding = 12;
    look.verticalPadding = verticalPadding(environment.controlSize);
    look.fill = isPressed ? p.chip : p.panel;
    look.border = p.borderStrong;
    look.opacity = environment.isEnabled ? 1 : disabledOpacity;
    return look;
}

ButtonLook GhostButtonStyle::makeBody(const ButtonEnvironment& environment, bool isPressed) const {
    const auto& p = DesignTokens::palette(environment.colorScheme);
    ButtonLook look;
    look.weight = QFont::Medium;
    look.label = p.textDim;
    look.horizontalPadding = 10;
    // Fixed, where the other styles ask verticalPadding.
    look.verticalPadding = 6;
    look.fill = isPressed ? p.chip : TokenColor{0, 0, 0, 0};
    look.opacity = environment.isEnabled ? 1 : disabledOpacity;
    return look;
}

ButtonLook SolidButtonStyle::makeBody(const ButtonEnvironment& environment, bool isPressed) const {
    const auto& p = DesignTokens::palette(environment.colorScheme);
    ButtonLook look;
    look.weight = QFont::DemiBold;
    look.label = p.canvas;
    look.horizontalPadding = 13;
    look.verticalPadding = verticalPadding(environment.controlSize);
    look.fill = isPressed ? p.text.withOpacity(0.8) : p.text;
    // This style fades a little further when disabled than the shared disabledOpacity.
    look.opacity = environment.isEnabled ? 1 : 0.4;
    return look;
}

}  // namespace vantrel::app
