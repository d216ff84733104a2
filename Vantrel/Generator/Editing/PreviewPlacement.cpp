// Vantrel/Generator/Editing/PreviewPlacement.cpp
#include "Vantrel/Generator/Editing/PreviewPlacement.hpp"

#include <algorithm>

namespace vantrel::app {

PreviewPlacement PreviewPlacement::place(QSizeF area, QSize canvas) {
    PreviewPlacement placement;
    // An empty canvas would put a zero into the divisions below; the default placement has scale 0
    // and an empty frame.
    if (canvas.isEmpty())
        return placement;
    const double inset = 2 * margin;
    // A 1200 × 2400 canvas in an area of 324 × 724 gets min(300 / 1200, 700 / 2400) = 0.25, so the
    // frame is 300 × 600 at (12, 62). An area smaller than the two margins would give a negative
    // scale, which is raised to 0.
    placement.scale = std::max(
        0.0, std::min((area.width() - inset) / canvas.width(), (area.height() - inset) / canvas.height()));
    const QSizeF shown(canvas.width() * placement.scale, canvas.height() * placement.scale);
    placement.frame =
        QRectF(QPointF((area.width() - shown.width()) / 2, (area.height() - shown.height()) / 2), shown);
    return placement;
}

QPointF PreviewPlacement::toCanvas(QPointF areaPoint) const {
    // Nothing is shown at scale 0 and the division is impossible, so every point maps to the
    // canvas origin.
    if (scale <= 0)
        return {};
    return (areaPoint - frame.topLeft()) / scale;
}

std::string previewCaption(CanvasKind kind) {
    const auto size = pixelSize(kind);
    return std::to_string(size.width()) + " × " + std::to_string(size.height()) + " px · " +
           std::string(displayName(kind)) + " · drag to move";
}

}  // namespace vantrel::app
