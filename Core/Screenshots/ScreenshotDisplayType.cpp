/*
 * Looks identifiers up in two fixed tables by linear search: one gives the readable name, the
 * other the rank. Neither lookup can fail, since an unlisted identifier gets a name built from its
 * own text and a rank behind the listed ones.
 */
#include "Core/Screenshots/ScreenshotDisplayType.hpp"

#include <limits>
#include <utility>

namespace vantrel::ScreenshotDisplayType {

namespace {

// Names use U+2033 DOUBLE PRIME for inches.
constexpr std::array<std::pair<std::string_view, std::string_view>, 22> kNames = {{
    {iphone67, "iPhone 6.7\u2033 / 6.9\u2033"},
    {iphone65, "iPhone 6.5\u2033"},
    {iphone61, "iPhone 6.1\u2033"},
    {iphone58, "iPhone 5.8\u2033"},
    {ipadPro3Gen129, "iPad Pro 12.9\u2033 (3rd gen+)"},
    {ipadPro3Gen11, "iPad Pro 11\u2033 (3rd gen+)"},
    {ipadPro129, "iPad Pro 12.9\u2033"},
    {ipadPro11, "iPad Pro 11\u2033"},
    {ipad129, "iPad 12.9\u2033"},
    {ipad105, "iPad 10.5\u2033"},
    {ipad97, "iPad 9.7\u2033"},
    {desktop, "macOS"},
    {appleTV, "Apple TV"},
    {appleVisionPro, "Apple Vision Pro"},
    {appleWatchUltra, "Watch Ultra"},
    {appleWatchSeries10, "Watch Series 10"},
    {appleWatchSeries7, "Watch Series 7"},
    {appleWatchSeries4, "Watch Series 4"},
    {iphone55, "iPhone 5.5\u2033"},
    {iphone47, "iPhone 4.7\u2033"},
    {iphone40, "iPhone 4.0\u2033"},
    {iphone35, "iPhone 3.5\u2033"},
}};

}  // namespace

std::string displayName(std::string_view identifier) {
    for (const auto& [known, name] : kNames) {
        if (known == identifier)
            return std::string(name);
    }
    std::string stripped;
    stripped.reserve(identifier.size());
    for (std::size_t i = 0; i < identifier.size();) {
        // One pass from left to right, so text joined by a removal is not examined again:
        // "APAPP_P_X" gives "APP_X", then "APP X". Near the end substr returns fewer than four
        // characters and cannot match.
        if (identifier.substr(i, 4) == "APP_") {
            i += 4;
        } else {
            stripped.push_back(identifier[i]);
            ++i;
        }
    }
    for (char& c : stripped) {
        if (c == '_')
            c = ' ';
    }
    return stripped;
}

std::size_t position(std::string_view identifier) {
    for (std::size_t i = 0; i < preferredOrder.size(); ++i) {
        if (preferredOrder[i] == identifier)
            return i;
    }
    return std::numeric_limits<std::size_t>::max();
}

bool order(std::string_view left, std::string_view right) {
    const auto l = position(left);
    const auto r = position(right);
    // Equal positions mean either the same listed identifier or two unlisted ones, which both have
    // the largest position; the byte comparison then separates the unlisted ones.
    if (l != r)
        return l < r;
    return left < right;
}

}  // namespace vantrel::ScreenshotDisplayType
