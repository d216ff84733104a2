/*
 * Serves the content mode's stored texts from one table, whose order is also the order of the list
 * of modes.
 */
#include "Vantrel/Generator/Document/ImageContentMode.hpp"

#include "Vantrel/Generator/Document/RawValues.hpp"

namespace vantrel::app {

namespace {

// A new mode needs an entry here, a larger count here and in allImageContentModes, and its own
// name in displayName.
constexpr RawValues<ImageContentMode, 2> kModes{{{
    {ImageContentMode::fit, "fit"},
    {ImageContentMode::fill, "fill"},
}}};

}  // namespace

std::array<ImageContentMode, 2> allImageContentModes() {
    return kModes.all();
}

std::string_view rawValue(ImageContentMode mode) {
    return kModes.raw(mode);
}

std::optional<ImageContentMode> imageContentModeFromRaw(std::string_view raw) {
    return kModes.parse(raw);
}

std::string_view displayName(ImageContentMode mode) {
    return mode == ImageContentMode::fit ? "Fit" : "Fill";
}

ImageContentMode readImageContentMode(const JSONReader& reader) {
    return kModes.read(reader);
}

}  // namespace vantrel::app
