/*
 * Scales a picture's size to an area by the smaller or the larger of the two side ratios, centres
 * the result, and leaves the drawing to ScaledImages, with stored copies or without.
 */
#include "Vantrel/Canvas/ImagePlacement.hpp"

namespace vantrel::app {

namespace {

QRectF centred(QSizeF size, const QRectF& area) {
    return {area.center().x() - size.width() / 2, area.center().y() - size.height() / 2, size.width(),
            size.height()};
}

}  // namespace

QRectF ImagePlacement::fitting(QSizeF image, const QRectF& area) {
    return centred(image.scaled(area.size(), Qt::KeepAspectRatio), area);
}

QRectF ImagePlacement::covering(QSizeF image, const QRectF& area) {
    // The larger ratio wins, so one axis may overhang: 100 × 50 covering 200 × 200 becomes 400 ×
    // 200, starting 100 left of the area.
    return centred(image.scaled(area.size(), Qt::KeepAspectRatioByExpanding), area);
}

void ImagePlacement::draw(QPainter& painter, const QImage& image, const QRectF& target, const QRectF& shown,
                          double cornerRadius, ScaledImages* copies) {
    if (copies)
        copies->drawInto(painter, image, target, shown, cornerRadius);
    else
        ScaledImages::drawDirectly(painter, image, target, shown, cornerRadius);
}

void ImagePlacement::paintCovering(QPainter& painter, const QImage& image, const QRectF& area,
                                   ScaledImages* copies) {
    draw(painter, image, covering(image.size(), area), area, 0, copies);
}

}  // namespace vantrel::app
