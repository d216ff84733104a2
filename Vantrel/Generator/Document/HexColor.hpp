// Vantrel/Generator/Document/HexColor.hpp
//
// The hex form of every colour of a design, in sRGB. fromHex never fails: one leading "#" is dropped,
// a hexadecimal number is read from the start of the rest (leading white space and a 0x prefix
// skipped, stopping at the first other character, 0 when there is no digit), and the count of the
// rest's characters picks the layout: 8 is RRGGBBAA, 6 is RRGGBB (opaque), anything else opaque white.
// hexString writes "#RRGGBB" in upper case, each component rounded half away from zero and clamped to
// 0…255; the opacity is not written.
//
// Thread-safety: pure functions over values.
#pragma once

#include <string>
#include <string_view>

namespace vantrel::app {

struct HexColor {
    double red = 1;
    double green = 1;
    double blue = 1;
    double alpha = 1;

    static HexColor fromHex(std::string_view hex);
    std::string hexString() const;

    friend bool operator==(const HexColor&, const HexColor&) = default;
};

}  // namespace vantrel::app
