// Vantrel/Generator/Document/ScreenshotTheme.hpp
//
// The five built-in colour themes, in the theme picker's order: the background gradient's two
// colours, the headline's and caption's colours, an accent (no template uses it) and the shadow
// opacity of device frames. named() of an id outside the catalogue (exact, case-sensitive match)
// gives the first theme, "indigoNight".
//
// Thread-safety: constant tables.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vantrel::app {

struct ScreenshotTheme {
    std::string id;
    std::string name;
    std::string backgroundTopHex;
    std::string backgroundBottomHex;
    std::string primaryTextHex;
    std::string secondaryTextHex;
    std::string accentHex;
    double phoneShadowOpacity = 0;

    static const std::vector<ScreenshotTheme>& all();
    static const ScreenshotTheme& named(std::string_view id);

    friend bool operator==(const ScreenshotTheme&, const ScreenshotTheme&) = default;
};

}  // namespace vantrel::app
