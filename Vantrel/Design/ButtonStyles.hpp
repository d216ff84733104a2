// Vantrel/Design/ButtonStyles.hpp
//
// The four shared looks of the application's buttons. A style is a stateless value: given what the
// button's environment says (enabled, control size, colour scheme) and whether the button is pressed,
// makeBody returns the look to draw: font weight, label colour, paddings, fill, border, shadow and the
// opacity of the whole. DesignStyle draws the looks on QPushButtons; the values stay testable without a
// window.
//
//   ShipButtonStyle             the main call to action in the accent colour, with a soft shadow
//   PrimaryGradientButtonStyle  the neutral bordered button (a flat fill; it draws no gradient)
//   GhostButtonStyle            label only, with a quiet fill while pressed; one size for every control size
//   SolidButtonStyle            the inverted button: body text colour as fill, canvas colour as label
//
// Thread-safety: the styles are immutable values; makeBody may run on any thread.
#pragma once

#include <QFont>
#include <QSizeF>

#include "Vantrel/Design/DesignTokens.hpp"

namespace vantrel::app {

enum class ControlSize { mini, small, regular, large, extraLarge };

struct ButtonEnvironment {
    bool isEnabled = true;
    ControlSize controlSize = ControlSize::regular;
    ColorScheme colorScheme = ColorScheme::light;
};

struct ButtonShadow {
    TokenColor color;  // opacity 0: no visible shadow
    double radius = 0;
    double x = 0;
    double y = 0;
    friend bool operator==(const ButtonShadow&, const ButtonShadow&) = default;
};

struct ButtonLook {
    static constexpr double fontPoints = 12.5;
    static constexpr double cornerRadius = 7;
    static constexpr double borderWidth = 1;

    QFont::Weight weight = QFont::Medium;
    TokenColor label;
    double horizontalPadding = 0;
    double verticalPadding = 0;
    TokenColor fill;
    std::optional<TokenColor> border;  // drawn over the fill, on the same rounded rectangle
    std::optional<ButtonShadow> shadow;
    double opacity = 1;  // of everything together
    friend bool operator==(const ButtonLook&, const ButtonLook&) = default;
};

// The padding above and below the label of the styles that follow the control size.
double verticalPadding(ControlSize size);
// The button around a label of `labelSize`: the padded size, which the fill covers.
QSizeF buttonSize(const ButtonLook& look, QSizeF labelSize);

class ButtonStyle {
public:
    virtual ~ButtonStyle() = default;
    virtual ButtonLook makeBody(const ButtonEnvironment& environment, bool isPressed) const = 0;
};

class ShipButtonStyle final : public ButtonStyle {
public:
    ButtonLook makeBody(const ButtonEnvironment& environment, bool isPressed) const override;
};

class PrimaryGradientButtonStyle final : public ButtonStyle {
public:
    ButtonLook makeBody(const ButtonEnvironment& environment, bool isPressed) const override;
};

class GhostButtonStyle final : public ButtonStyle {
public:
    ButtonLook makeBody(const ButtonEnvironment& environment, bool isPressed) const override;
};

class SolidButtonStyle final : public ButtonStyle {
public:
    ButtonLook makeBody(const ButtonEnvironment& environment, bool isPressed) const override;
};

}  // namespace vantrel::app
