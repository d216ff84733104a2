/*
 * Turns a canvas state into PNG bytes: wait for the fonts, render at scale 1, encode. Single
 * drawings and batches run through the same private renderPNG() and differ in the image cache they
 * hand it. A batch keeps its cache for as long as it lives, so its drawings can reuse pictures
 * already decoded.
 */
#include "Vantrel/Canvas/QtCanvasRasterizer.hpp"

#include <limits>

#include "Vantrel/Canvas/CanvasRenderer.hpp"
#include "Vantrel/Canvas/ImageDecoder.hpp"
#include "Vantrel/Canvas/PNGWriter.hpp"

namespace vantrel::app {

namespace {

constexpr std::uint64_t kBytesPerPixel = 4;

}  // namespace

class QtCanvasRasterizer::SharedPictures final : public CanvasRasterizer::Batch {
public:
    // The largest capacity means that no picture is evicted between the drawings of a batch.
    SharedPictures(QtCanvasRasterizer& rasterizer, CanvasImageCache::Decoder decoder)
        : rasterizer_(rasterizer),
          pictures_(std::numeric_limits<qsizetype>::max(), ImageDecoder::maxLongSide,
                    CanvasImageCache::Decoding::whenAsked, std::move(decoder)) {}

    std::string renderPNG(const CanvasState& state) override {
        return rasterizer_.renderPNG(state, pictures_);
    }

private:
    // A reference, so the rasterizer must outlive its batches.
    QtCanvasRasterizer& rasterizer_;
    CanvasImageCache pictures_;
};

QtCanvasRasterizer::QtCanvasRasterizer(std::shared_future<void> fontsRegistered, CanvasImageCache& images,
                                       CanvasImageCache::Decoder decoder)
    : fontsRegistered_(std::move(fontsRegistered)), images_(images), decoder_(std::move(decoder)) {}

std::string QtCanvasRasterizer::renderPNG(const CanvasState& state) {
    return renderPNG(state, images_);
}

std::string QtCanvasRasterizer::renderPNG(const CanvasState& state, CanvasImageCache& images) {
    // A default-constructed future has no state and must not be waited on; with one, there is
    // nothing to wait for.
    if (fontsRegistered_.valid())
        fontsRegistered_.wait();
    return PNGWriter::encode(CanvasRenderer::render(state, 1, std::nullopt, images));
}

std::optional<QSize> QtCanvasRasterizer::imageSize(const std::filesystem::path& file) {
    return ImageDecoder::size(file);
}

std::uint64_t QtCanvasRasterizer::decodedBytes(const std::filesystem::path& file) {
    const auto size = ImageDecoder::decodedSize(file);
    // Widened before multiplying, so large sizes do not overflow int: 1000 × 500 gives 2,000,000
    // bytes. An unreadable size counts as 0.
    return size ? kBytesPerPixel * static_cast<std::uint64_t>(size->width()) *
                      static_cast<std::uint64_t>(size->height())
                : 0;
}

std::unique_ptr<CanvasRasterizer::Batch> QtCanvasRasterizer::batch() {
    return std::make_unique<SharedPictures>(*this, decoder_);
}

}  // namespace vantrel::app
