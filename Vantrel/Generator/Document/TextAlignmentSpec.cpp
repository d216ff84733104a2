/*
 * One constant table pairs each alignment with its coded string, and listing, naming, parsing and
 * JSON reading all go through it, so the two directions of the mapping cannot drift apart. The
 * symbol names come from a separate switch.
 */
#include "Vantrel/Generator/Document/TextAlignmentSpec.hpp"

#include "Vantrel/Generator/Document/RawValues.hpp"

namespace vantrel::app {

namespace {

constexpr RawValues<TextAlignmentSpec, 3> kAlignments{{{
    {TextAlignmentSpec::leading, "leading"},
    {TextAlignmentSpec::center, "center"},
    {TextAlignmentSpec::trailing, "trailing"},
}}};

}  // namespace

std::array<TextAlignmentSpec, 3> allTextAlignments() {
    return kAlignments.all();
}

std::string_view rawValue(TextAlignmentSpec alignment) {
    return kAlignments.raw(alignment);
}

std::optional<TextAlignmentSpec> textAlignmentFromRaw(std::string_view raw) {
    return kAlignments.parse(raw);
}

std::string_view systemImage(TextAlignmentSpec alignment) {
    switch (alignment) {
        case TextAlignmentSpec::leading:
            return "text.alignleft";
        case TextAlignmentSpec::center:
            return "text.aligncenter";
        case TextAlignmentSpec::trailing:
            return "text.alignright";
    }
    // Reached only by a value outside the three enumerators, such as an integer cast to the enum;
    // the caller then gets an empty view.
    return {};
}

TextAlignmentSpec readTextAlignment(const JSONReader& reader) {
    return kAlignments.read(reader);
}

}  // namespace vantrel::app
