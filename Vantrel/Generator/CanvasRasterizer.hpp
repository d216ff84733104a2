// Vantrel/Generator/CanvasRasterizer.hpp
//
// The seam through which the logic gets pixels: a design drawn at its kind's pixel size, with no
// selection, as the bytes of a PNG file, and the pixel size of an image file. The renderer's library
// (Vantrel/Canvas) holds the real one; tests use a fake.
//
// A batch draws designs that share their pictures, as Export All draws a slide's locales: each picture
// file is decoded once for the batch, by one drawing while the others that need it wait, and held until
// the batch goes; decodedBytes() says what that holding costs. The default batch draws each design
// with renderPNG().
//
// Errors: renderPNG throws std::runtime_error, with the reason, when the image cannot be made or
// encoded or a picture it names is there but does not decode; imageSize gives none, and decodedBytes
// 0, for a file that is missing or not a readable image.
//
// Thread-safety: implementations may be called from any thread; a batch too.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include <QSize>

#include "Vantrel/Generator/Document/CanvasState.hpp"

namespace vantrel::app {

class CanvasRasterizer {
public:
    class Batch {
    public:
        virtual ~Batch() = default;
        virtual std::string renderPNG(const CanvasState& state) = 0;
    };

    virtual ~CanvasRasterizer() = default;
    virtual std::string renderPNG(const CanvasState& state) = 0;
    virtual std::optional<QSize> imageSize(const std::filesystem::path& file) = 0;
    // The bytes a picture file holds decoded for an export.
    virtual std::uint64_t decodedBytes(const std::filesystem::path& file) = 0;
    virtual std::unique_ptr<Batch> batch();
};

}  // namespace vantrel::app
