// Vantrel/Generator/LayerBindings.hpp
//
// The inspector's bindings to the selected layer of a slide's active canvas. A read finds the selected
// layer again and returns the fallback when there is none, or when the layer is of another kind than a
// kind-specific binding edits. A write changes that one field in a copy of the active canvas and
// assigns the canvas back, so in variant mode only the edited locale changes; with no selection, a
// layer of another kind, or a value equal to the stored one, nothing is written (a variant's copy is
// not made by merely showing it). Nothing is clamped except the size (at least 1 on each side).
//
// The size bindings keep the ratio while the layer's aspect lock is on, taken from the layer's size at
// the moment of the edit: W 300 on 200 × 100 gives H 150; a stored side of 0 changes only the edited
// side. No side goes past maxLayerSide (four times the canvas's longest side): a larger value, or a
// locked side that would follow past it, stops there with the ratio kept, and `clamped` hears true;
// every other write makes it hear false.
//
// Thread-safety: GUI thread only, like the model.
#pragma once

#include <functional>
#include <string>
#include <variant>

#include "Vantrel/Generator/Document/HexColor.hpp"
#include "Vantrel/Generator/Editing/ValueBinding.hpp"
#include "Vantrel/Generator/SlideEditing.hpp"

namespace vantrel::app::LayerBindings {

// Applies `change` to the selected layer in a copy of the active canvas and writes it back when the
// change reports that it changed something.
void editSelectedLayer(SlideEditing& model, const std::function<bool(CanvasLayer&)>& change);

ValueBinding<std::string> name(SlideEditing& model);
ValueBinding<double> layer(SlideEditing& model, double CanvasLayer::*field, double fallback);
// The longest side a layer may have on a canvas of this kind, and the words that say so.
double maxLayerSide(CanvasKind kind);
std::string sizeLimitNotice(CanvasKind kind);

using ClampedHandler = std::function<void(bool clamped)>;
ValueBinding<double> width(SlideEditing& model, double fallback, ClampedHandler clamped = {});
ValueBinding<double> height(SlideEditing& model, double fallback, ClampedHandler clamped = {});
void toggleAspectLock(SlideEditing& model);

// One field of the spec of a layer of kind Spec.
template <typename Spec, typename T>
ValueBinding<T> spec(SlideEditing& model, T Spec::*field, T fallback) {
    ValueBinding<T> binding;
    binding.get = [&model, field, fallback] {
        const auto selected = model.selectedLayer();
        if (!selected)
            return fallback;
        const auto* found = std::get_if<Spec>(&selected->kind);
        return found ? (*found).*field : fallback;
    };
    binding.set = [&model, field](T value) {
        editSelectedLayer(model, [&](CanvasLayer& layer) {
            auto* found = std::get_if<Spec>(&layer.kind);
            if (!found || (*found).*field == value)
                return false;
            (*found).*field = value;
            return true;
        });
    };
    return binding;
}

// A hex colour field of a spec: reads the colour of the stored text, writes "#RRGGBB".
template <typename Spec>
ValueBinding<HexColor> specColor(SlideEditing& model, std::string Spec::*field,
                                 const std::string& fallbackHex) {
    const auto text = spec<Spec, std::string>(model, field, fallbackHex);
    return {[text] { return HexColor::fromHex(text.get()); },
            [text](HexColor color) { text.set(color.hexString()); }};
}

}  // namespace vantrel::app::LayerBindings
