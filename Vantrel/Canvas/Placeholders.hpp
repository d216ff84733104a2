// Vantrel/Canvas/Placeholders.hpp
//
// What stands in for a picture that is not there: grey at 0.2 with the "photo" symbol (the SVG the
// views draw, from ":/symbols/") in white at 0.6 for an image layer, and grey at 0.18 for a device's
// screen. In the editor the screen's grey holds the symbol above the hint "Drop a screenshot" (36,
// medium, white at 0.55), 12 apart; an export has no one to drop anything, so its empty screen is
// plain grey. The symbol is the size of an 80-pixel light glyph and the text 36 pixels on every
// frame, whatever its size.
//
// Thread-safety: any thread.
#pragma once

#include <QPainter>
#include <QRectF>

namespace vantrel::app {

struct Placeholders {
    static constexpr double symbolSize = 80;

    static void paintImagePlaceholder(QPainter& painter, const QRectF& area);
    static void paintScreenshotPlaceholder(QPainter& painter, const QRectF& area, bool withHint);
    static void paintPhotoSymbol(QPainter& painter, QPointF centre, double opacity);
};

}  // namespace vantrel::app
