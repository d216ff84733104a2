// Vantrel/Canvas/ScaledImages.hpp
//
// Copies of decoded pictures as a preview shows them, so a repaint of an unchanged layer lays its
// pixels one to one instead of resampling the picture under a clip: the part of the picture that
// shows, at the device size it shows at, its corners rounded. One copy per picture, size, part and
// radius, made by one smooth scaling of only the picture's pixels that show; past 64 MiB the least
// recently used leave.
//
// drawInto() uses a copy where the painter only scales and moves (no turn, no shear) and the part is
// at most 4096 × 4096 device pixels, landing on whole device pixels; otherwise it draws the picture
// itself under a rounded clip.
//
// Thread-safety: any thread; the copies are guarded.
#pragma once

#include <mutex>

#include <QCache>
#include <QImage>
#include <QPainter>
#include <QRectF>
#include <QString>

namespace vantrel::app {

class ScaledImages {
public:
    static constexpr qsizetype capacityBytes = 64LL * 1024 * 1024;

    static ScaledImages& preview();

    // Draws `image` smoothly into `target` (painter units), showing only `shown` with corners of
    // `cornerRadius`.
    void drawInto(QPainter& painter, const QImage& image, const QRectF& target, const QRectF& shown,
                  double cornerRadius);
    // How many copies were made.
    int copiesMade() const;

    // The pixels of a picture of `imageSize` that `part` of its scaled copy at `wholeSize` shows: the
    // part's edges mapped back and rounded to whole pixels, never empty, inside the picture. A copy
    // scales only these, so a small part of a large scale costs what the part costs.
    static QRect sourcePixels(QSize imageSize, QSize wholeSize, QRect part);

    // The same drawing without copies.
    static void drawDirectly(QPainter& painter, const QImage& image, const QRectF& target,
                             const QRectF& shown, double cornerRadius);

private:
    struct Part {
        QSize target;   // the whole picture's device size
        QPoint offset;  // where the shown part starts in it
        QSize shown;
        double radius = 0;  // in device pixels
        double ratio = 1;
    };
    QImage copy(const QImage& image, const Part& part);

    mutable std::mutex lock_;
    QCache<QString, QImage> copies_{capacityBytes};
    int copiesMade_ = 0;
};

}  // namespace vantrel::app
