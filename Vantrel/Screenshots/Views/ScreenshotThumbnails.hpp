// Vantrel/Screenshots/Views/ScreenshotThumbnails.hpp
//
// The card images of one editor: each file decoded once on the task pool, just large enough to fill
// its card, and kept by path, modification time, size and card size, so reloads and rebuilt rows reuse
// it. Requests for an image still decoding wait for that decode. A file that is missing or no image
// gives a null image.
//
// Thread-safety: GUI thread only; the decodes run on the pool.
#pragma once

#include <filesystem>
#include <map>
#include <tuple>
#include <vector>

#include <QImage>
#include <QObject>
#include <QPointer>

#include "Vantrel/Foundation/TaskPool.hpp"
#include "Vantrel/Screenshots/Views/BackgroundImageDecode.hpp"

namespace vantrel::app {

class ScreenshotThumbnails : public QObject {
    Q_OBJECT
public:
    explicit ScreenshotThumbnails(TaskPool& pool = WorkerPool::shared(), QObject* parent = nullptr);

    // Delivers at once when known; else once decoded, unless `receiver` is gone.
    void request(const std::filesystem::path& file, QSize cardSize, QObject* receiver, ImageDelivery deliver);
    std::size_t decodes() const { return decodes_; }

private:
    using Key = std::tuple<std::string, std::filesystem::file_time_type::rep, std::uintmax_t, int, int>;
    struct Waiter {
        QPointer<QObject> receiver;
        ImageDelivery deliver;
    };

    TaskPool& pool_;
    std::map<Key, QImage> done_;
    std::map<Key, std::vector<Waiter>> waiting_;
    std::size_t decodes_ = 0;
};

}  // namespace vantrel::app
