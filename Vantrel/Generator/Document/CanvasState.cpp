/*
 * Finds layers by id and converts a whole design to and from compact JSON text. encoded() and
 * decoded() wrap the two JSON functions, which hand the background and each layer to their own
 * converters.
 */
#include "Vantrel/Generator/Document/CanvasState.hpp"

#include <algorithm>

namespace vantrel::app {

const CanvasLayer* CanvasState::layer(const LayerId& id) const {
    const auto found =
        std::find_if(layers.begin(), layers.end(), [&](const CanvasLayer& each) { return each.id == id; });
    // The pointer leads into the layers vector: it is null for an unknown id and dangles once the
    // vector reallocates or the state goes.
    return found == layers.end() ? nullptr : &*found;
}

std::string CanvasState::encoded() const {
    return compactJSON(toJSON(*this));
}

CanvasState CanvasState::decoded(std::string_view json) {
    const JSON document = parseJSON(json);
    return JSONReader(document).as<CanvasState>();
}

JSON toJSON(const CanvasState& state) {
    JSON layers = JSON::array();
    // Array order is painting order, so it must be kept.
    for (const auto& layer : state.layers)
        layers.push_back(toJSON(layer));
    return {{"kind", rawValue(state.kind)},
            {"background", toJSON(state.background)},
            {"layers", std::move(layers)}};
}

void from_json(const JSONReader& reader, CanvasState& state) {
    const auto kind = reader.optional("kind");
    state.kind = kind ? readCanvasKind(*kind) : CanvasKind::iPhone69;
    state.background = readCanvasBackground(reader.required("background"));
    state.layers = reader.get<std::vector<CanvasLayer>>("layers");
}

}  // namespace vantrel::app
