// Vantrel/Generator/Views/IllustrationThumbnails.hpp
//
// The library sheet's thumbnails: each file decoded off the GUI thread at the cell's height × the
// device pixel ratio (QImageReader scales while decoding) and kept by path and modification time, so
// a changed file is read again and an unchanged one never twice. A file that cannot be read has a
// null image (the cell shows the "photo" placeholder). ready() fires when a batch has been decoded.
//
// Thread-safety: GUI thread only; the decoding runs on the pool.
#pragma once

#include <deque>
#include <filesystem>
#include <map>
#include <vector>

#include <QImage>
#include <QObject>

#include "Vantrel/Foundation/BackgroundOperation.hpp"

namespace vantrel::app {

class IllustrationThumbnails : public QObject {
    Q_OBJECT
public:
    IllustrationThumbnails(int pixelHeight, TaskPool& pool, QObject* parent = nullptr);

    // The decoded image, when there is one for the file as it is now; asks for it otherwise.
    std::optional<QImage> thumbnail(const std::filesystem::path& file);
    static QImage decode(const std::filesystem::path& file, int pixelHeight);

signals:
    void ready();

private:
    struct Key {
        std::filesystem::path file;
        std::filesystem::file_time_type modified;
        friend auto operator<=>(const Key&, const Key&) = default;
    };
    using Decoded = std::vector<std::pair<Key, QImage>>;

    static Key keyOf(const std::filesystem::path& file);
    void decodeWaiting();

    int pixelHeight_;
    std::map<Key, QImage> cache_;
    std::vector<Key> waiting_;
    BackgroundOperation runner_;
};

}  // namespace vantrel::app
