/*
 * Converts between hex text and colour components. Reading takes two separate views of the same
 * text: its digits give a number and its length picks how that number is cut into bytes. Writing
 * scales each component back to a byte.
 */
#include "Vantrel/Generator/Document/HexColor.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "Core/Foundation/Text.hpp"

namespace vantrel::app {

namespace {

int hexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool isScannerSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// The scanner of a hexadecimal number: white space and one 0x prefix skipped, digits until the first
// other character; the bits past 64 fall off.
std::uint64_t scanHex(std::string_view text) {
    std::size_t at = 0;
    while (at < text.size() && isScannerSpace(text[at]))
        ++at;
    // The prefix counts only when a digit follows it; otherwise the "0" is read as a digit and the
    // scan stops at the "x".
    const bool prefixed = at + 2 < text.size() && text[at] == '0' &&
                          (text[at + 1] == 'x' || text[at + 1] == 'X') && hexDigit(text[at + 2]) >= 0;
    if (prefixed)
        at += 2;
    std::uint64_t number = 0;
    for (; at < text.size() && hexDigit(text[at]) >= 0; ++at)
        number = (number << 4) | static_cast<std::uint64_t>(hexDigit(text[at]));
    return number;
}

double component(std::uint64_t number, int shift) {
    return static_cast<double>((number >> shift) & 0xFF) / 255.0;
}

int byteOf(double component) {
    return static_cast<int>(std::clamp(std::round(component * 255.0), 0.0, 255.0));
}

}  // namespace

HexColor HexColor::fromHex(std::string_view hex) {
    if (!hex.empty() && hex.front() == '#')
        hex.remove_prefix(1);
    const std::uint64_t number = scanHex(hex);
    // The length decides, not the digits read: "12345G" has six characters, so the number 0x12345
    // gives the bytes 01, 23 and 45.
    switch (text::graphemeCount(hex)) {
        case 8:
            return {component(number, 24), component(number, 16), component(number, 8), component(number, 0)};
        case 6:
            return {component(number, 16), component(number, 8), component(number, 0), 1};
        default:
            return {};
    }
}

std::string HexColor::hexString() const {
    // Exactly "#", six digits and the terminating zero; the clamp in byteOf keeps each component
    // at two digits.
    char text[8];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", byteOf(red), byteOf(green), byteOf(blue));
    return text;
}

}  // namespace vantrel::app
