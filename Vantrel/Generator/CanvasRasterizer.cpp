/*
 * Supplies the default batch, which passes each design straight to the rasterizer that made it and
 * keeps nothing between drawings.
 */
#include "Vantrel/Generator/CanvasRasterizer.hpp"

namespace vantrel::app {

namespace {

class OneByOne final : public CanvasRasterizer::Batch {
public:
    explicit OneByOne(CanvasRasterizer& rasterizer) : rasterizer_(rasterizer) {}
    std::string renderPNG(const CanvasState& state) override { return rasterizer_.renderPNG(state); }

private:
    // Borrowed, not owned: the rasterizer must outlive its batch.
    CanvasRasterizer& rasterizer_;
};

}  // namespace

std::unique_ptr<CanvasRasterizer::Batch> CanvasRasterizer::batch() {
    return std::make_unique<OneByOne>(*this);
}

}  // namespace vantrel::app
