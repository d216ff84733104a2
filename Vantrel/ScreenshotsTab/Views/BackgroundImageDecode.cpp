/*
 * Decodes an image from a file or from bytes in a pool task, then posts the result to the
 * application object's thread, where the receiver's callback gets it. Both entry points hold the
 * receiver only through a QPointer, so destroying it drops the delivery. A failed decode is still
 * delivered, as a null QImage.
 */
#include "Vantrel/ScreenshotsTab/Views/BackgroundImageDecode.hpp"

#include <QCoreApplication>
#include <QImageReader>
#include <QPointer>

namespace vantrel::app {

namespace {

void deliverOnGUIThread(QPointer<QObject> receiver, QImage image, ImageDelivery deliver) {
    // The application object outlives every receiver; the guard is read on the GUI thread.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [receiver, image = std::move(image), deliver = std::move(deliver)] {
            if (receiver)
                deliver(image);
        },
        Qt::QueuedConnection);
}

}  // namespace

QImage decodeImageFile(const QString& path, QSize bounds) {
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QSize stored = reader.size();
    // Only ever shrinks: with bounds of 400x400, a stored 1200x600 image is read at 400x200 and a
    // 300x200 one keeps its size. Invalid bounds or an unknown stored size mean a full-size read.
    if (bounds.isValid() && stored.isValid() &&
        (stored.width() > bounds.width() || stored.height() > bounds.height()))
        reader.setScaledSize(stored.scaled(bounds, Qt::KeepAspectRatio));
    return reader.read();
}

void decodeFileInBackground(TaskPool& pool, const QString& path, QSize bounds, QObject* receiver,
                            ImageDelivery deliver) {
    pool.run([path, bounds, guard = QPointer<QObject>(receiver), deliver = std::move(deliver)]() mutable {
        deliverOnGUIThread(guard, decodeImageFile(path, bounds), std::move(deliver));
    });
}

void decodeBytesInBackground(TaskPool& pool, QByteArray bytes, QObject* receiver, ImageDelivery deliver) {
    pool.run([bytes = std::move(bytes), guard = QPointer<QObject>(receiver),
              deliver = std::move(deliver)]() mutable {
        deliverOnGUIThread(guard, QImage::fromData(bytes), std::move(deliver));
    });
}

}  // namespace vantrel::app
