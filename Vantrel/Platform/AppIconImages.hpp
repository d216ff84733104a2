// Vantrel/Platform/AppIconImages.hpp
//
// The decoded images of app icons over an AppIconCache's bytes, the part of the cache that answers its
// views (AppIconSource), one per address and pixel size: each is decoded once, on the cache's lane, just
// large enough to fill that size (never enlarged), and kept within a memory budget; every view showing it
// shares the one image. A picture of more than `pixelBound` pixels, or whose size can't be read, is not
// decoded and gives no image, so one address can't take the process's memory.
//
// Thread-safety: GUI thread only; decoding runs on the lane.
#pragma once

#include <functional>
#include <map>
#include <vector>

#include <QByteArray>
#include <QCache>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>

#include "Vantrel/Design/AppIconSource.hpp"

namespace vantrel::app {

class AppIconCache;

class AppIconImages : public QObject {
    Q_OBJECT
public:
    using Delivery = AppIconSource::Delivery;

    static constexpr qint64 pixelBound = 2048 * 2048;

    // The images over `cache`, as a child of it.
    explicit AppIconImages(AppIconCache& cache);
    // Delivers the address's image at `pixels` (null when there is none) to `receiver` on the GUI
    // thread; at once when decoded already. Nothing is delivered once the receiver is gone.
    void request(const QString& urlString, QSize pixels, QObject* receiver, Delivery delivery);
    // The decode itself, on the calling thread.
    static QImage decode(const QByteArray& bytes, QSize pixels);

private:
    struct Waiter {
        QPointer<QObject> receiver;
        Delivery delivery;
    };
    void decodeOnce(const QString& key, const QByteArray& bytes, QSize pixels, Waiter waiter);
    void decoded(const QString& key, const QImage& image);

    AppIconCache& cache_;
    QCache<QString, QImage> images_;  // costs in KiB
    std::map<QString, std::vector<Waiter>> decoding_;
};

}  // namespace vantrel::app
