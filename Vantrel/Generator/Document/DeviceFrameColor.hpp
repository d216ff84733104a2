// Vantrel/Generator/Document/DeviceFrameColor.hpp
//
// The four body colours of a drawn device, with their labels and their opaque sRGB values.
//
// Thread-safety: constant tables.
#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "Core/Foundation/JSON.hpp"
#include "Vantrel/Generator/Document/HexColor.hpp"

namespace vantrel::app {

enum class DeviceFrameColor { black, silver, gold, deepPurple };

std::array<DeviceFrameColor, 4> allDeviceFrameColors();
std::string_view rawValue(DeviceFrameColor color);
std::optional<DeviceFrameColor> deviceFrameColorFromRaw(std::string_view raw);
// "Black", "Silver", "Gold", "Deep Purple".
std::string_view displayName(DeviceFrameColor color);
HexColor frameColor(DeviceFrameColor color);
DeviceFrameColor readDeviceFrameColor(const JSONReader& reader);

}  // namespace vantrel::app
