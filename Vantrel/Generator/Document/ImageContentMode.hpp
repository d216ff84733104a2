// Vantrel/Generator/Document/ImageContentMode.hpp
//
// How a picture meets its layer's box: fit shows all of it, fill covers the box and is cut to it.
//
// Thread-safety: constant tables.
#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "Core/Foundation/JSON.hpp"

namespace vantrel::app {

enum class ImageContentMode { fit, fill };

std::array<ImageContentMode, 2> allImageContentModes();
std::string_view rawValue(ImageContentMode mode);
std::optional<ImageContentMode> imageContentModeFromRaw(std::string_view raw);
// "Fit", "Fill".
std::string_view displayName(ImageContentMode mode);
ImageContentMode readImageContentMode(const JSONReader& reader);

}  // namespace vantrel::app
