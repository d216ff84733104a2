// Vantrel/Canvas/CanvasImageCache.hpp
//
// The process's decoded pictures by file path, so a repaint never decodes again. A lookup reads the
// file's modification time (the distant past when it cannot be read): an entry of that path and time
// is returned as it is (the same image); otherwise the file is decoded (ImageDecoder, its long side at
// most `longSide`) and replaces the entry. A file that does not decode gives nothing, with the reason
// when the file is there (lookup()), and leaves the entries as they were, so a deleted file's old entry
// stays and is ignored while its time differs. Entries cost their decoded bytes; past the capacity the
// least recently used leave.
//
// A cache that decodes when asked (the exports' shared(), at full size, 512 MiB) decodes on the
// calling thread. One that decodes in the background (the editor's preview(): copies at most
// previewLongSide long, 256 MiB, so a dozen phone photos fit) never does: a picture not yet decoded
// gives nothing, so the layer shows its placeholder, while it decodes on a thread of the cache's own;
// imageReady() follows when it is stored.
//
// In either, a file that failed to decode is not tried again until its status changes (its
// modification or change time, which a change of mode moves, or its size) or retryFailedAfter has
// passed; the last maxFailedFiles such files are remembered, an older one is tried again.
//
// Thread-safety: any thread. Decoding runs outside the lock; a file is decoded by one caller at a time,
// and others asking for it meanwhile wait for that decode and take its outcome, so a drawing never
// decodes a picture another is decoding. imageReady() is emitted on the decoding thread. Destroying a
// cache waits for its background decodes.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include <QCache>
#include <QImage>
#include <QObject>
#include <QString>
#include <QThreadPool>

#include "Core/Foundation/Time.hpp"
#include "Vantrel/Canvas/ImageDecoder.hpp"

namespace vantrel::app {

class CanvasImageCache : public QObject {
    Q_OBJECT
public:
    static constexpr qsizetype defaultCapacityBytes = 512LL * 1024 * 1024;
    static constexpr qsizetype previewCapacityBytes = 256LL * 1024 * 1024;
    static constexpr int previewLongSide = 1536;
    static constexpr qsizetype maxFailedFiles = 256;
    static constexpr std::chrono::seconds retryFailedAfter{10};

    enum class Decoding { whenAsked, inBackground };
    using Decoder = std::function<QImage(const std::filesystem::path& file, int longSide)>;

    static CanvasImageCache& shared();
    static CanvasImageCache& preview();
    explicit CanvasImageCache(qsizetype capacityBytes = defaultCapacityBytes,
                              int longSide = ImageDecoder::maxLongSide,
                              Decoding decoding = Decoding::whenAsked, Decoder decoder = {},
                              std::shared_ptr<const Clock> clock = nullptr);
    ~CanvasImageCache() override;

    struct Lookup {
        std::optional<QImage> image;
        // Why a file that is there gave no picture (ImageDecoder::whyUnreadable); none for a missing
        // file and while a picture decodes in the background.
        std::optional<std::string> problem;
    };
    Lookup lookup(const std::filesystem::path& file);
    std::optional<QImage> image(const std::filesystem::path& file);
    // How many times a file was decoded for this cache.
    int decodeCount() const { return decodes_.load(); }
    // True while a background decode runs or waits.
    bool isDecoding() const;

signals:
    void imageReady();

private:
    struct Entry {
        QImage image;
        std::filesystem::file_time_type modifiedAt;
    };
    // What tells a file's versions apart: its modification time and, for a remembered failure, what
    // else a fix (a change of mode, a copy over it) moves.
    struct FileStamp {
        std::filesystem::file_time_type modifiedAt;
        std::int64_t changedAt = 0;  // nanoseconds
        std::uintmax_t size = 0;
        bool exists = false;
        friend bool operator==(const FileStamp&, const FileStamp&) = default;
    };
    struct Failure {
        FileStamp stamp;
        TimePoint at;
        std::optional<std::string> problem;
    };
    using Key = std::pair<QString, std::filesystem::file_time_type>;

    static FileStamp stampOf(const std::filesystem::path& file);
    // Called with the lock held.
    const Failure* recentFailure(const QString& path, const FileStamp& stamp) const;
    std::optional<std::string> rememberFailure(const std::filesystem::path& file, const FileStamp& stamp);
    void decodeInBackground(const std::filesystem::path& file, const Key& key, const FileStamp& stamp);
    void store(const Key& key, const QImage& decoded);

    const int longSide_;
    const Decoding decoding_;
    const Decoder decoder_;
    const std::shared_ptr<const Clock> clock_;
    std::atomic<int> decodes_{0};
    mutable std::mutex lock_;
    std::condition_variable decoded_;  // a decode of a pending key ended
    QCache<QString, Entry> entries_;
    std::set<Key> pending_;
    QCache<QString, Failure> failed_{maxFailedFiles};  // each costs 1
    QThreadPool decoders_;  // last: destroyed first, it waits for the decodes that use the rest
};

}  // namespace vantrel::app
