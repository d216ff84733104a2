#include "Vantrel/Canvas/QtCanvasRasterizer.hpp"

#include "Vantrel/Canvas/CanvasRenderer.hpp"
#include "Vantrel/Canvas/ImageDecoder.hpp"
#include "Vantrel/Canvas/PNGWriter.hpp"

namespace vantrel::app {

QtCanvasRasterizer::QtCanvasRasterizer(std::shared_future<void> fontsRegistered, CanvasImageCache& images)
    : fontsRegistered_(std::move(fontsRegistered)), images_(images) {}

std::string QtCanvasRasterizer::renderPNG(const CanvasState& state) {
    if (fontsRegistered_.valid())
        fontsRegistered_.wait();
    return PNGWriter::encode(CanvasRenderer::render(state, 1, std::nullopt, images_));
}

std::optional<QSize> QtCanvasRasterizer::imageSize(const std::filesystem::path& file) {
    return ImageDecoder::size(file);
}

}  // namespace vantrel::app
