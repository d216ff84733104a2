// Vantrel/Generator/Editing/PreviewPlacement.hpp
//
// Where the slide editor's preview shows a canvas of W × H pixels inside an area of w × h: at scale
// s = min((w − 24) ÷ W, (h − 24) ÷ H) (no upper bound, never below 0), centred in the area. Points of
// the area map to canvas units through the inverse, so a drag of (dx, dy) area pixels is (dx / s, dy / s)
// on the canvas. The caption names the size and the device: "1290 × 2796 px · iPhone 6.9″ · drag to
// move".
//
// Thread-safety: values.
#pragma once

#include <string>

#include <QPointF>
#include <QRectF>
#include <QSize>
#include <QSizeF>

#include "Vantrel/Generator/Document/CanvasKind.hpp"

namespace vantrel::app {

struct PreviewPlacement {
    static constexpr double margin = 12;  // around the canvas inside the area, each side

    double scale = 0;
    QRectF frame;  // the canvas's rectangle in area coordinates

    static PreviewPlacement place(QSizeF area, QSize canvas);
    QPointF toCanvas(QPointF areaPoint) const;
};

std::string previewCaption(CanvasKind kind);

}  // namespace vantrel::app
