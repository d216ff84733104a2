// Vantrel/Canvas/CanvasImageCache.hpp
//
// The process's decoded pictures by file path, so a repaint never decodes again. A lookup reads the
// file's modification time (the distant past when it cannot be read): an entry of that path and time
// is returned as it is (the same image); otherwise the file is decoded (ImageDecoder) and replaces the
// entry. A file that does not decode gives nothing and leaves the cache as it was, so a deleted file's
// old entry stays and is ignored while its time differs. Entries cost their decoded bytes; past the cap
// (512 MiB) the least recently used leave.
//
// Thread-safety: any thread; decoding runs outside the lock, so two lookups of one changed file may both
// decode it, and the later store wins.
#pragma once

#include <filesystem>
#include <mutex>
#include <optional>

#include <QCache>
#include <QImage>
#include <QString>

namespace vantrel::app {

class CanvasImageCache {
public:
    static constexpr qsizetype defaultCapacityBytes = 512LL * 1024 * 1024;

    static CanvasImageCache& shared();
    explicit CanvasImageCache(qsizetype capacityBytes = defaultCapacityBytes);

    std::optional<QImage> image(const std::filesystem::path& file);

private:
    struct Entry {
        QImage image;
        std::filesystem::file_time_type modifiedAt;
    };

    std::mutex lock_;
    QCache<QString, Entry> entries_;
};

}  // namespace vantrel::app
