// Vantrel/Canvas/CanvasImageCache.hpp
//
// The process's decoded pictures by file path, so a repaint never decodes again. A lookup reads the
// file's modification time (the distant past when it cannot be read): an entry of that path and time
// is returned as it is (the same image); otherwise the file is decoded (ImageDecoder, its long side at
// most `longSide`) and replaces the entry. A file that does not decode gives nothing and leaves the
// cache as it was, so a deleted file's old entry stays and is ignored while its time differs. Entries
// cost their decoded bytes; past the capacity the least recently used leave.
//
// shared() serves the exports, at full size (512 MiB). preview() serves the editor's preview with
// copies at most previewLongSide long (256 MiB): a dozen phone photos fit in it, where at full size
// each would push another out before its next paint.
//
// Thread-safety: any thread; decoding runs outside the lock, so two lookups of one changed file may both
// decode it, and the later store wins.
#pragma once

#include <atomic>
#include <filesystem>
#include <mutex>
#include <optional>

#include <QCache>
#include <QImage>
#include <QString>

#include "Vantrel/Canvas/ImageDecoder.hpp"

namespace vantrel::app {

class CanvasImageCache {
public:
    static constexpr qsizetype defaultCapacityBytes = 512LL * 1024 * 1024;
    static constexpr qsizetype previewCapacityBytes = 256LL * 1024 * 1024;
    static constexpr int previewLongSide = 1536;

    static CanvasImageCache& shared();
    static CanvasImageCache& preview();
    explicit CanvasImageCache(qsizetype capacityBytes = defaultCapacityBytes,
                              int longSide = ImageDecoder::maxLongSide);

    std::optional<QImage> image(const std::filesystem::path& file);
    // How many times a file was decoded for this cache.
    int decodeCount() const { return decodes_.load(); }

private:
    struct Entry {
        QImage image;
        std::filesystem::file_time_type modifiedAt;
    };

    const int longSide_;
    std::atomic<int> decodes_{0};
    std::mutex lock_;
    QCache<QString, Entry> entries_;
};

}  // namespace vantrel::app
