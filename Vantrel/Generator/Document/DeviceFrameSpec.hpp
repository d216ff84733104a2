// Vantrel/Generator/Document/DeviceFrameSpec.hpp
//
// The contents of the two device layers, one shape with a flag each: a phone (its island cut-out)
// and an iPad (its front camera), with the screenshot on the screen (none shows a placeholder), the
// body colour and the opacity of the drop shadow. The coding form leaves out an absent
// "screenshotURL".
//
// Errors: from_json throws JSONDecodeError. Thread-safety: values.
#pragma once

#include <optional>

#include "Core/Foundation/JSON.hpp"
#include "Vantrel/Generator/Document/DeviceFrameColor.hpp"
#include "Vantrel/Generator/Document/FileURL.hpp"

namespace vantrel::app {

struct PhoneFrameSpec {
    std::optional<FileURL> screenshotURL;
    DeviceFrameColor deviceColor = DeviceFrameColor::black;
    bool hasDynamicIsland = true;
    double shadowOpacity = 0;

    friend bool operator==(const PhoneFrameSpec&, const PhoneFrameSpec&) = default;
};

struct IPadFrameSpec {
    std::optional<FileURL> screenshotURL;
    DeviceFrameColor deviceColor = DeviceFrameColor::silver;
    bool hasFrontCamera = true;
    double shadowOpacity = 0;

    friend bool operator==(const IPadFrameSpec&, const IPadFrameSpec&) = default;
};

JSON toJSON(const PhoneFrameSpec& spec);
void from_json(const JSONReader& reader, PhoneFrameSpec& spec);
JSON toJSON(const IPadFrameSpec& spec);
void from_json(const JSONReader& reader, IPadFrameSpec& spec);

}  // namespace vantrel::app
