/*
 * Maps each body colour to its stored name, its label and the colour to paint. The stored names go
 * through one table that serves writing, parsing and listing, while labels and paint values come
 * from switches, so a new colour has to be added in all three places.
 */
#include "Vantrel/Generator/Document/DeviceFrameColor.hpp"

#include "Vantrel/Generator/Document/RawValues.hpp"

namespace vantrel::app {

namespace {

// The texts are the document form and are separate from the labels: deepPurple is stored as
// "deepPurple" but shown as "Deep Purple".
constexpr RawValues<DeviceFrameColor, 4> kColors{{{
    {DeviceFrameColor::black, "black"},
    {DeviceFrameColor::silver, "silver"},
    {DeviceFrameColor::gold, "gold"},
    {DeviceFrameColor::deepPurple, "deepPurple"},
}}};

}  // namespace

std::array<DeviceFrameColor, 4> allDeviceFrameColors() {
    return kColors.all();
}

std::string_view rawValue(DeviceFrameColor color) {
    return kColors.raw(color);
}

std::optional<DeviceFrameColor> deviceFrameColorFromRaw(std::string_view raw) {
    return kColors.parse(raw);
}

std::string_view displayName(DeviceFrameColor color) {
    switch (color) {
        case DeviceFrameColor::black:
            return "Black";
        case DeviceFrameColor::silver:
            return "Silver";
        case DeviceFrameColor::gold:
            return "Gold";
        case DeviceFrameColor::deepPurple:
            return "Deep Purple";
    }
    return {};
}

// Components are fractions from 0 to 1, the last being the opacity. Gold's 0.93, 0.83, 0.65 is
// about 237, 212, 166 on a 0 to 255 scale.
HexColor frameColor(DeviceFrameColor color) {
    switch (color) {
        case DeviceFrameColor::black:
            return {0, 0, 0, 1};
        case DeviceFrameColor::silver:
            return {0.85, 0.85, 0.86, 1};
        case DeviceFrameColor::gold:
            return {0.93, 0.83, 0.65, 1};
        case DeviceFrameColor::deepPurple:
            return {0.36, 0.31, 0.45, 1};
    }
    return {};
}

DeviceFrameColor readDeviceFrameColor(const JSONReader& reader) {
    return kColors.read(reader);
}

}  // namespace vantrel::app
