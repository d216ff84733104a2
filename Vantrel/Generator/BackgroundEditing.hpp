// Vantrel/Generator/BackgroundEditing.hpp
//
// The inspector's edits of the active canvas's background. The kind switch keeps what it can: a
// solid colour becomes a gradient from that colour to itself at 135°, a gradient becomes its top
// colour, an image becomes black (the primary colour of an image is "#000000"); switching to the kind
// already shown changes nothing, and "image" asks for a file, a cancel keeping the background. Colour
// and angle edits build a whole background of the row's kind from the values the row was drawn with
// plus the one changed value.
//
// Thread-safety: GUI thread only, like the model.
#pragma once

#include <string>
#include <string_view>

#include "Vantrel/Foundation/FilePicker.hpp"
#include "Vantrel/Generator/Document/HexColor.hpp"
#include "Vantrel/Generator/Editing/ValueBinding.hpp"
#include "Vantrel/Generator/SlideEditing.hpp"

namespace vantrel::app::BackgroundEditing {

inline constexpr double switchedGradientAngle = 135;

// "solid", "gradient" or "image".
std::string kindName(const CanvasBackground& background);
std::string primaryHex(const CanvasBackground& background);
// Writes the background into the active canvas when it differs from the one there.
void store(SlideEditing& model, CanvasBackground background);
void setKind(SlideEditing& model, std::string_view kind, FilePicker& picker);

ValueBinding<HexColor> solidColor(SlideEditing& model, const SolidBackground& drawn);
ValueBinding<HexColor> gradientTop(SlideEditing& model, const GradientBackground& drawn);
ValueBinding<HexColor> gradientBottom(SlideEditing& model, const GradientBackground& drawn);
ValueBinding<double> gradientAngle(SlideEditing& model, const GradientBackground& drawn);

}  // namespace vantrel::app::BackgroundEditing
