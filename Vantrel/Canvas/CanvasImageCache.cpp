#include "Vantrel/Canvas/CanvasImageCache.hpp"

#include <system_error>

namespace vantrel::app {

namespace fs = std::filesystem;

namespace {

constexpr int kBackgroundDecoders = 2;

}  // namespace

CanvasImageCache& CanvasImageCache::shared() {
    static CanvasImageCache* cache = new CanvasImageCache;
    return *cache;
}

CanvasImageCache& CanvasImageCache::preview() {
    static CanvasImageCache* cache =
        new CanvasImageCache(previewCapacityBytes, previewLongSide, Decoding::inBackground);
    return *cache;
}

CanvasImageCache::CanvasImageCache(qsizetype capacityBytes, int longSide, Decoding decoding, Decoder decoder)
    : longSide_(longSide),
      decoding_(decoding),
      decoder_(decoder ? std::move(decoder) : Decoder([](const fs::path& file, int side) {
          return ImageDecoder::decode(file, side);
      })),
      entries_(capacityBytes) {
    decoders_.setMaxThreadCount(kBackgroundDecoders);
}

CanvasImageCache::~CanvasImageCache() {
    decoders_.waitForDone();
}

bool CanvasImageCache::isDecoding() const {
    std::lock_guard guard(lock_);
    return !pending_.empty();
}

std::optional<QImage> CanvasImageCache::image(const fs::path& file) {
    const QString path = QString::fromStdString(file.string());
    std::error_code error;
    fs::file_time_type modifiedAt = fs::last_write_time(file, error);
    if (error)
        modifiedAt = fs::file_time_type::min();
    const Key key{path, modifiedAt};
    {
        std::lock_guard guard(lock_);
        if (const Entry* entry = entries_.object(path); entry && entry->modifiedAt == modifiedAt)
            return entry->image;
        if (decoding_ == Decoding::inBackground) {
            const auto* failedAt = failed_.object(path);
            const bool failedBefore = failedAt && *failedAt == modifiedAt;
            if (!failedBefore && pending_.insert(key).second)
                decoders_.start([this, file, key] { decodeInBackground(file, key); });
            return std::nullopt;
        }
    }
    QImage decoded = decoder_(file, longSide_);
    ++decodes_;
    if (decoded.isNull())
        return std::nullopt;
    std::lock_guard guard(lock_);
    store(key, decoded);
    return decoded;
}

void CanvasImageCache::decodeInBackground(const fs::path& file, const Key& key) {
    const QImage decoded = decoder_(file, longSide_);
    ++decodes_;
    {
        std::lock_guard guard(lock_);
        pending_.erase(key);
        if (decoded.isNull()) {
            failed_.insert(key.first, new fs::file_time_type(key.second));
            return;
        }
        store(key, decoded);
    }
    Q_EMIT imageReady();
}

// Called with the lock held.
void CanvasImageCache::store(const Key& key, const QImage& decoded) {
    failed_.remove(key.first);
    entries_.insert(key.first, new Entry{decoded, key.second}, std::max<qsizetype>(decoded.sizeInBytes(), 1));
}

}  // namespace vantrel::app
