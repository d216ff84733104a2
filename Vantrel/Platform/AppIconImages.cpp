/*
 * Turns downloaded bytes into images sized for the views. request looks in images_, else gets the
 * bytes from the cache and passes them to decodeOnce, which starts one lane job per key and
 * collects further waiters in decoding_. The result comes back to decoded, which stores it and
 * answers them.
 */
#include "Vantrel/Platform/AppIconImages.hpp"

#include <algorithm>

#include <QBuffer>
#include <QImageReader>

#include "Vantrel/Foundation/BackgroundOperation.hpp"
#include "Vantrel/Platform/AppIconCache.hpp"

namespace vantrel::app {

namespace {

// 64 MiB in KiB. A 512x512 image at 4 bytes a pixel costs 1024, so 64 of them fit.
constexpr qsizetype budgetKiB = 64 * 1024;

QString keyOf(const QString& urlString, QSize pixels) {
    return QStringLiteral("%1x%2 ").arg(pixels.width()).arg(pixels.height()) + urlString;
}

qsizetype costOf(const QImage& image) {
    // At least 1, so that tiny images, and the null image of a failed decode, still count against
    // the budget.
    return std::max<qsizetype>(1, image.sizeInBytes() / 1024);
}

}  // namespace

AppIconImages::AppIconImages(AppIconCache& cache) : QObject(&cache), cache_(cache), images_(budgetKiB) {}

void AppIconImages::request(const QString& urlString, QSize pixels, QObject* receiver, Delivery delivery) {
    const QString key = keyOf(urlString, pixels);
    if (const QImage* image = images_.object(key)) {
        delivery(*image);
        return;
    }
    cache_.requestData(urlString, receiver,
                       [this, key, pixels, waiter = Waiter{receiver, std::move(delivery)}](
                           const std::optional<QByteArray>& bytes) mutable {
                           if (bytes)
                               decodeOnce(key, *bytes, pixels, std::move(waiter));
                           else
                               waiter.delivery(QImage());
                       });
}

void AppIconImages::decodeOnce(const QString& key, const QByteArray& bytes, QSize pixels, Waiter waiter) {
    // Looked up again because another request may have finished this decode while the bytes were
    // downloading.
    if (const QImage* image = images_.object(key)) {
        waiter.delivery(*image);
        return;
    }
    auto& waiters = decoding_[key];
    waiters.push_back(std::move(waiter));
    if (waiters.size() > 1)
        return;
    QPointer<QObject> self(this);
    cache_.lane().run([self, key, bytes, pixels] {
        const QImage image = decode(bytes, pixels);
        BackgroundOperation::deliverTo(
            self, [self, key, image] { static_cast<AppIconImages*>(self.data())->decoded(key, image); });
    });
}

void AppIconImages::decoded(const QString& key, const QImage& image) {
    // QCache owns this copy and may evict it at any later insert; the waiters get `image` itself.
    images_.insert(key, new QImage(image), costOf(image));
    auto waiters = std::move(decoding_[key]);
    decoding_.erase(key);
    for (auto& waiter : waiters) {
        if (waiter.receiver)
            waiter.delivery(image);
    }
}

QImage AppIconImages::decode(const QByteArray& bytes, QSize pixels) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    // The header's size, read before any pixel is.
    const QSize stored = reader.size();
    // The product is taken in 64 bits, as two large int sides could overflow.
    if (!stored.isValid() || qint64(stored.width()) * stored.height() > pixelBound)
        return {};
    // The smallest size that covers the target: 1200x600 for 100x100 gives 200x100 and is shrunk
    // while reading. A stored 50x50 would give 100x100, so it is read as it is.
    const QSize filling = stored.scaled(pixels, Qt::KeepAspectRatioByExpanding);
    if (filling.width() < stored.width())
        reader.setScaledSize(filling);
    return reader.read();
}

}  // namespace vantrel::app
