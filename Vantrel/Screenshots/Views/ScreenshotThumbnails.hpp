// Vantrel/Screenshots/Views/ScreenshotThumbnails.hpp
//
// The card images of one editor: each file decoded once on the task pool, just large enough to fill
// its card, and kept by path and card size for the file's modification time and size, so reloads and
// rebuilt rows reuse it. Requests for an image still decoding wait for that decode. A file that is
// missing or no image gives a null image.
//
// The kept images cost their bytes, at most `capacityBytes` (the least recently used leave first), and
// a file that was rewritten drops every image of its old version, so an editor that lives through many
// exports holds only the cards it shows.
//
// Thread-safety: GUI thread only; the decodes run on the pool.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <QCache>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>

#include "Vantrel/Foundation/TaskPool.hpp"
#include "Vantrel/Screenshots/Views/BackgroundImageDecode.hpp"

namespace vantrel::app {

class ScreenshotThumbnails : public QObject {
    Q_OBJECT
public:
    static constexpr qsizetype defaultCapacityBytes = 64 * 1024 * 1024;

    explicit ScreenshotThumbnails(TaskPool& pool, QObject* parent = nullptr,
                                  qsizetype capacityBytes = defaultCapacityBytes);

    // Delivers at once when known; else once decoded, unless `receiver` is gone.
    void request(const std::filesystem::path& file, QSize cardSize, QObject* receiver, ImageDelivery deliver);
    std::size_t decodes() const { return decodes_; }
    // The bytes of the images kept.
    qsizetype keptBytes() const { return images_.totalCost(); }

private:
    using Stamp = std::pair<std::filesystem::file_time_type::rep, std::uintmax_t>;  // time, size
    using Key = std::tuple<std::string, Stamp, int, int>;
    // The images of one version of a file, by card size.
    struct FileImages {
        Stamp stamp;
        std::map<std::pair<int, int>, QImage> bySize;
        qsizetype bytes() const;
    };
    struct Waiter {
        QPointer<QObject> receiver;
        ImageDelivery deliver;
    };

    const QImage* kept(const Key& key);
    void keep(const Key& key, const QImage& image);

    TaskPool& pool_;
    QCache<QString, FileImages> images_;
    std::map<Key, std::vector<Waiter>> waiting_;
    std::size_t decodes_ = 0;
};

}  // namespace vantrel::app
