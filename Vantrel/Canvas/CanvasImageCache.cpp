#include "Vantrel/Canvas/CanvasImageCache.hpp"

#include <system_error>

#include <sys/stat.h>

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

CanvasImageCache::CanvasImageCache(qsizetype capacityBytes, int longSide, Decoding decoding, Decoder decoder,
                                   std::shared_ptr<const Clock> clock)
    : longSide_(longSide),
      decoding_(decoding),
      decoder_(decoder ? std::move(decoder) : Decoder([](const fs::path& file, int side) {
          return ImageDecoder::decode(file, side);
      })),
      clock_(clock ? std::move(clock) : std::make_shared<SystemClock>()),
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

CanvasImageCache::FileStamp CanvasImageCache::stampOf(const fs::path& file) {
    FileStamp stamp;
    std::error_code error;
    stamp.modifiedAt = fs::last_write_time(file, error);
    if (error)
        stamp.modifiedAt = fs::file_time_type::min();
    struct stat status {};
    if (::stat(file.c_str(), &status) == 0) {
        stamp.changedAt =
            static_cast<std::int64_t>(status.st_ctim.tv_sec) * 1'000'000'000 + status.st_ctim.tv_nsec;
        stamp.size = static_cast<std::uintmax_t>(status.st_size);
    }
    return stamp;
}

bool CanvasImageCache::failedRecently(const QString& path, const FileStamp& stamp) const {
    const Failure* failure = failed_.object(path);
    return failure && failure->stamp == stamp && clock_->now() - failure->at < retryFailedAfter;
}

void CanvasImageCache::rememberFailure(const QString& path, const FileStamp& stamp) {
    failed_.insert(path, new Failure{stamp, clock_->now()});
}

std::optional<QImage> CanvasImageCache::image(const fs::path& file) {
    const QString path = QString::fromStdString(file.string());
    const FileStamp stamp = stampOf(file);
    const Key key{path, stamp.modifiedAt};
    {
        std::lock_guard guard(lock_);
        if (const Entry* entry = entries_.object(path); entry && entry->modifiedAt == stamp.modifiedAt)
            return entry->image;
        if (failedRecently(path, stamp))
            return std::nullopt;
        if (decoding_ == Decoding::inBackground) {
            if (pending_.insert(key).second)
                decoders_.start([this, file, key, stamp] { decodeInBackground(file, key, stamp); });
            return std::nullopt;
        }
    }
    QImage decoded = decoder_(file, longSide_);
    ++decodes_;
    std::lock_guard guard(lock_);
    if (decoded.isNull()) {
        rememberFailure(path, stamp);
        return std::nullopt;
    }
    store(key, decoded);
    return decoded;
}

void CanvasImageCache::decodeInBackground(const fs::path& file, const Key& key, const FileStamp& stamp) {
    const QImage decoded = decoder_(file, longSide_);
    ++decodes_;
    {
        std::lock_guard guard(lock_);
        pending_.erase(key);
        if (decoded.isNull()) {
            rememberFailure(key.first, stamp);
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
