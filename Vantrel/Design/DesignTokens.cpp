/*
 * Builds the light and dark colour tables and turns them into what Qt paints with. makeLight and
 * makeDark fill the tables from hex literals, and light() and dark() each hold one built copy. A
 * widget's scheme is worked out from the window colour of its QPalette, and paletteFor uses it to
 * pick a table. schemePalette goes the other way and writes a table into a QPalette; its Window
 * role takes the canvas colour, so a widget that inherits the result reads back as the same
 * scheme.
 */
#include "Vantrel/Design/DesignTokens.hpp"

#include <QWidget>

namespace vantrel::app {

namespace {

// Unpacks red, green and blue by shift and mask: 0xE8601C becomes 232, 96, 28. Bits above the
// lowest 24 are dropped, so opacity has to come through its own argument.
constexpr TokenColor rgb(std::uint32_t hex, double opacity = 1.0) {
    return {static_cast<std::uint8_t>((hex >> 16) & 0xFF), static_cast<std::uint8_t>((hex >> 8) & 0xFF),
            static_cast<std::uint8_t>(hex & 0xFF), opacity};
}

constexpr TokenColor white = rgb(0xFFFFFF);
constexpr TokenColor black = rgb(0x000000);

DesignTokens::Palette makeLight() {
    DesignTokens::Palette p;
    p.canvas = rgb(0xF4F2EE);
    p.sidebar = rgb(0xECE9E3);
    p.panel = white;
    p.chip = rgb(0xF7F5F1);
    p.border = rgb(0xE3DFD7);
    p.borderStrong = rgb(0xCFCAC0);
    p.text = rgb(0x1D1C1A);
    p.textDim = rgb(0x5F5B54);
    p.textFaint = rgb(0x9A958C);
    p.ship = rgb(0xE8601C);
    // Each soft tint scales the opacity of its base colour, here 1.0 * 0.12, so the base must be
    // assigned first; before that it is still the default black.
    p.shipSoft = p.ship.withOpacity(0.12);
    p.textOnShip = white;
    p.success = rgb(0x2E9B5F);
    p.successSoft = p.success.withOpacity(0.12);
    p.warning = rgb(0xD08A1A);
    p.warningSoft = p.warning.withOpacity(0.14);
    p.danger = rgb(0xC93B2B);
    p.dangerSoft = p.danger.withOpacity(0.12);
    p.info = rgb(0x3A6FD8);
    p.infoSoft = p.info.withOpacity(0.12);
    // The braces follow the field order of ShadowSpec: colour, blur radius, vertical offset.
    p.cardShadow = {rgb(0x1D1C1A).withOpacity(0.06), 10, 3};
    return p;
}

DesignTokens::Palette makeDark() {
    DesignTokens::Palette p;
    p.canvas = rgb(0x17171A);
    p.sidebar = rgb(0x111114);
    p.panel = rgb(0x202024);
    p.chip = rgb(0x26262B);
    p.border = rgb(0x2E2E34);
    p.borderStrong = rgb(0x3C3C44);
    p.text = rgb(0xECEAE4);
    p.textDim = rgb(0xA9A59D);
    p.textFaint = rgb(0x6F6B65);
    p.ship = rgb(0xF0743A);
    p.shipSoft = p.ship.withOpacity(0.16);
    p.textOnShip = rgb(0x1A0E07);
    p.success = rgb(0x4CC280);
    p.successSoft = p.success.withOpacity(0.14);
    p.warning = rgb(0xE4A63A);
    p.warningSoft = p.warning.withOpacity(0.16);
    p.danger = rgb(0xEA6A56);
    p.dangerSoft = p.danger.withOpacity(0.14);
    p.info = rgb(0x6E9BEC);
    p.infoSoft = p.info.withOpacity(0.16);
    p.cardShadow = {black.withOpacity(0.45), 16, 6};
    return p;
}

}  // namespace

QColor TokenColor::qcolor() const {
    QColor color(red, green, blue);
    color.setAlphaF(static_cast<float>(opacity));
    return color;
}

namespace DesignTokens {

const Palette& light() {
    static const Palette value = makeLight();
    return value;
}

const Palette& dark() {
    static const Palette value = makeDark();
    return value;
}

const Palette& palette(ColorScheme scheme) {
    return scheme == ColorScheme::dark ? dark() : light();
}

}  // namespace DesignTokens

// Lightness runs from 0 to 255. The light canvas comes out near 241 and the dark one near 24, both
// far from the threshold; exactly 128 counts as light.
ColorScheme colorScheme(const QPalette& palette) {
    return palette.color(QPalette::Window).lightness() < 128 ? ColorScheme::dark : ColorScheme::light;
}

ColorScheme colorScheme(const QWidget& widget) {
    return colorScheme(widget.palette());
}

const DesignTokens::Palette& paletteFor(const QWidget& widget) {
    return DesignTokens::palette(colorScheme(widget));
}

QPalette schemePalette(ColorScheme scheme) {
    const auto& p = DesignTokens::palette(scheme);
    QPalette result;
    // QPalette::All writes the active, inactive and disabled groups together.
    const auto set = [&result](QPalette::ColorRole role, const TokenColor& color) {
        result.setColor(QPalette::All, role, color.qcolor());
    };
    set(QPalette::Window, p.canvas);
    set(QPalette::WindowText, p.text);
    set(QPalette::Base, p.panel);
    set(QPalette::AlternateBase, p.chip);
    set(QPalette::Text, p.text);
    set(QPalette::PlaceholderText, p.textFaint);
    set(QPalette::Button, p.panel);
    set(QPalette::ButtonText, p.text);
    set(QPalette::BrightText, p.textOnShip);
    set(QPalette::Highlight, p.ship);
    set(QPalette::HighlightedText, p.textOnShip);
    set(QPalette::ToolTipBase, p.panel);
    set(QPalette::ToolTipText, p.text);
    set(QPalette::Light, p.panel);
    set(QPalette::Midlight, p.chip);
    set(QPalette::Mid, p.border);
    set(QPalette::Dark, p.borderStrong);
    set(QPalette::Shadow, p.cardShadow.color.withOpacity(1.0));
    set(QPalette::Link, p.info);
    // These must come after the calls to set, which also write the disabled group and would
    // replace the faint text with the normal one.
    result.setColor(QPalette::Disabled, QPalette::WindowText, p.textFaint.qcolor());
    result.setColor(QPalette::Disabled, QPalette::Text, p.textFaint.qcolor());
    result.setColor(QPalette::Disabled, QPalette::ButtonText, p.textFaint.qcolor());
    return result;
}

}  // namespace vantrel::app
