// Vantrel/Design/DesignTokens.hpp
//
// The colour vocabulary of the application: two fixed palettes, one per colour scheme, each twenty
// colours and the shadow of raised cards. Colours are exact sRGB bytes with an opacity, so the values
// can be checked without a window; qcolor() turns one into a QColor for painting.
//
// A view's colour scheme is its environment: the lightness of the window colour of the palette it
// inherits (the application shell installs schemePalette(scheme) on its windows). Nothing stores a
// palette as current; a palette change makes the views repaint with the other one.
//
// Thread-safety: each palette is built once, on its first read, under the guard of a function-local
// static, and never changes afterwards; reads from any thread are safe.
#pragma once

#include <cstdint>

#include <QColor>
#include <QPalette>

#include "Vantrel/Design/ColorScheme.hpp"

class QWidget;

namespace vantrel::app {

// One sRGB colour: the 8-bit components and an opacity from 0 to 1.
struct TokenColor {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    double opacity = 1.0;

    // The same colour with its opacity multiplied by `factor`.
    TokenColor withOpacity(double factor) const { return {red, green, blue, opacity * factor}; }
    QColor qcolor() const;
    friend bool operator==(const TokenColor&, const TokenColor&) = default;
};

namespace DesignTokens {

struct ShadowSpec {
    TokenColor color;
    double radius = 0;  // blur radius, points
    double y = 0;       // vertical offset, points; positive is downward
    friend bool operator==(const ShadowSpec&, const ShadowSpec&) = default;
};

struct Palette {
    TokenColor canvas;
    TokenColor sidebar;
    TokenColor panel;
    TokenColor chip;
    TokenColor border;
    TokenColor borderStrong;
    TokenColor text;
    TokenColor textDim;
    TokenColor textFaint;
    TokenColor ship;
    TokenColor shipSoft;
    TokenColor textOnShip;
    TokenColor success;
    TokenColor successSoft;
    TokenColor warning;
    TokenColor warningSoft;
    TokenColor danger;
    TokenColor dangerSoft;
    TokenColor info;
    TokenColor infoSoft;
    ShadowSpec cardShadow;
    friend bool operator==(const Palette&, const Palette&) = default;
};

// A palette field, for views that are told which token colours them.
using ColorRole = TokenColor Palette::*;

const Palette& light();
const Palette& dark();
// dark() for the dark scheme, light() for any other.
const Palette& palette(ColorScheme scheme);

// The yellow of rating stars, the same in both schemes; not one of the palette's twenty.
inline constexpr TokenColor starYellow{255, 204, 0, 1.0};

}  // namespace DesignTokens

// The scheme of a Qt palette: dark when its window colour is darker than the middle grey.
ColorScheme colorScheme(const QPalette& palette);
// The scheme in force for a widget, read from the palette it inherits.
ColorScheme colorScheme(const QWidget& widget);
// The token palette in force for a widget.
const DesignTokens::Palette& paletteFor(const QWidget& widget);

// A Qt palette in the tokens' colours, for windows that should show `scheme`.
QPalette schemePalette(ColorScheme scheme);

}  // namespace vantrel::app
