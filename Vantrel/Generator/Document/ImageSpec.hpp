// Vantrel/Generator/Document/ImageSpec.hpp
//
// The content of an image layer: the picture (none while the layer waits for one), how it meets the
// box, and the radius of the box's rounded clip. The coding form leaves out an absent "url".
//
// Errors: from_json throws JSONDecodeError. Thread-safety: values.
#pragma once

#include <optional>

#include "Core/Foundation/JSON.hpp"
#include "Vantrel/Generator/Document/FileURL.hpp"
#include "Vantrel/Generator/Document/ImageContentMode.hpp"

namespace vantrel::app {

struct ImageSpec {
    std::optional<FileURL> url;
    ImageContentMode contentMode = ImageContentMode::fit;
    double cornerRadius = 0;

    friend bool operator==(const ImageSpec&, const ImageSpec&) = default;
};

JSON toJSON(const ImageSpec& spec);
void from_json(const JSONReader& reader, ImageSpec& spec);

}  // namespace vantrel::app
