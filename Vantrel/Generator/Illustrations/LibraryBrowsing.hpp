// Vantrel/Generator/Illustrations/LibraryBrowsing.hpp
//
// What the illustration library sheet derives from the library: the chips ("All", then each category
// capitalised, "threed" and "3d" as "3D", carrying the category itself), the assets shown for a chip and a search (the search
// trimmed of spaces and tabs, matched case-insensitively against display names only), the subtitle,
// and the name a picked file gives its image layer ("rocket-launch_blue.png" gives "Rocket Launch
// Blue").
//
// Thread-safety: pure functions.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Vantrel/Generator/Illustrations/IllustrationAsset.hpp"

namespace vantrel::app::LibraryBrowsing {

struct Chip {
    std::string label;
    std::optional<std::string> category;  // none: All
    friend bool operator==(const Chip&, const Chip&) = default;
};

std::vector<Chip> chips(const std::vector<std::string>& categories);
std::vector<IllustrationAsset> filteredAssets(const std::vector<IllustrationAsset>& assets,
                                              const std::optional<std::string>& category,
                                              std::string_view search);
std::string subtitle(const std::vector<IllustrationAsset>& assets,
                     const std::optional<std::filesystem::path>& customFolder);
// "Rocket Launch Blue · people", with " · bundled" for a shipped one.
std::string cellHelp(const IllustrationAsset& asset);
std::string illustrationLayerName(const std::filesystem::path& file);

}  // namespace vantrel::app::LibraryBrowsing
