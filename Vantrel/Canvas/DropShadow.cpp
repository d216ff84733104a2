/*
 * Paints a soft shadow from a small blurred mask that is kept between calls. paint asks maskPart
 * which rectangle of the mask matters, and that rectangle, with the shape's size and blur, forms
 * the cache key. On a miss blurredMask fills the shape and blurs it, and paint stretches the
 * result back to painter units. maskSize runs the same maskPart step without blurring, so both
 * agree on the size. The cache is the shared state; its lock is held for lookup and insert but not
 * during the blur.
 */
#include "Vantrel/Canvas/DropShadow.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <mutex>
#include <optional>
#include <vector>

#include <QCache>
#include <QImage>
#include <QPaintDevice>
#include <QPainterPath>

namespace vantrel::app {

namespace {

// Mask pixels per device pixel: at device scale 2 the mask has 0.5 pixels per unit, a sixteenth of
// the device's pixel count.
constexpr double kMaskScale = 0.25;
constexpr qsizetype kCacheBytes = 64LL * 1024 * 1024;

// Widths of three box blurs whose sum approximates a Gaussian of `sigma` (in pixels).
std::array<int, 3> boxWidths(double sigma) {
    const double ideal = std::sqrt(12 * sigma * sigma / 3 + 1);
    int lower = static_cast<int>(std::floor(ideal));
    // Widths stay odd so that each box is centred on its pixel and the shadow does not shift.
    if (lower % 2 == 0)
        --lower;
    const int upper = lower + 2;
    // How many of the three boxes take the smaller width. For sigma 2, ideal is 4.12, lower 3,
    // upper 5 and m 2, giving widths 3, 3, 5; sigma 0 gives 1, 1, 1, which blurs nothing.
    const double m =
        std::round((12 * sigma * sigma - 3.0 * lower * lower - 12.0 * lower - 9) / (-4.0 * lower - 4));
    std::array<int, 3> widths{};
    for (int i = 0; i < 3; ++i)
        widths[static_cast<std::size_t>(i)] = std::max(1, i < m ? lower : upper);
    return widths;
}

// One pass of a box blur of odd width along rows (stride 1) or columns (stride = row length).
void boxBlur(std::vector<float>& values, std::vector<float>& scratch, int count, int lines, int step,
             int lineStep, int width) {
    const int half = width / 2;
    const float scale = 1.0f / static_cast<float>(width);
    for (int line = 0; line < lines; ++line) {
        const int base = line * lineStep;
        // A running sum makes the cost independent of the width. Positions outside the line count
        // as zero, so results near a cut edge come out too light; maskPart's margin keeps those
        // off the visible area.
        float sum = 0;
        for (int i = -half; i <= half; ++i)
            sum += (i >= 0 && i < count) ? values[static_cast<std::size_t>(base + i * step)] : 0.0f;
        for (int i = 0; i < count; ++i) {
            scratch[static_cast<std::size_t>(base + i * step)] = sum * scale;
            const int leaving = i - half;
            const int entering = i + half + 1;
            if (leaving >= 0)
                sum -= values[static_cast<std::size_t>(base + leaving * step)];
            if (entering < count)
                sum += values[static_cast<std::size_t>(base + entering * step)];
        }
    }
    // The result ends up in values, ready for the next pass; scratch then holds stale data that
    // the next pass overwrites in full.
    values.swap(scratch);
}

// The part of a shadow's mask one painting needs. `whole` is the mask's area in the painter's units
// (the shape and the blur's padding); the part starts at `origin` in pixels of the whole mask (which
// may be far larger than an int counts) and is `size` pixels.
struct MaskPart {
    QRectF whole;
    QPointF origin;
    QSize size;
    // whole, padding and sigma are in painter units; multiply by this to get mask pixels.
    double pixelsPerUnit = 0;
    double padding = 0;
    double sigma = 0;
};

double deviceScale(const QPainter& painter) {
    const QTransform transform = painter.deviceTransform();
    // The root of the determinant is the mean scale: rotation leaves it alone, and a 4 by 1
    // stretch gives 2.
    return std::sqrt(std::abs(transform.m11() * transform.m22() - transform.m12() * transform.m21()));
}

// What the painter may still draw on, in its own units: its clip, else its device.
QRectF drawableArea(const QPainter& painter) {
    if (painter.hasClipping())
        return painter.clipBoundingRect();
    const QPaintDevice* device = painter.device();
    if (!device)
        return {};
    bool invertible = false;
    const QTransform toLogical = painter.combinedTransform().inverted(&invertible);
    if (!invertible)
        return {};
    return toLogical.mapRect(QRectF(0, 0, device->width(), device->height()));
}

// How far, in mask pixels, the three box blurs carry a value.
int blurReach(double sigmaPixels) {
    int reach = 0;
    for (int width : boxWidths(sigmaPixels))
        reach += width / 2;
    // Sigma 2.5 gives widths 5, 5, 5, so 2 + 2 + 2, and one pixel spare: 7.
    return reach + 1;
}

std::optional<MaskPart> maskPart(const QPainter& painter, const QRectF& shape, double blurRadius,
                                 double offsetY) {
    MaskPart part;
    part.sigma = blurRadius / 2;
    part.padding = 3 * part.sigma;
    part.pixelsPerUnit = deviceScale(painter) * kMaskScale;
    // Written as a negated comparison so that NaN is refused too; a zero scale must stop here
    // because the code below divides by it.
    if (!(part.pixelsPerUnit > 0) || !std::isfinite(part.pixelsPerUnit))
        return std::nullopt;
    // Blur radius 20 gives sigma 10 and padding 30, so a 100 × 200 shape has a 160 × 260 whole.
    part.whole = shape.adjusted(-part.padding, -part.padding, part.padding, part.padding);
    // Shadow pixels at the visible area come from the mask one offset higher, within the blur's reach.
    const double reach = (blurReach(part.sigma * part.pixelsPerUnit) + 1) / part.pixelsPerUnit;
    const QRectF needed =
        drawableArea(painter).translated(0, -offsetY).adjusted(-reach, -reach, reach, reach) & part.whole;
    if (needed.isEmpty())
        return std::nullopt;
    const double ppu = part.pixelsPerUnit;
    // Kept as doubles because the whole mask's size may not fit an int; only the part's size is
    // converted.
    const double wholeWidth = std::max(1.0, std::ceil(part.whole.width() * ppu));
    const double wholeHeight = std::max(1.0, std::ceil(part.whole.height() * ppu));
    // Rounding outwards to whole pixels keeps every part on the same pixel grid, and the clamps
    // leave at least one pixel each way.
    const double left =
        std::clamp(std::floor((needed.left() - part.whole.left()) * ppu), 0.0, wholeWidth - 1);
    const double top = std::clamp(std::floor((needed.top() - part.whole.top()) * ppu), 0.0, wholeHeight - 1);
    const double right =
        std::clamp(std::ceil((needed.right() - part.whole.left()) * ppu), left + 1, wholeWidth);
    const double bottom =
        std::clamp(std::ceil((needed.bottom() - part.whole.top()) * ppu), top + 1, wholeHeight);
    part.origin = QPointF(left, top);
    // The needed area is bounded by what the painter draws on, so its size fits an int.
    part.size = QSize(static_cast<int>(right - left), static_cast<int>(bottom - top));
    return part;
}

QImage blurredMask(const MaskPart& part, QSizeF shapeSize, double cornerRadius) {
    const int width = part.size.width();
    const int height = part.size.height();
    QImage mask(width, height, QImage::Format_Alpha8);
    mask.fill(0);
    {
        // The inner block ends this painter before the mask's pixels are read.
        QPainter painter(&mask);
        painter.setRenderHint(QPainter::Antialiasing);
        // The origin is in mask pixels, so this must precede the scale; the other way round it
        // would be scaled as well.
        painter.translate(-part.origin);
        painter.scale(part.pixelsPerUnit, part.pixelsPerUnit);
        QPainterPath path;
        // Placed by padding alone, not by the shape's position, so the mask does not depend on
        // where the shape sits.
        path.addRoundedRect(QRectF(QPointF(part.padding, part.padding), shapeSize), cornerRadius,
                            cornerRadius);
        painter.fillPath(path, Qt::black);
    }
    std::vector<float> values(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        // Rows are fetched one by one because QImage may pad them, while values is packed without
        // gaps.
        const uchar* row = mask.constScanLine(y);
        for (int x = 0; x < width; ++x)
            values[static_cast<std::size_t>(y * width + x)] = row[x];
    }
    std::vector<float> scratch(values.size());
    // A box blur splits into a row pass and a column pass, so three widths make six passes. Floats
    // carry the fractions through, and rounding happens once, at the end.
    for (int boxWidth : boxWidths(part.sigma * part.pixelsPerUnit)) {
        boxBlur(values, scratch, width, height, 1, width, boxWidth);
        boxBlur(values, scratch, height, width, width, 1, boxWidth);
    }
    QImage shadow(width, height, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(shadow.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const int alpha = std::clamp(
                static_cast<int>(std::lround(values[static_cast<std::size_t>(y * width + x)])), 0, 255);
            // Black with any alpha is already in premultiplied form.
            row[x] = qRgba(0, 0, 0, alpha);
        }
    }
    return shadow;
}

struct ShadowCache {
    std::mutex lock;
    // The limit is in bytes because paint inserts each image with its byte size as the cost.
    QCache<QString, QImage> images{kCacheBytes};
};

ShadowCache& cache() {
    // Never deleted, so it remains usable by code that still paints while statics are being
    // destroyed.
    static ShadowCache* shared = new ShadowCache;
    return *shared;
}

}  // namespace

void DropShadow::paint(QPainter& painter, const QRectF& shape, double cornerRadius, double blurRadius,
                       double offsetY, double opacity) {
    if (opacity <= 0 || shape.isEmpty())
        return;
    const auto part = maskPart(painter, shape, blurRadius, offsetY);
    if (!part)
        return;
    // Position, offset and opacity are left out because they are applied when drawing; a moved
    // shape reuses its mask if the same part is needed.
    const QString key = QStringLiteral("%1:%2:%3:%4:%5:%6,%7,%8,%9")
                            .arg(shape.width())
                            .arg(shape.height())
                            .arg(cornerRadius)
                            .arg(blurRadius)
                            .arg(part->pixelsPerUnit, 0, 'g', 6)
                            .arg(part->origin.x(), 0, 'f', 0)
                            .arg(part->origin.y(), 0, 'f', 0)
                            .arg(part->size.width())
                            .arg(part->size.height());
    QImage image;
    {
        std::lock_guard guard(cache().lock);
        // The copy is taken under the lock, since another thread's insert may evict and delete the
        // cached object. Lookup also reorders the cache, so it needs the lock too.
        if (const QImage* cached = cache().images.object(key))
            image = *cached;
    }
    if (image.isNull()) {
        // Blurred without the lock, so threads missing the same key may each make the mask; the
        // later insert replaces the earlier.
        image = blurredMask(*part, shape.size(), cornerRadius);
        std::lock_guard guard(cache().lock);
        cache().images.insert(key, new QImage(image), image.sizeInBytes());
    }
    const double ppu = part->pixelsPerUnit;
    // With whole.x at -30, origin 8 and 0.25 pixels per unit, the part is drawn from x = -30 + 32
    // = 2.
    const QRectF target(part->whole.x() + part->origin.x() / ppu,
                        part->whole.y() + part->origin.y() / ppu + offsetY, image.width() / ppu,
                        image.height() / ppu);
    painter.save();
    // setOpacity replaces the current value, so the caller's opacity is multiplied in.
    painter.setOpacity(painter.opacity() * opacity);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, image);
    painter.restore();
}

QSize DropShadow::maskSize(const QPainter& painter, const QRectF& shape, double blurRadius, double offsetY) {
    if (shape.isEmpty())
        return {};
    const auto part = maskPart(painter, shape, blurRadius, offsetY);
    // A default QSize is -1 × -1, which isEmpty() reports as empty.
    return part ? part->size : QSize();
}

}  // namespace vantrel::app
