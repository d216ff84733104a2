/*
 * Answers requests for card images from a cache, or joins them to one background decode per key.
 * request() stamps the file with its modification time and size, looks the key up with kept() and
 * otherwise queues the caller in waiting_. When the decode ends, its callback stores the image
 * with keep() and then serves the queue. The stamp is part of the key, so a rewritten file misses
 * the cache.
 */
#include "Vantrel/Screenshots/Views/ScreenshotThumbnails.hpp"

#include <algorithm>
#include <system_error>

namespace vantrel::app {

namespace fs = std::filesystem;

qsizetype ScreenshotThumbnails::FileImages::bytes() const {
    qsizetype total = 0;
    for (const auto& [size, image] : bySize)
        total += image.sizeInBytes();
    // A null image has no bytes; the floor of 1 makes its entry count against the capacity too.
    return std::max<qsizetype>(total, 1);
}

ScreenshotThumbnails::ScreenshotThumbnails(TaskPool& pool, QObject* parent, qsizetype capacityBytes)
    : QObject(parent), pool_(pool), images_(capacityBytes) {}

// The pointer leads into the cache, so use it before the next insert, which may evict its entry.
const QImage* ScreenshotThumbnails::kept(const Key& key) {
    const auto& [path, stamp, width, height] = key;
    FileImages* file = images_.object(QString::fromStdString(path));
    if (!file || file->stamp != stamp)
        return nullptr;
    const auto found = file->bySize.find({width, height});
    return found == file->bySize.end() ? nullptr : &found->second;
}

// The file's images of its version, with this one; another version's go.
void ScreenshotThumbnails::keep(const Key& key, const QImage& image) {
    const auto& [path, stamp, width, height] = key;
    const QString name = QString::fromStdString(path);
    auto* file = new FileImages{stamp, {}};
    // Copied before insert(), which deletes the entry already under this name.
    if (const FileImages* old = images_.object(name); old && old->stamp == stamp)
        file->bySize = old->bySize;
    file->bySize[{width, height}] = image;
    // The cache owns `file` from here and deletes it at once if it costs more than the whole
    // capacity.
    images_.insert(name, file, file->bytes());
}

void ScreenshotThumbnails::request(const fs::path& file, QSize cardSize, QObject* receiver,
                                   ImageDelivery deliver) {
    std::error_code error;
    const auto written = fs::last_write_time(file, error);
    const auto bytes = error ? 0 : fs::file_size(file, error);
    if (error) {
        deliver(QImage());
        return;
    }
    const Key key{file.string(), Stamp{written.time_since_epoch().count(), bytes}, cardSize.width(),
                  cardSize.height()};
    if (const QImage* found = kept(key)) {
        deliver(*found);
        return;
    }
    auto& waiters = waiting_[key];
    waiters.push_back({receiver, std::move(deliver)});
    // An earlier waiter has already started this decode.
    if (waiters.size() > 1)
        return;
    ++decodes_;
    // Twice the card's points, for sharp cards on high-density screens.
    decodeFileInBackground(
        pool_, QString::fromStdString(file.string()), cardSize * 2, this,
        [this, key](const QImage& image) {
            keep(key, image);
            // Taken out of waiting_ before any delivery, so a receiver that calls request() again
            // cannot change the list being walked.
            auto waiters = std::move(waiting_[key]);
            waiting_.erase(key);
            for (auto& waiter : waiters)
                if (waiter.receiver)
                    waiter.deliver(image);
        },
        true);
}

}  // namespace vantrel::app
