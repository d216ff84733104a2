// Vantrel/Generator/Illustrations/LibraryBrowsing.cpp
#include "Vantrel/Generator/Illustrations/LibraryBrowsing.hpp"

#include <algorithm>

#include "Core/Foundation/Text.hpp"

namespace vantrel::app::LibraryBrowsing {

namespace {

// The folder of three-dimensional pictures is named "threed" (or "3d"); its chip reads as people say it.
std::string chipLabel(const std::string& category) {
    if (category == "threed" || category == "3d")
        return "3D";
    return text::capitalized(category);
}

}  // namespace

std::vector<Chip> chips(const std::vector<std::string>& categories) {
    // The leading chip carries no category, which filteredAssets takes as "do not filter", so the
    // row has a chip even when there are no categories.
    std::vector<Chip> result{{"All", std::nullopt}};
    for (const auto& category : categories)
        result.push_back({chipLabel(category), category});
    return result;
}

std::vector<IllustrationAsset> filteredAssets(const std::vector<IllustrationAsset>& assets,
                                              const std::optional<std::string>& category,
                                              std::string_view search) {
    const auto needle = text::trimmedHorizontal(search);
    std::vector<IllustrationAsset> result;
    for (const auto& asset : assets) {
        // Categories are compared exactly, so callers must pass the chip's category and not its
        // label: "3D" would match no asset filed under "threed".
        if (category && asset.category != *category)
            continue;
        // A search of nothing but spaces or tabs trims to an empty needle and lets every name
        // through. Both tests must pass, so a search stays within the chosen chip.
        if (!needle.empty() && !text::containsCaseInsensitive(asset.displayName, needle))
            continue;
        result.push_back(asset);
    }
    return result;
}

std::string subtitle(const std::vector<IllustrationAsset>& assets,
                     const std::optional<std::filesystem::path>& customFolder) {
    if (customFolder) {
        const auto own = std::count_if(assets.begin(), assets.end(),
                                       [](const IllustrationAsset& asset) { return !asset.isBundled; });
        auto folder = customFolder->filename();
        // A path with a trailing separator has an empty filename: for "/art/icons/" the parent
        // path is "/art/icons", whose filename gives "icons".
        if (folder.empty())
            folder = customFolder->parent_path().filename();
        return "Custom folder: " + folder.string() + " · " + std::to_string(own) + " files";
    }
    if (!assets.empty())
        return std::to_string(assets.size()) + " bundled illustrations";
    return "No illustrations yet — pick a folder via the menu";
}

std::string cellHelp(const IllustrationAsset& asset) {
    return asset.displayName + " · " + asset.category + (asset.isBundled ? " · bundled" : "");
}

std::string illustrationLayerName(const std::filesystem::path& file) {
    // Only the last extension goes, so "icon.v2.png" keeps "icon.v2".
    auto stem = file.stem().string();
    std::replace(stem.begin(), stem.end(), '-', ' ');
    std::replace(stem.begin(), stem.end(), '_', ' ');
    return text::capitalized(stem);
}

}  // namespace vantrel::app::LibraryBrowsing
