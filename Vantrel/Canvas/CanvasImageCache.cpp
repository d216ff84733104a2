#include "Vantrel/Canvas/CanvasImageCache.hpp"

#include <system_error>

namespace vantrel::app {

namespace fs = std::filesystem;

CanvasImageCache& CanvasImageCache::shared() {
    static CanvasImageCache* cache = new CanvasImageCache;
    return *cache;
}

CanvasImageCache& CanvasImageCache::preview() {
    static CanvasImageCache* cache = new CanvasImageCache(previewCapacityBytes, previewLongSide);
    return *cache;
}

CanvasImageCache::CanvasImageCache(qsizetype capacityBytes, int longSide)
    : longSide_(longSide), entries_(capacityBytes) {}

std::optional<QImage> CanvasImageCache::image(const fs::path& file) {
    const QString key = QString::fromStdString(file.string());
    std::error_code error;
    fs::file_time_type modifiedAt = fs::last_write_time(file, error);
    if (error)
        modifiedAt = fs::file_time_type::min();
    {
        std::lock_guard guard(lock_);
        if (const Entry* entry = entries_.object(key); entry && entry->modifiedAt == modifiedAt)
            return entry->image;
    }
    QImage decoded = ImageDecoder::decode(file, longSide_);
    ++decodes_;
    if (decoded.isNull())
        return std::nullopt;
    std::lock_guard guard(lock_);
    entries_.insert(key, new Entry{decoded, modifiedAt}, std::max<qsizetype>(decoded.sizeInBytes(), 1));
    return decoded;
}

}  // namespace vantrel::app
