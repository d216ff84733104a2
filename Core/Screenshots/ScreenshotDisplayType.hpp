// Core/Screenshots/ScreenshotDisplayType.hpp
//
// The display-type identifiers App Store Connect names screenshot sets by, the order they are shown
// in, and their human-readable names. Display types travel as plain strings everywhere: an identifier
// this table does not know passes through unchanged, gets a derived name and sorts after the known
// ones. Identifiers compare exactly, case included.
//
// Thread-safety: constants and pure functions.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace vantrel::ScreenshotDisplayType {

inline constexpr std::string_view iphone67 = "APP_IPHONE_67";
inline constexpr std::string_view iphone65 = "APP_IPHONE_65";
inline constexpr std::string_view iphone61 = "APP_IPHONE_61";
inline constexpr std::string_view iphone58 = "APP_IPHONE_58";
inline constexpr std::string_view iphone55 = "APP_IPHONE_55";
inline constexpr std::string_view iphone47 = "APP_IPHONE_47";
inline constexpr std::string_view iphone40 = "APP_IPHONE_40";
inline constexpr std::string_view iphone35 = "APP_IPHONE_35";
inline constexpr std::string_view ipadPro3Gen129 = "APP_IPAD_PRO_3GEN_129";
inline constexpr std::string_view ipadPro3Gen11 = "APP_IPAD_PRO_3GEN_11";
inline constexpr std::string_view ipadPro129 = "APP_IPAD_PRO_129";
inline constexpr std::string_view ipadPro11 = "APP_IPAD_PRO_11";
inline constexpr std::string_view ipad129 = "APP_IPAD_129";
inline constexpr std::string_view ipad105 = "APP_IPAD_105";
inline constexpr std::string_view ipad97 = "APP_IPAD_97";
inline constexpr std::string_view desktop = "APP_DESKTOP";
inline constexpr std::string_view appleTV = "APP_APPLE_TV";
inline constexpr std::string_view appleVisionPro = "APP_APPLE_VISION_PRO";
inline constexpr std::string_view appleWatchUltra = "APP_WATCH_ULTRA";
inline constexpr std::string_view appleWatchSeries10 = "APP_WATCH_SERIES_10";
inline constexpr std::string_view appleWatchSeries7 = "APP_WATCH_SERIES_7";
inline constexpr std::string_view appleWatchSeries4 = "APP_WATCH_SERIES_4";

// The older iPhone sizes come last, after the watches.
inline constexpr std::array<std::string_view, 22> preferredOrder = {
    iphone67,          iphone65,          iphone61,        iphone58,
    ipadPro3Gen129,    ipadPro3Gen11,     ipadPro129,      ipadPro11,
    ipad129,           ipad105,           ipad97,          desktop,
    appleTV,           appleVisionPro,    appleWatchUltra, appleWatchSeries10,
    appleWatchSeries7, appleWatchSeries4, iphone55,        iphone47,
    iphone40,          iphone35,
};

// The table's name for a known identifier; otherwise the identifier with every "APP_" removed and
// every "_" turned into a space.
std::string displayName(std::string_view identifier);

// Index in preferredOrder; unlisted identifiers get the largest size_t.
std::size_t position(std::string_view identifier);

// Strict weak ordering: preferred order first, then unlisted identifiers in byte order.
bool order(std::string_view left, std::string_view right);

}  // namespace vantrel::ScreenshotDisplayType
