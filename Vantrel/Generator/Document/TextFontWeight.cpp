/*
 * One constant table ties each weight to its raw string for listing, parsing and JSON reading. The
 * other two forms are derived: displayName() recases the raw string, and cssWeight() computes from
 * the enumerator's position.
 */
#include "Vantrel/Generator/Document/TextFontWeight.hpp"

#include <cctype>

#include "Vantrel/Generator/Document/RawValues.hpp"

namespace vantrel::app {

namespace {

constexpr RawValues<TextFontWeight, 9> kWeights{{{
    {TextFontWeight::ultraLight, "ultraLight"},
    {TextFontWeight::thin, "thin"},
    {TextFontWeight::light, "light"},
    {TextFontWeight::regular, "regular"},
    {TextFontWeight::medium, "medium"},
    {TextFontWeight::semibold, "semibold"},
    {TextFontWeight::bold, "bold"},
    {TextFontWeight::heavy, "heavy"},
    {TextFontWeight::black, "black"},
}}};

}  // namespace

std::array<TextFontWeight, 9> allTextFontWeights() {
    return kWeights.all();
}

std::string_view rawValue(TextFontWeight weight) {
    return kWeights.raw(weight);
}

std::optional<TextFontWeight> textFontWeightFromRaw(std::string_view raw) {
    return kWeights.parse(raw);
}

std::string displayName(TextFontWeight weight) {
    std::string label(rawValue(weight));
    for (std::size_t i = 0; i < label.size(); ++i) {
        // toupper and tolower are undefined for negative values, which a plain char can hold,
        // hence the unsigned step.
        const auto c = static_cast<unsigned char>(label[i]);
        label[i] = static_cast<char>(i == 0 ? std::toupper(c) : std::tolower(c));
    }
    return label;
}

int cssWeight(TextFontWeight weight) {
    // Relies on the enumerators being declared lightest first with no gaps: ultraLight is 0 and
    // gives 100, regular is 3 and gives 400, black is 8 and gives 900.
    return (static_cast<int>(weight) + 1) * 100;
}

TextFontWeight readTextFontWeight(const JSONReader& reader) {
    return kWeights.read(reader);
}

}  // namespace vantrel::app
