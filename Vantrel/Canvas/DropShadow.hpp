// Vantrel/Canvas/DropShadow.hpp
//
// The drop shadow of a rounded rectangle (a device body with its edge): a Gaussian of σ = blur radius
// / 2, made as three box blurs of a mask at a quarter of the painter's device scale, drawn scaled up,
// offset and in black at the given opacity. The blurred masks are kept per shape and scale (up to
// 64 MiB), so a repaint of an unchanged device costs one scaled image draw.
//
// Thread-safety: any thread; the cache is guarded.
#pragma once

#include <QPainter>
#include <QRectF>

namespace vantrel::app {

struct DropShadow {
    static void paint(QPainter& painter, const QRectF& shape, double cornerRadius, double blurRadius,
                      double offsetY, double opacity);
};

}  // namespace vantrel::app
