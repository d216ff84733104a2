// Vantrel/Generator/LayerBindings.cpp
#include "Vantrel/Generator/LayerBindings.hpp"

#include <algorithm>

namespace vantrel::app::LayerBindings {

namespace {

// The other side of a locked box when one side becomes `edited` (already at least 1).
void resize(CanvasLayer& layer, double edited, double CanvasLayer::*side, double CanvasLayer::*other) {
    if (layer.aspectLocked && layer.*side > 0)
        layer.*other = std::max(layer.*other / layer.*side * edited, 1.0);
    layer.*side = edited;
}

ValueBinding<double> sizeBinding(GeneratorViewModel& model, double fallback, double CanvasLayer::*side,
                                 double CanvasLayer::*other) {
    return {[&model, side, fallback] {
                const auto selected = model.selectedLayer();
                return selected ? (*selected).*side : fallback;
            },
            [&model, side, other](double value) {
                const double edited = std::max(value, 1.0);
                editSelectedLayer(model, [&](CanvasLayer& layer) {
                    const auto before = layer;
                    resize(layer, edited, side, other);
                    return !(layer == before);
                });
            }};
}

}  // namespace

void editSelectedLayer(GeneratorViewModel& model, const std::function<bool(CanvasLayer&)>& change) {
    const auto& selected = model.selectedLayerId();
    if (!selected)
        return;
    auto canvas = model.activeCanvas();
    const auto found = std::find_if(canvas.layers.begin(), canvas.layers.end(),
                                    [&](const CanvasLayer& layer) { return layer.id == *selected; });
    if (found == canvas.layers.end() || !change(*found))
        return;
    model.setActiveCanvas(std::move(canvas));
}

ValueBinding<std::string> name(GeneratorViewModel& model) {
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

ValueBinding<double> layer(GeneratorViewModel& model, double CanvasLayer::*field, double fallback) {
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

ValueBinding<double> width(GeneratorViewModel& model, double fallback) {
    return sizeBinding(model, fallback, &CanvasLayer::width, &CanvasLayer::height);
}

ValueBinding<double> height(GeneratorViewModel& model, double fallback) {
    return sizeBinding(model, fallback, &CanvasLayer::height, &CanvasLayer::width);
}

void toggleAspectLock(GeneratorViewModel& model) {
    editSelectedLayer(model, [](CanvasLayer& layer) {
        layer.aspectLocked = !layer.aspectLocked;
        return true;
    });
}

}  // namespace vantrel::app::LayerBindings
