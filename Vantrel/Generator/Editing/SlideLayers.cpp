/*
 * Creates, copies and reorders canvas layers. The creating functions take the canvas size from
 * pixelSize(), centre the box by halving the space left over, and return the layer for the caller
 * to insert; newImageLayer() gets its box from imageLayerSize(). move() instead changes the given
 * canvas in place. New and duplicated layers get a fresh id, because move() finds its layer by id.
 */
#include "Vantrel/Generator/Editing/SlideLayers.hpp"

#include <algorithm>

namespace vantrel::app::SlideLayers {

CanvasLayer newTextLayer(CanvasKind kind) {
    const auto size = pixelSize(kind);
    CanvasLayer layer;
    layer.id = QUuid::createUuid();
    layer.name = "Text";
    layer.kind = TextSpec{"New text", TextFontFamily::sfPro,     80, TextFontWeight::bold,
                          "#FFFFFF",  TextAlignmentSpec::center, 0,  0};
    layer.width = 800;
    layer.height = 200;
    // On a 1290 × 2796 canvas this gives x = 245 and y = 1298. A canvas narrower than the box
    // gives a negative x, and the layer then sticks out equally on both sides.
    layer.x = (size.width() - layer.width) * 0.5;
    layer.y = (size.height() - layer.height) * 0.5;
    return layer;
}

QSizeF imageLayerSize(const std::optional<QSize>& imageSize, double canvasWidth, double canvasHeight) {
    const double base = 0.25 * std::max(canvasWidth, canvasHeight);
    if (!imageSize || imageSize->isEmpty())
        return {base, base};
    // Held as a double so that the aspect is not an integer division, which would turn 1000 / 3000
    // into 0.
    const double height = imageSize->height();
    const double aspect = height <= 1 ? imageSize->width() : imageSize->width() / height;
    // On a 1290 × 2796 canvas the base is 699: a 4000 × 2000 picture becomes 699 × 349.5 and a
    // 1000 × 2000 one 349.5 × 699.
    if (aspect >= 1)
        return {base, base / aspect};
    return {base * aspect, base};
}

CanvasLayer newImageLayer(const FileURL& url, const std::optional<std::string>& name,
                          const std::optional<QSize>& imageSize, CanvasKind kind) {
    const auto canvas = pixelSize(kind);
    const auto size = imageLayerSize(imageSize, canvas.width(), canvas.height());
    CanvasLayer layer;
    layer.id = QUuid::createUuid();
    layer.name = name.value_or("Image");
    layer.kind = ImageSpec{url, ImageContentMode::fit, 0};
    layer.width = size.width();
    layer.height = size.height();
    layer.x = (canvas.width() - layer.width) * 0.5;
    layer.y = (canvas.height() - layer.height) * 0.5;
    return layer;
}

CanvasLayer duplicated(const CanvasLayer& layer) {
    auto copy = layer;
    copy.id = QUuid::createUuid();
    copy.name = layer.name + " copy";
    copy.x += 60;
    copy.y += 60;
    copy.aspectLocked = false;
    return copy;
}

bool move(CanvasState& canvas, const LayerId& id, int step) {
    auto& layers = canvas.layers;
    const auto found = std::find_if(layers.begin(), layers.end(), [&](const auto& l) { return l.id == id; });
    if (found == layers.end())
        return false;
    const auto index = static_cast<long>(found - layers.begin());
    // Signed arithmetic lets a step run past the front before clamping: index 1 with step −3 is −2
    // and becomes 0. The list holds at least the layer just found, so the upper bound is never
    // below 0.
    const auto target = std::clamp(index + step, 0L, static_cast<long>(layers.size()) - 1);
    if (target == index)
        return false;
    // The layer is moved out first because erasing destroys its slot and invalidates the iterator.
    // The target then counts in the shortened list: moving A by 2 in A B C D leaves B C D, and
    // inserting at 2 gives B C A D. A target at the last place equals the new end, where inserting
    // is still valid.
    auto layer = std::move(*found);
    layers.erase(found);
    layers.insert(layers.begin() + target, std::move(layer));
    return true;
}

}  // namespace vantrel::app::SlideLayers
