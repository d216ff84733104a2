// Vantrel/Canvas/DropShadow.hpp
//
// The drop shadow of a rounded rectangle (a device body with its edge): a Gaussian of σ = blur radius
// / 2, made as three box blurs of a mask at a quarter of the painter's device scale, drawn scaled up,
// offset and in black at the given opacity. The blurred masks are kept per shape, scale and part
// (up to 64 MiB), so a repaint of an unchanged device costs one scaled image draw.
//
// Only the part of the mask that can reach what the painter may draw (its clip, else its device) is
// made: that area plus the blur's reach, in mask pixels. A shape far larger than the canvas therefore
// costs what the canvas costs; the pixels drawn are those of the whole mask.
//
// Thread-safety: any thread; the cache is guarded.
#pragma once

#include <QPainter>
#include <QRectF>
#include <QSize>

namespace vantrel::app {

struct DropShadow {
    static void paint(QPainter& painter, const QRectF& shape, double cornerRadius, double blurRadius,
                      double offsetY, double opacity);
    // The pixel size of the mask paint() would make for this painter; empty when nothing shows.
    static QSize maskSize(const QPainter& painter, const QRectF& shape, double blurRadius, double offsetY);
};

}  // namespace vantrel::app
