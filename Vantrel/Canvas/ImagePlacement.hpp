// Vantrel/Canvas/ImagePlacement.hpp
//
// Where a picture goes in an area, its proportions kept: fitting inside it, or covering it (centred;
// the caller's clip cuts the rest), and drawing it there smoothly.
//
// Thread-safety: pure functions; painting on the caller's painter.
#pragma once

#include <QImage>
#include <QPainter>
#include <QRectF>

namespace vantrel::app {

struct ImagePlacement {
    static QRectF fitting(QSizeF image, const QRectF& area);
    static QRectF covering(QSizeF image, const QRectF& area);
    static void paintCovering(QPainter& painter, const QImage& image, const QRectF& area);
};

}  // namespace vantrel::app
