// Vantrel/Canvas/CanvasColors.hpp
//
// The colours a design is drawn in, all sRGB: a hex colour of the model, and the platform's standard
// grey (0.5), white and the accent (the selection outline) with an opacity.
//
// Thread-safety: pure functions.
#pragma once

#include <string_view>

#include <QColor>

#include "Vantrel/Generator/Document/HexColor.hpp"

namespace vantrel::app {

struct CanvasColors {
    static QColor of(const HexColor& color);
    static QColor ofHex(std::string_view hex) { return of(HexColor::fromHex(hex)); }
    static QColor gray(double opacity);
    static QColor white(double opacity);
    static QColor black(double opacity);
    static QColor accent();
};

}  // namespace vantrel::app
