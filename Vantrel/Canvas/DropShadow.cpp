#include "Vantrel/Canvas/DropShadow.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <mutex>
#include <vector>

#include <QCache>
#include <QImage>
#include <QPainterPath>

namespace vantrel::app {

namespace {

constexpr double kMaskScale = 0.25;
constexpr qsizetype kCacheBytes = 64LL * 1024 * 1024;

// Widths of three box blurs whose sum approximates a Gaussian of `sigma` (in pixels).
std::array<int, 3> boxWidths(double sigma) {
    const double ideal = std::sqrt(12 * sigma * sigma / 3 + 1);
    int lower = static_cast<int>(std::floor(ideal));
    if (lower % 2 == 0)
        --lower;
    const int upper = lower + 2;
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
    values.swap(scratch);
}

QImage blurredMask(QSizeF size, double cornerRadius, double padding, double sigma, double pixelsPerUnit) {
    const int width = std::max(1, static_cast<int>(std::ceil((size.width() + 2 * padding) * pixelsPerUnit)));
    const int height =
        std::max(1, static_cast<int>(std::ceil((size.height() + 2 * padding) * pixelsPerUnit)));
    QImage mask(width, height, QImage::Format_Alpha8);
    mask.fill(0);
    {
        QPainter painter(&mask);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(pixelsPerUnit, pixelsPerUnit);
        QPainterPath path;
        path.addRoundedRect(QRectF(QPointF(padding, padding), size), cornerRadius, cornerRadius);
        painter.fillPath(path, Qt::black);
    }
    std::vector<float> values(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        const uchar* row = mask.constScanLine(y);
        for (int x = 0; x < width; ++x)
            values[static_cast<std::size_t>(y * width + x)] = row[x];
    }
    std::vector<float> scratch(values.size());
    for (int boxWidth : boxWidths(sigma * pixelsPerUnit)) {
        boxBlur(values, scratch, width, height, 1, width, boxWidth);
        boxBlur(values, scratch, height, width, width, 1, boxWidth);
    }
    QImage shadow(width, height, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(shadow.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const int alpha = std::clamp(
                static_cast<int>(std::lround(values[static_cast<std::size_t>(y * width + x)])), 0, 255);
            row[x] = qRgba(0, 0, 0, alpha);
        }
    }
    return shadow;
}

struct ShadowCache {
    std::mutex lock;
    QCache<QString, QImage> images{kCacheBytes};
};

ShadowCache& cache() {
    static ShadowCache* shared = new ShadowCache;
    return *shared;
}

double deviceScale(const QPainter& painter) {
    const QTransform transform = painter.deviceTransform();
    return std::sqrt(std::abs(transform.m11() * transform.m22() - transform.m12() * transform.m21()));
}

}  // namespace

void DropShadow::paint(QPainter& painter, const QRectF& shape, double cornerRadius, double blurRadius,
                       double offsetY, double opacity) {
    if (opacity <= 0 || shape.isEmpty())
        return;
    const double sigma = blurRadius / 2;
    const double padding = 3 * sigma;
    const double pixelsPerUnit = deviceScale(painter) * kMaskScale;
    if (pixelsPerUnit <= 0)
        return;
    const QString key = QStringLiteral("%1:%2:%3:%4:%5")
                            .arg(shape.width())
                            .arg(shape.height())
                            .arg(cornerRadius)
                            .arg(blurRadius)
                            .arg(pixelsPerUnit, 0, 'g', 6);
    QImage image;
    {
        std::lock_guard guard(cache().lock);
        if (const QImage* cached = cache().images.object(key))
            image = *cached;
    }
    if (image.isNull()) {
        image = blurredMask(shape.size(), cornerRadius, padding, sigma, pixelsPerUnit);
        std::lock_guard guard(cache().lock);
        cache().images.insert(key, new QImage(image), image.sizeInBytes());
    }
    const QRectF target(shape.x() - padding, shape.y() - padding + offsetY, image.width() / pixelsPerUnit,
                        image.height() / pixelsPerUnit);
    painter.save();
    painter.setOpacity(painter.opacity() * opacity);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, image);
    painter.restore();
}

}  // namespace vantrel::app
