// Vantrel/Generator/LayerBindings.cpp
#include "Vantrel/Generator/LayerBindings.hpp"

#include <algorithm>
#include <string>

namespace vantrel::app::LayerBindings {

namespace {

constexpr int kCanvasSidesPerLayerSide = 4;

// Sets one side to `value` (at least 1, at most `limit`) and, on a locked box, the other side by the
// ratio, both within the limit. True when the limit cut the value.
bool resize(CanvasLayer& layer, double value, double limit, double CanvasLayer::*side,
            double CanvasLayer::*other) {
    // A value below 1 is raised without counting as clamped; only going over the limit does. The
    // limit itself must be at least 1, or std::clamp has no valid range.
    double edited = std::clamp(value, 1.0, limit);
    bool clamped = value > limit;
    if (layer.aspectLocked && layer.*side > 0) {
        // The ratio comes from the stored sides, so neither may be overwritten before this line.
        // The floor of 1 wins over the ratio: 200 × 1 edited to 100 would give 0.5 and gets 1.
        double follower = std::max(layer.*other / layer.*side * edited, 1.0);
        if (follower > limit) {
            // The follower hit the limit first, so the edited side is worked back from it. With a
            // limit of 4000, a 100 × 400 layer set to 2000 would need 8000; it becomes 1000 ×
            // 4000. The divisor cannot be 0 here, since a follower above the limit needs a
            // positive stored side.
            edited = std::max(layer.*side / layer.*other * limit, 1.0);
            follower = limit;
            clamped = true;
        }
        layer.*other = follower;
    }
    layer.*side = edited;
    return clamped;
}

ValueBinding<double> sizeBinding(SlideEditing& model, double fallback, double CanvasLayer::*side,
                                 double CanvasLayer::*other, ClampedHandler clamped) {
    // Both closures hold the model by reference, so it must outlive the binding.
    return {[&model, side, fallback] {
                const auto selected = model.selectedLayer();
                return selected ? (*selected).*side : fallback;
            },
            [&model, side, other, clamped](double value) {
                // The limit is looked up on each write, so a binding made earlier follows a change
                // of canvas kind.
                const double limit = maxLayerSide(model.activeCanvas().kind);
                bool cut = false;
                editSelectedLayer(model, [&](CanvasLayer& layer) {
                    // The whole layer is compared because resize may change two sides, or none: a
                    // layer already at the limit given a larger value stays as it is, yet still
                    // reports the cut.
                    const auto before = layer;
                    cut = resize(layer, value, limit, side, other);
                    return !(layer == before);
                });
                if (clamped)
                    clamped(cut);
            }};
}

}  // namespace

void editSelectedLayer(SlideEditing& model, const std::function<bool(CanvasLayer&)>& change) {
    const auto& selected = model.selectedLayerId();
    if (!selected)
        return;
    // The change works on this copy, so whatever it altered is dropped if it then returns false.
    auto canvas = model.activeCanvas();
    const auto found = std::find_if(canvas.layers.begin(), canvas.layers.end(),
                                    [&](const CanvasLayer& layer) { return layer.id == *selected; });
    if (found == canvas.layers.end() || !change(*found))
        return;
    model.setActiveCanvas(std::move(canvas));
}

ValueBinding<std::string> name(SlideEditing& model) {
    return {[&model] {
                const auto selected = model.selectedLayer();
                return selected ? selected->name : std::string();
            },
            [&model](std::string value) {
                editSelectedLayer(model, [&](CanvasLayer& layer) {
                    if (layer.name == value)
                        return false;
                    layer.name = std::move(value);
                    return true;
                });
            }};
}

ValueBinding<double> layer(SlideEditing& model, double CanvasLayer::*field, double fallback) {
    return {[&model, field, fallback] {
                const auto selected = model.selectedLayer();
                return selected ? (*selected).*field : fallback;
            },
            [&model, field](double value) {
                editSelectedLayer(model, [&](CanvasLayer& layer) {
                    if (layer.*field == value)
                        return false;
                    layer.*field = value;
                    return true;
                });
            }};
}

double maxLayerSide(CanvasKind kind) {
    const QSize canvas = pixelSize(kind);
    return static_cast<double>(kCanvasSidesPerLayerSide * std::max(canvas.width(), canvas.height()));
}

std::string sizeLimitNotice(CanvasKind kind) {
    // The cast to an integer keeps std::to_string from printing six decimals, as in "8000.000000".
    return "W and H stop at " + std::to_string(static_cast<long long>(maxLayerSide(kind))) +
           ", four times the canvas's longest side.";
}

ValueBinding<double> width(SlideEditing& model, double fallback, ClampedHandler clamped) {
    return sizeBinding(model, fallback, &CanvasLayer::width, &CanvasLayer::height, std::move(clamped));
}

ValueBinding<double> height(SlideEditing& model, double fallback, ClampedHandler clamped) {
    return sizeBinding(model, fallback, &CanvasLayer::height, &CanvasLayer::width, std::move(clamped));
}

void toggleAspectLock(SlideEditing& model) {
    editSelectedLayer(model, [](CanvasLayer& layer) {
        layer.aspectLocked = !layer.aspectLocked;
        return true;
    });
}

}  // namespace vantrel::app::LayerBindings
