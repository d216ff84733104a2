// Vantrel/Generator/CanvasRasterizer.hpp
//
// The seam through which the logic gets pixels: a design drawn at its kind's pixel size, with no
// selection, as the bytes of a PNG file, and the pixel size of an image file. The renderer's library
// (Vantrel/Canvas) holds the real one; tests use a fake.
//
// Errors: renderPNG throws std::runtime_error when the image cannot be made or encoded; imageSize
// gives none for a file that is missing or not a readable image.
//
// Thread-safety: implementations may be called from any thread.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include <QSize>

#include "Vantrel/Generator/Document/CanvasState.hpp"

namespace vantrel::app {

class CanvasRasterizer {
public:
    virtual ~CanvasRasterizer() = default;
    virtual std::string renderPNG(const CanvasState& state) = 0;
    virtual std::optional<QSize> imageSize(const std::filesystem::path& file) = 0;
};

}  // namespace vantrel::app
