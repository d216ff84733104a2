/*
 * Keeps the themes in one table that is built at the first call and lives until the program ends,
 * so references from all() and named() can be held.
 */
#include "Vantrel/Generator/Document/ScreenshotTheme.hpp"

#include <algorithm>

namespace vantrel::app {

const std::vector<ScreenshotTheme>& ScreenshotTheme::all() {
    // The first entry doubles as the answer to an unknown id. Eight-digit colours carry opacity in
    // the last byte: "CC" is 204/255, or 0.8.
    static const std::vector<ScreenshotTheme> themes{
        {"indigoNight", "Indigo Night", "#14122E", "#2E1A5C", "#FFFFFF", "#FFFFFFCC", "#8C80FF", 0.55},
        {"softCream", "Soft Cream", "#FCF7EE", "#F5E8CF", "#28201A", "#52453ADC", "#DB6E51", 0.18},
        {"graphite", "Graphite", "#1A1A1F", "#2D2D34", "#FFFFFF", "#FFFFFFB8", "#6BD9A6", 0.65},
        {"skyMint", "Sky Mint", "#9ED6F0", "#C7F0D4", "#102E47", "#1F4D66DC", "#338C73", 0.2},
        {"magentaPop", "Magenta Pop", "#FF7399", "#8C2EDA", "#FFFFFF", "#FFFFFFD9", "#FFFFFF", 0.45},
    };
    return themes;
}

const ScreenshotTheme& ScreenshotTheme::named(std::string_view id) {
    const auto& themes = all();
    const auto found = std::find_if(themes.begin(), themes.end(),
                                    [&](const ScreenshotTheme& theme) { return theme.id == id; });
    return found == themes.end() ? themes.front() : *found;
}

}  // namespace vantrel::app
