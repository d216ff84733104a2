/*
 * Answers picture lookups from a bounded store and decodes on a miss, either on the asking thread
 * or on a small pool. One lock guards the stored pictures, the remembered failures and the set of
 * keys being decoded, while the decode itself runs without it. A key in pending_ marks a decode
 * that is queued or running, and the end of that decode takes it out, picture or not. Success
 * clears the file's failure and stores the picture; failure records the file's stamp and the time.
 */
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
    // stat() adds the change time, which moves on a change of mode where the modification time
    // does not. A file it cannot find keeps zero for change time and size.
    struct stat status {};
    stamp.exists = ::stat(file.c_str(), &status) == 0;
    if (stamp.exists) {
        // Seconds and nanoseconds joined in one number: 2 s and 5 ns give 2'000'000'005.
        stamp.changedAt =
            static_cast<std::int64_t>(status.st_ctim.tv_sec) * 1'000'000'000 + status.st_ctim.tv_nsec;
        stamp.size = static_cast<std::uintmax_t>(status.st_size);
    }
    return stamp;
}

const CanvasImageCache::Failure* CanvasImageCache::recentFailure(const QString& path,
                                                                 const FileStamp& stamp) const {
    const Failure* failure = failed_.object(path);
    // Both must hold: an unchanged stamp and an age under retryFailedAfter, so at exactly 10
    // seconds the file is tried again. The pointer belongs to failed_ and may die with the next
    // insert, so use it under the lock.
    const bool recent = failure && failure->stamp == stamp && clock_->now() - failure->at < retryFailedAfter;
    return recent ? failure : nullptr;
}

// Only a file that is there has a problem; a missing one is a placeholder.
std::optional<std::string> CanvasImageCache::rememberFailure(const fs::path& file, const FileStamp& stamp) {
    std::optional<std::string> problem;
    if (stamp.exists)
        problem = ImageDecoder::whyUnreadable(file);
    // The stamp was taken before the decode, so a file modified meanwhile no longer matches and is
    // tried again. QCache owns the new object and drops an earlier failure of this path.
    failed_.insert(QString::fromStdString(file.string()), new Failure{stamp, clock_->now(), problem});
    return problem;
}

std::optional<QImage> CanvasImageCache::image(const fs::path& file) {
    return lookup(file).image;
}

CanvasImageCache::Lookup CanvasImageCache::lookup(const fs::path& file) {
    const QString path = QString::fromStdString(file.string());
    const FileStamp stamp = stampOf(file);
    const Key key{path, stamp.modifiedAt};
    std::unique_lock guard(lock_);
    // After a wait the checks run again and normally find the entry or the failure just recorded.
    // If the entry has already been evicted, this caller claims the key and decodes the file
    // itself.
    for (;;) {
        if (const Entry* entry = entries_.object(path); entry && entry->modifiedAt == stamp.modifiedAt)
            return {entry->image, std::nullopt};
        if (const Failure* failure = recentFailure(path, stamp))
            return {std::nullopt, failure->problem};
        if (decoding_ == Decoding::inBackground) {
            // insert() succeeds only for the first asker, so repaints during a decode do not queue
            // it again. The job holds copies of its arguments, as it outlives this call.
            if (pending_.insert(key).second)
                decoders_.start([this, file, key, stamp] { decodeInBackground(file, key, stamp); });
            return {};
        }
        if (pending_.insert(key).second)
            break;
        decoded_.wait(guard);  // another caller decodes this file; its outcome answers
    }
    // The key stays in pending_ while the lock is open. An exception escaping the decoder would
    // leave it there and block the waiters for good, hence the catch.
    guard.unlock();
    QImage decoded;
    try {
        decoded = decoder_(file, longSide_);
    } catch (const std::exception&) {
        decoded = QImage();  // out of memory on the way: a picture that did not decode
    }
    ++decodes_;
    guard.lock();
    pending_.erase(key);
    // The waiters need the lock to go on, and it is held until the outcome below is recorded.
    decoded_.notify_all();
    if (decoded.isNull())
        return {std::nullopt, rememberFailure(file, stamp)};
    store(key, decoded);
    return {decoded, std::nullopt};
}

void CanvasImageCache::decodeInBackground(const fs::path& file, const Key& key, const FileStamp& stamp) {
    QImage decoded;
    try {
        decoded = decoder_(file, longSide_);
    } catch (const std::exception&) {
        decoded = QImage();
    }
    ++decodes_;
    {
        std::lock_guard guard(lock_);
        // Nobody needs waking here: a cache that decodes in the background does not wait on
        // decoded_.
        pending_.erase(key);
        if (decoded.isNull()) {
            rememberFailure(file, stamp);
            return;
        }
        store(key, decoded);
    }
    // Emitted after the lock is released, so a slot that runs directly can call lookup() without
    // deadlock.
    Q_EMIT imageReady();
}

// Called with the lock held.
void CanvasImageCache::store(const Key& key, const QImage& decoded) {
    failed_.remove(key.first);
    // insert() deletes at once a picture that costs more than the whole capacity; lookup() still
    // returns its own copy of it.
    entries_.insert(key.first, new Entry{decoded, key.second}, std::max<qsizetype>(decoded.sizeInBytes(), 1));
}

}  // namespace vantrel::app
