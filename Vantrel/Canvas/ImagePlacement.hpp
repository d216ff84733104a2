// Vantrel/Canvas/ImagePlacement.hpp
//
// Where a picture goes in an area, its proportions kept: fitting inside it, or covering it (centred;
// the caller's clip cuts the rest), and drawing it there smoothly, through copies at the shown size
// when the caller gives them (the preview).
//
// Thread-safety: pure functions; painting on the caller's painter.
#pragma once

#include <QImage>
#include <QPainter>
#include <QRectF>

#include "Vantrel/Canvas/ScaledImages.hpp"

namespace vantrel::app {

struct ImagePlacement {
    static QRectF fitting(QSizeF image, const QRectF& area);
    static QRectF covering(QSizeF image, const QRectF& area);
    // The picture drawn into `target`, of which only `shown` shows, with corners of `cornerRadius`.
    static void draw(QPainter& painter, const QImage& image, const QRectF& target, const QRectF& shown,
                     double cornerRadius, ScaledImages* copies);
    static void paintCovering(QPainter& painter, const QImage& image, const QRectF& area,
                              ScaledImages* copies = nullptr);
};

}  // namespace vantrel::app
