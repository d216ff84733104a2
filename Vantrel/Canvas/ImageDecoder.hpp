// Vantrel/Canvas/ImageDecoder.hpp
//
// Reads picture files for drawing: through QImageReader (every format Qt's plugins read, WebP
// included, turned upright by their orientation), HEIC and HEIF through libheif. The long side is
// decoded at most `longSide` pixels, 4096 unless the caller asks for less (SVG is drawn at 2880 or
// that), so a 48-megapixel photo stays under Qt's allocation limit and decodes quickly. Pixels come
// out in sRGB, premultiplied, whatever profile the file carries: QPainter does not convert colour
// spaces.
//
// A drawing (SVG, SVGZ) is read from its own bytes (at most 32 MiB unpacked), never by its file name,
// and its <image> elements are left out unless they hold a data: picture that is no drawing itself:
// nothing a picture names is ever opened (Qt's SVG reader would open any file, a pipe or a device
// included, and wait on it for good).
//
// Errors: none; a file that cannot be read, or is not a regular file (a pipe, a device: never opened),
// gives a null image or no size.
//
// Thread-safety: any thread.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include <QImage>
#include <QSize>

namespace vantrel::app {

struct ImageDecoder {
    static constexpr int maxLongSide = 4096;
    static constexpr int vectorLongSide = 2880;

    static QImage decode(const std::filesystem::path& file, int longSide = maxLongSide);
    // Why a file gave no picture, as a sentence naming it: not a regular file, not readable, not a
    // format read here, or not decodable (damaged, or too large for the memory left).
    static std::string whyUnreadable(const std::filesystem::path& file);
    // The upright pixel size of the file as stored.
    static std::optional<QSize> size(const std::filesystem::path& file);
    // The upright pixel size decode() gives the file at `longSide`.
    static std::optional<QSize> decodedSize(const std::filesystem::path& file, int longSide = maxLongSide);
};

}  // namespace vantrel::app
