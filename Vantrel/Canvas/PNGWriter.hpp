// Vantrel/Canvas/PNGWriter.hpp
//
// Encodes an image as the bytes of a PNG file tagged as sRGB, at QImageWriter's default compression
// (a quality setting of 90 would write it almost uncompressed).
//
// Errors: std::runtime_error when the image is null or cannot be encoded.
//
// Thread-safety: any thread.
#pragma once

#include <string>

#include <QImage>

namespace vantrel::app {

struct PNGWriter {
    static std::string encode(QImage image);
};

}  // namespace vantrel::app
