// Vantrel/Canvas/CanvasImageCache.hpp
//
// The process's decoded pictures by file path, so a repaint never decodes again. A lookup reads the
// file's modification time (the distant past when it cannot be read): an entry of that path and time
// is returned as it is (the same image); otherwise the file is decoded (ImageDecoder, its long side at
// most `longSide`) and replaces the entry. A file that does not decode gives nothing and leaves the
// cache as it was, so a deleted file's old entry stays and is ignored while its time differs. Entries
// cost their decoded bytes; past the capacity the least recently used leave.
//
// A cache that decodes when asked (the exports' shared(), at full size, 512 MiB) decodes on the
// calling thread. One that decodes in the background (the editor's preview(): copies at most
// previewLongSide long, 256 MiB, so a dozen phone photos fit) never does: a picture not yet decoded
// gives nothing, so the layer shows its placeholder, while it decodes on a thread of the cache's own;
// imageReady() follows when it is stored. A file that failed to decode is not tried again until its
// time changes; the last maxFailedFiles such files used are remembered, an older one is tried again.
//
// Thread-safety: any thread. Decoding runs outside the lock, so two lookups of one changed file in a
// cache that decodes when asked may both decode it, and the later store wins. imageReady() is emitted
// on the decoding thread. Destroying a cache waits for its background decodes.
#pragma once

#include <atomic>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <utility>

#include <QCache>
#include <QImage>
#include <QObject>
#include <QString>
#include <QThreadPool>

#include "Vantrel/Canvas/ImageDecoder.hpp"

namespace vantrel::app {

class CanvasImageCache : public QObject {
    Q_OBJECT
public:
    static constexpr qsizetype defaultCapacityBytes = 512LL * 1024 * 1024;
    static constexpr qsizetype previewCapacityBytes = 256LL * 1024 * 1024;
    static constexpr int previewLongSide = 1536;
    static constexpr qsizetype maxFailedFiles = 256;

    enum class Decoding { whenAsked, inBackground };
    using Decoder = std::function<QImage(const std::filesystem::path& file, int longSide)>;

    static CanvasImageCache& shared();
    static CanvasImageCache& preview();
    explicit CanvasImageCache(qsizetype capacityBytes = defaultCapacityBytes,
                              int longSide = ImageDecoder::maxLongSide,
                              Decoding decoding = Decoding::whenAsked, Decoder decoder = {});
    ~CanvasImageCache() override;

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
    using Key = std::pair<QString, std::filesystem::file_time_type>;

    void decodeInBackground(const std::filesystem::path& file, const Key& key);
    void store(const Key& key, const QImage& decoded);

    const int longSide_;
    const Decoding decoding_;
    const Decoder decoder_;
    std::atomic<int> decodes_{0};
    mutable std::mutex lock_;
    QCache<QString, Entry> entries_;
    std::set<Key> pending_;
    QCache<QString, std::filesystem::file_time_type> failed_{maxFailedFiles};  // each costs 1
    QThreadPool decoders_;  // last: destroyed first, it waits for the decodes that use the rest
};

}  // namespace vantrel::app
