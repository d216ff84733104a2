// Vantrel/Canvas/QtCanvasRasterizer.hpp
//
// The real CanvasRasterizer: waits for the program's font registration to end, draws the design with
// CanvasRenderer at its pixel size and encodes it with PNGWriter; image sizes through ImageDecoder. A
// single drawing takes its pictures from `images` (the exports' shared cache); a batch from an image
// cache of its own, without a capacity, decoding with `decoder` (ImageDecoder's when empty).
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
                                CanvasImageCache& images = CanvasImageCache::shared(),
                                CanvasImageCache::Decoder decoder = {});

    std::string renderPNG(const CanvasState& state) override;
    std::optional<QSize> imageSize(const std::filesystem::path& file) override;
    std::uint64_t decodedBytes(const std::filesystem::path& file) override;
    std::unique_ptr<Batch> batch() override;

private:
    class SharedPictures;
    std::string renderPNG(const CanvasState& state, CanvasImageCache& images);

    std::shared_future<void> fontsRegistered_;
    CanvasImageCache& images_;
    CanvasImageCache::Decoder decoder_;
};

}  // namespace vantrel::app
