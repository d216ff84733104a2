// Vantrel/Generator/Document/TextFontWeight.hpp
//
// The nine weights of a text layer, lightest first; the raw value is the case name and the label its
// first letter in upper case and the rest in lower case ("Ultralight"). cssWeight is the weight's
// number on the 100…900 scale fonts are drawn with.
//
// Thread-safety: constant tables.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "Core/Foundation/JSON.hpp"

namespace vantrel::app {

enum class TextFontWeight { ultraLight, thin, light, regular, medium, semibold, bold, heavy, black };

std::array<TextFontWeight, 9> allTextFontWeights();
std::string_view rawValue(TextFontWeight weight);
std::optional<TextFontWeight> textFontWeightFromRaw(std::string_view raw);
std::string displayName(TextFontWeight weight);
int cssWeight(TextFontWeight weight);
TextFontWeight readTextFontWeight(const JSONReader& reader);

}  // namespace vantrel::app
