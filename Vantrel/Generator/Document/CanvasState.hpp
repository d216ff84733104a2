// Vantrel/Generator/Document/CanvasState.hpp
//
// One screenshot design as a value: the device kind (which fixes the image's pixel size), the
// background, and the layers in painting order (the first is painted first, at the bottom). Layer ids
// are unique within a canvas. Designs live in memory; the coding form below is their document format,
// and reading what writing wrote gives an equal value.
//
// Coding form: {"kind": CanvasKind raw value (absent or null: "iPhone69"), "background": object,
// "layers": array (may be empty)}. Keys not listed are ignored. A missing, null or mistyped required
// key, an unknown enumeration value anywhere, or a payload that is not the spec its tag names fails the
// whole document with one JSONDecodeError. Writing a non-finite number throws JSONEncodeError.
//
// Thread-safety: values.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Core/Foundation/JSON.hpp"
#include "Vantrel/Generator/Document/CanvasBackground.hpp"
#include "Vantrel/Generator/Document/CanvasKind.hpp"
#include "Vantrel/Generator/Document/CanvasLayer.hpp"

namespace vantrel::app {

struct CanvasState {
    CanvasKind kind = CanvasKind::iPhone69;
    CanvasBackground background;
    std::vector<CanvasLayer> layers;

    // The first layer with that id.
    const CanvasLayer* layer(const LayerId& id) const;

    std::string encoded() const;
    static CanvasState decoded(std::string_view json);

    friend bool operator==(const CanvasState&, const CanvasState&) = default;
};

JSON toJSON(const CanvasState& state);
void from_json(const JSONReader& reader, CanvasState& state);

}  // namespace vantrel::app
