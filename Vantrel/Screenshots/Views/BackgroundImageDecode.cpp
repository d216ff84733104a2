/*
 * Reads a picture from a file or from bytes inside a pool task, then queues the result to the
 * application object, whose thread checks the receiver and calls the delivery.
 */
#include "Vantrel/Screenshots/Views/BackgroundImageDecode.hpp"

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

QImage decodeImageFile(const QString& path, QSize bounds, bool cover) {
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QSize stored = reader.size();
    // Without two valid sizes the picture is read unscaled. For a stored 1290 by 2796 and bounds
    // of 130 by 280, fitting gives 129 by 280 and `cover` gives 130 by 281.
    if (bounds.isValid() && stored.isValid()) {
        const QSize scaled =
            stored.scaled(bounds, cover ? Qt::KeepAspectRatioByExpanding : Qt::KeepAspectRatio);
        if (scaled.width() < stored.width())
            reader.setScaledSize(scaled);
    }
    return reader.read();
}

void decodeFileInBackground(TaskPool& pool, const QString& path, QSize bounds, QObject* receiver,
                            ImageDelivery deliver, bool cover) {
    pool.run(
        [path, bounds, cover, guard = QPointer<QObject>(receiver), deliver = std::move(deliver)]() mutable {
            // The guard travels along unread, because the receiver may be destroyed on the GUI
            // thread while this task runs.
            deliverOnGUIThread(guard, decodeImageFile(path, bounds, cover), std::move(deliver));
        });
}

void decodeBytesInBackground(TaskPool& pool, QByteArray bytes, QObject* receiver, ImageDelivery deliver) {
    pool.run([bytes = std::move(bytes), guard = QPointer<QObject>(receiver),
              deliver = std::move(deliver)]() mutable {
        deliverOnGUIThread(guard, QImage::fromData(bytes), std::move(deliver));
    });
}

}  // namespace vantrel::app
