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
    return centred(image.scaled(area.size(), Qt::KeepAspectRatioByExpanding), area);
}

void ImagePlacement::paintCovering(QPainter& painter, const QImage& image, const QRectF& area) {
    painter.save();
    painter.setClipRect(area, Qt::IntersectClip);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(covering(image.size(), area), image);
    painter.restore();
}

}  // namespace vantrel::app
