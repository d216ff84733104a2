// Vantrel/Canvas/QtCanvasRasterizer.hpp
//
// The real CanvasRasterizer: waits for the program's font registration to end, draws the design with
// CanvasRenderer at its pixel size and encodes it with PNGWriter; image sizes through ImageDecoder.
//
// Thread-safety: any thread.
#pragma once

#include <future>

#include "Vantrel/Canvas/CanvasImageCache.hpp"
#include "Vantrel/Generator/CanvasRasterizer.hpp"

namespace vantrel::app {

class QtCanvasRasterizer final : public CanvasRasterizer {
public:
    explicit QtCanvasRasterizer(std::shared_future<void> fontsRegistered,
                                CanvasImageCache& images = CanvasImageCache::shared());

    std::string renderPNG(const CanvasState& state) override;
    std::optional<QSize> imageSize(const std::filesystem::path& file) override;

private:
    std::shared_future<void> fontsRegistered_;
    CanvasImageCache& images_;
};

}  // namespace vantrel::app
