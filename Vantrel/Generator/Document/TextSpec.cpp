/*
 * Writes a text layer's content to JSON and reads it back under the same eight keys, so a key
 * renamed in one function has to be renamed in the other. Enumerations leave through rawValue()
 * and return through their own read functions.
 */
#include "Vantrel/Generator/Document/TextSpec.hpp"

namespace vantrel::app {

JSON toJSON(const TextSpec& spec) {
    return {
        {"content", spec.content},
        {"fontFamily", rawValue(spec.fontFamily)},
        {"fontSize", spec.fontSize},
        {"fontWeight", rawValue(spec.fontWeight)},
        {"foregroundHex", spec.foregroundHex},
        {"alignment", rawValue(spec.alignment)},
        {"lineSpacing", spec.lineSpacing},
        {"letterSpacing", spec.letterSpacing},
    };
}

void from_json(const JSONReader& reader, TextSpec& spec) {
    // Fields go straight into the caller's spec one by one, so when a later key throws, the
    // earlier fields already hold their new values.
    spec.content = reader.get<std::string>("content");
    spec.fontFamily = readTextFontFamily(reader.required("fontFamily"));
    spec.fontSize = reader.get<double>("fontSize");
    spec.fontWeight = readTextFontWeight(reader.required("fontWeight"));
    spec.foregroundHex = reader.get<std::string>("foregroundHex");
    spec.alignment = readTextAlignment(reader.required("alignment"));
    spec.lineSpacing = reader.get<double>("lineSpacing");
    spec.letterSpacing = reader.get<double>("letterSpacing");
}

}  // namespace vantrel::app
