// Vantrel/Generator/Document/CanvasBackground.hpp
//
// What a design paints under its layers: one colour, a two-colour linear gradient at an angle in
// degrees with y downwards (90 runs from the top edge to the bottom edge, 0 from left to right, the
// line through the canvas centre), or a picture covering the canvas (none yet: a grey placeholder).
//
// Coding form: one flat object, its "kind" ("solid", "gradient", "image") and only that case's keys;
// the keys of other cases are ignored when reading and never written. An absent "url" is left out.
//
// Errors: from_json throws JSONDecodeError. Thread-safety: values.
#pragma once

#include <optional>
#include <string>
#include <variant>

#include "Core/Foundation/JSON.hpp"
#include "Vantrel/Generator/Document/FileURL.hpp"

namespace vantrel::app {

struct SolidBackground {
    std::string hex;
    friend bool operator==(const SolidBackground&, const SolidBackground&) = default;
};

struct GradientBackground {
    std::string topHex;
    std::string bottomHex;
    double angleDegrees = 0;
    friend bool operator==(const GradientBackground&, const GradientBackground&) = default;
};

struct ImageBackground {
    std::optional<FileURL> url;
    friend bool operator==(const ImageBackground&, const ImageBackground&) = default;
};

using CanvasBackground = std::variant<SolidBackground, GradientBackground, ImageBackground>;

JSON toJSON(const CanvasBackground& background);
CanvasBackground readCanvasBackground(const JSONReader& reader);

}  // namespace vantrel::app
