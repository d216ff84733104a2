// Vantrel/Screenshots/Views/BackgroundImageDecode.hpp
//
// Decodes a picture on a task pool and hands the image (null when unreadable) back on the GUI thread,
// unless the receiver is gone by then. Files decode at most at `bounds` (the long side scaled down,
// never up), so a card or the lightbox never holds more pixels than it draws; an empty `bounds`
// keeps the file's size.
//
// Thread-safety: call on the GUI thread; the decode runs on the pool.
#pragma once

#include <functional>

#include <QByteArray>
#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>

#include "Vantrel/Foundation/TaskPool.hpp"

namespace vantrel::app {

using ImageDelivery = std::function<void(const QImage& image)>;

// `cover`: decode just large enough to fill `bounds` (a card's crop) rather than to fit in it.
void decodeFileInBackground(TaskPool& pool, const QString& path, QSize bounds, QObject* receiver,
                            ImageDelivery deliver, bool cover = false);
void decodeBytesInBackground(TaskPool& pool, QByteArray bytes, QObject* receiver, ImageDelivery deliver);
// The decode itself, on the calling thread.
QImage decodeImageFile(const QString& path, QSize bounds, bool cover = false);

}  // namespace vantrel::app
