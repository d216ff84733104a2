// Vantrel/Generator/Document/TextSpec.hpp
//
// The content of a text layer: the text (line breaks allowed), typeface, size, weight and colour in
// canvas pixels and hex, the alignment, and the extra space between lines and between characters. In
// the coding form all eight keys are required and always written; enumerations are their raw values.
//
// Errors: from_json throws JSONDecodeError. Thread-safety: values.
#pragma once

#include <string>

#include "Core/Foundation/JSON.hpp"
#include "Vantrel/Generator/Document/TextAlignmentSpec.hpp"
#include "Vantrel/Generator/Document/TextFontFamily.hpp"
#include "Vantrel/Generator/Document/TextFontWeight.hpp"

namespace vantrel::app {

struct TextSpec {
    std::string content;
    TextFontFamily fontFamily = TextFontFamily::sfPro;
    double fontSize = 0;
    TextFontWeight fontWeight = TextFontWeight::regular;
    std::string foregroundHex;
    TextAlignmentSpec alignment = TextAlignmentSpec::leading;
    double lineSpacing = 0;
    double letterSpacing = 0;

    friend bool operator==(const TextSpec&, const TextSpec&) = default;
};

JSON toJSON(const TextSpec& spec);
void from_json(const JSONReader& reader, TextSpec& spec);

}  // namespace vantrel::app
