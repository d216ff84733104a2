// Vantrel/Generator/Document/CanvasLayerKind.hpp
//
// The typed content of a layer: a text, a picture, a phone (a Mac window on a Mac canvas) or an iPad.
// Coding form: {"kind": "text" | "image" | "phoneFrame" | "iPadFrame", "payload": the spec "kind"
// names}; a payload that is not that spec fails the whole document.
//
// Errors: readCanvasLayerKind throws JSONDecodeError. Thread-safety: values.
#pragma once

#include <variant>

#include "Core/Foundation/JSON.hpp"
#include "Vantrel/Generator/Document/DeviceFrameSpec.hpp"
#include "Vantrel/Generator/Document/ImageSpec.hpp"
#include "Vantrel/Generator/Document/TextSpec.hpp"

namespace vantrel::app {

using CanvasLayerKind = std::variant<TextSpec, ImageSpec, PhoneFrameSpec, IPadFrameSpec>;

JSON toJSON(const CanvasLayerKind& kind);
CanvasLayerKind readCanvasLayerKind(const JSONReader& reader);

}  // namespace vantrel::app
