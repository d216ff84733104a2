// Vantrel/Generator/Views/IllustrationThumbnails.cpp
#include "Vantrel/Generator/Views/IllustrationThumbnails.hpp"

#include <algorithm>

#include <QImageReader>

namespace vantrel::app {

IllustrationThumbnails::IllustrationThumbnails(int pixelHeight, TaskPool& pool, QObject* parent)
    : QObject(parent), pixelHeight_(pixelHeight), runner_(this, pool) {}

// A miss queues the key and starts a batch if none is running. The caller gets nullopt now and is
// meant to ask again after ready().
std::optional<QImage> IllustrationThumbnails::thumbnail(const std::filesystem::path& file) {
    const auto key = keyOf(file);
    // A cached null image counts as an answer, so a file that could not be read is not queued
    // again while its key stays the same.
    if (const auto found = cache_.find(key); found != cache_.end())
        return found->second;
    if (std::find(waiting_.begin(), waiting_.end(), key) == waiting_.end())
        waiting_.push_back(key);
    decodeWaiting();
    return std::nullopt;
}

QImage IllustrationThumbnails::decode(const std::filesystem::path& file, int pixelHeight) {
    QImageReader reader(QString::fromStdString(file.string()));
    const QSize size = reader.size();
    // The box is four times as wide as it is high: at height 100, a 600×1200 file becomes 50×100,
    // and a 3000×300 one is bound by its width and becomes 400×40.
    if (size.isValid() && size.height() > pixelHeight)
        reader.setScaledSize(size.scaled(QSize(pixelHeight * 4, pixelHeight), Qt::KeepAspectRatio));
    else if (!size.isValid())
        reader.setScaledSize(QSize(pixelHeight, pixelHeight));
    return reader.read();
}

IllustrationThumbnails::Key IllustrationThumbnails::keyOf(const std::filesystem::path& file) {
    std::error_code error;
    const auto modified = std::filesystem::last_write_time(file, error);
    // A file whose time cannot be read gets a fixed default time, so its key stays stable until
    // the file becomes readable.
    return {file, error ? std::filesystem::file_time_type{} : modified};
}

void IllustrationThumbnails::decodeWaiting() {
    if (waiting_.empty() || runner_.isRunning())
        return;
    // The batch is moved out, so files asked for during the decoding collect in an empty waiting_
    // for the next run.
    auto batch = std::exchange(waiting_, {});
    const int height = pixelHeight_;
    runner_.start<Decoded>(
        [batch, height](std::stop_token stop, const ProgressFunction&) {
            Decoded decoded;
            for (const auto& key : batch) {
                if (stop.stop_requested())
                    break;
                decoded.emplace_back(key, decode(key.file, height));
            }
            return decoded;
        },
        [this](Decoded decoded) {
            for (auto& [key, image] : decoded)
                cache_[key] = std::move(image);
            Q_EMIT ready();
            decodeWaiting();
        },
        [this](std::exception_ptr) { decodeWaiting(); });
}

}  // namespace vantrel::app
