/*
 * Draws pictures scaled and clipped, keeping the finished pixels for the next repaint. drawInto()
 * maps the target and its visible part to device pixels, then either asks copy() for an image of
 * that part or falls back to drawDirectly(). copy() looks its key up, and on a miss cuts out the
 * source pixels, scales them, rounds the corners and stores the result. The lock guards the cache
 * and the counter, not the scaling.
 */
#include "Vantrel/Canvas/ScaledImages.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include <QPaintDevice>
#include <QPainterPath>

namespace vantrel::app {

namespace {

constexpr int kLongestCopy = 4096;

int rounded(double value) {
    return static_cast<int>(std::lround(value));
}

QPainterPath roundedRect(const QRectF& rect, double radius) {
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

}  // namespace

ScaledImages& ScaledImages::preview() {
    // Allocated and not deleted, so it stays usable while other static objects are destroyed at
    // exit.
    static ScaledImages* copies = new ScaledImages;
    return *copies;
}

int ScaledImages::copiesMade() const {
    std::lock_guard guard(lock_);
    return copiesMade_;
}

void ScaledImages::drawDirectly(QPainter& painter, const QImage& image, const QRectF& target,
                                const QRectF& shown, double cornerRadius) {
    painter.save();
    // Both branches intersect, so a clip the caller has set still holds.
    if (cornerRadius > 0)
        painter.setClipPath(roundedRect(shown, cornerRadius), Qt::IntersectClip);
    else
        painter.setClipRect(shown, Qt::IntersectClip);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, image);
    painter.restore();
}

QRect ScaledImages::sourcePixels(QSize imageSize, QSize wholeSize, QRect part) {
    // One axis: the part's edges mapped back and rounded, at least one pixel, inside the picture.
    const auto span = [](int pictureLength, int wholeLength, int start, int length) {
        // Picture pixels per device pixel. A 1000-pixel picture shown 500 wide gives 2, so a part
        // at 100 of length 50 reads 100 pixels from 200.
        const double perPixel = static_cast<double>(pictureLength) / std::max(wholeLength, 1);
        const int first = std::clamp(rounded(start * perPixel), 0, std::max(pictureLength - 1, 0));
        // At strong enlargement both edges can round to the same pixel: 10 pixels shown 1000 wide,
        // part 3 to 7, gives 0 and 0, and the lower bound makes the end 1. Since first stops at
        // the last pixel, the bounds cannot cross.
        const int end =
            std::clamp(rounded((start + length) * perPixel), first + 1, std::max(pictureLength, 1));
        return std::pair{first, end - first};
    };
    const auto [x, width] = span(imageSize.width(), wholeSize.width(), part.x(), part.width());
    const auto [y, height] = span(imageSize.height(), wholeSize.height(), part.y(), part.height());
    return {x, y, width, height};
}

QImage ScaledImages::copy(const QImage& image, const Part& part) {
    // cacheKey() changes when the picture's pixels do, so an altered picture misses its old
    // copies. Whatever shapes the result must be in the key, or a copy made for other settings
    // would be returned.
    const QString key = QStringLiteral("%1:%2x%3:%4,%5:%6x%7:%8@%9")
                            .arg(image.cacheKey())
                            .arg(part.target.width())
                            .arg(part.target.height())
                            .arg(part.offset.x())
                            .arg(part.offset.y())
                            .arg(part.shown.width())
                            .arg(part.shown.height())
                            .arg(part.radius)
                            .arg(part.ratio);
    {
        // Released before the slow scaling, so other threads can go on. Two threads missing the
        // same key both make the copy, and the later insert replaces the earlier one.
        std::lock_guard guard(lock_);
        // Returned as a QImage sharing the pixels, not as the cache's pointer, which an eviction
        // on another thread could delete.
        if (const QImage* found = copies_.object(key))
            return *found;
    }
    // Only the picture's pixels that show are scaled, so the cost follows the part, not the zoom.
    const QImage scaled = image.copy(sourcePixels(image.size(), part.target, QRect(part.offset, part.shown)))
                              .scaled(part.shown, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QImage made(part.shown, QImage::Format_ARGB32_Premultiplied);
    made.fill(Qt::transparent);
    {
        // The block ends the painter before the image is changed and copied below.
        QPainter painter(&made);
        painter.setRenderHint(QPainter::Antialiasing);
        if (part.radius > 0)
            painter.setClipPath(roundedRect(QRectF(QPointF(0, 0), QSizeF(part.shown)), part.radius));
        painter.drawImage(QPoint(0, 0), scaled);
    }
    // Set after painting, so that the clip and the drawing above are in device pixels.
    made.setDevicePixelRatio(part.ratio);
    std::lock_guard guard(lock_);
    ++copiesMade_;
    // The cache owns the new object and counts its bytes; a 4096 × 4096 copy takes 64 MiB, the
    // whole capacity.
    copies_.insert(key, new QImage(made), std::max<qsizetype>(made.sizeInBytes(), 1));
    return made;
}

void ScaledImages::drawInto(QPainter& painter, const QImage& image, const QRectF& target, const QRectF& shown,
                            double cornerRadius) {
    // Painter units to device pixels, the device's pixel ratio included; a reset transform keeps the
    // ratio, so a copy made in device pixels carries it and is laid at its device position over it.
    const QTransform toDevice = painter.deviceTransform();
    const double ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // A copy is an upright block of pixels, so a turned, sheared or mirrored painter cannot use
    // one.
    const bool onlyScalesAndMoves =
        toDevice.type() <= QTransform::TxScale && toDevice.m11() > 0 && toDevice.m22() > 0;
    const QRectF visible = shown & target;
    const QRectF whole = toDevice.mapRect(target);
    const QRectF part = toDevice.mapRect(visible);
    const QSize shownSize(rounded(part.width()), rounded(part.height()));
    const QSize wholeSize(rounded(whole.width()), rounded(whole.height()));
    // The whole picture may reach 16384 device pixels a side, four times the limit for the part,
    // so a zoomed-in picture can still use copies. A part that rounds to 0 pixels is drawn
    // directly.
    if (!onlyScalesAndMoves || image.isNull() || visible.isEmpty() || shownSize.width() < 1 ||
        shownSize.height() < 1 || shownSize.width() > kLongestCopy || shownSize.height() > kLongestCopy ||
        wholeSize.width() > 4 * kLongestCopy || wholeSize.height() > 4 * kLongestCopy) {
        drawDirectly(painter, image, target, shown, cornerRadius);
        return;
    }
    const QPoint offset(rounded(part.x() - whole.x()), rounded(part.y() - whole.y()));
    const QImage made = copy(image, {wholeSize, offset, shownSize, cornerRadius * toDevice.m11(), ratio});
    // Rounded in device pixels, then divided by the ratio the painter still applies: 101.4 at
    // ratio 2 becomes 50.5, which lands on pixel 101.
    const QPointF at(std::round(part.x()) / ratio, std::round(part.y()) / ratio);
    painter.save();
    painter.resetTransform();
    painter.drawImage(at, made);
    painter.restore();
}

}  // namespace vantrel::app
