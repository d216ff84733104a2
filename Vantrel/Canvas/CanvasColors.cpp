/*
 * Turns red, green, blue and alpha fractions into a QColor; the grey, white and black helpers fix
 * the three channels and send the caller's opacity through that same conversion.
 */
#include "Vantrel/Canvas/CanvasColors.hpp"

namespace vantrel::app {

QColor CanvasColors::of(const HexColor& color) {
    return QColor::fromRgbF(static_cast<float>(color.red), static_cast<float>(color.green),
                            static_cast<float>(color.blue), static_cast<float>(color.alpha));
}

QColor CanvasColors::gray(double opacity) {
    return of({0.5, 0.5, 0.5, opacity});
}

QColor CanvasColors::white(double opacity) {
    return of({1, 1, 1, opacity});
}

QColor CanvasColors::black(double opacity) {
    return of({0, 0, 0, opacity});
}

QColor CanvasColors::accent() {
    return QColor(0x00, 0x7A, 0xFF);
}

}  // namespace vantrel::app
