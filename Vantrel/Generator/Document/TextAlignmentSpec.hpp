// Vantrel/Generator/Document/TextAlignmentSpec.hpp
//
// How a text layer's lines, and its text block, sit in the layer's box: leading, centred, trailing.
//
// Thread-safety: constant tables.
#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "Core/Foundation/JSON.hpp"

namespace vantrel::app {

enum class TextAlignmentSpec { leading, center, trailing };

std::array<TextAlignmentSpec, 3> allTextAlignments();
std::string_view rawValue(TextAlignmentSpec alignment);
std::optional<TextAlignmentSpec> textAlignmentFromRaw(std::string_view raw);
// "text.alignleft", "text.aligncenter", "text.alignright".
std::string_view systemImage(TextAlignmentSpec alignment);
TextAlignmentSpec readTextAlignment(const JSONReader& reader);

}  // namespace vantrel::app
