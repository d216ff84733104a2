/*
 * Translates platforms to and from the texts used for them, all held in one table. Lookups by
 * platform go through row, lookups by raw value scan the same table, and the JSON functions are
 * built on those two directions, so what to_json writes from_json reads back.
 */
#include "Core/Records/ASCPlatform.hpp"

namespace vantrel {

namespace {

struct PlatformRow {
    ASCPlatform platform;
    std::string_view raw;
    std::string_view display;
    std::string_view image;
    std::string_view folder;  // empty: none
};

// A platform added to the enum needs a row here as well; without one, row would hand back the iOS
// texts.
constexpr std::array<PlatformRow, 4> kRows{{
    {ASCPlatform::iOS, "IOS", "iOS", "iphone", ""},
    {ASCPlatform::macOS, "MAC_OS", "macOS", "macbook", "macos"},
    {ASCPlatform::tvOS, "TV_OS", "tvOS", "appletv", "tvos"},
    {ASCPlatform::visionOS, "VISION_OS", "visionOS", "visionpro", "visionos"},
}};

const PlatformRow& row(ASCPlatform platform) {
    for (const auto& candidate : kRows) {
        if (candidate.platform == platform)
            return candidate;
    }
    return kRows[0];  // unreachable for the four cases
}

}  // namespace

std::string_view rawValue(ASCPlatform platform) {
    return row(platform).raw;
}

std::optional<ASCPlatform> platformFromRawValue(std::string_view raw) {
    for (const auto& candidate : kRows) {
        if (candidate.raw == raw)
            return candidate.platform;
    }
    return std::nullopt;
}

std::string_view displayName(ASCPlatform platform) {
    return row(platform).display;
}

std::string_view systemImage(ASCPlatform platform) {
    return row(platform).image;
}

std::optional<std::string> folderSegment(ASCPlatform platform) {
    // The empty folder of the iOS row becomes an absent value, so callers need not test for "".
    const auto folder = row(platform).folder;
    if (folder.empty())
        return std::nullopt;
    return std::string(folder);
}

void from_json(const JSONReader& reader, ASCPlatform& out) {
    const auto raw = reader.string();
    const auto platform = platformFromRawValue(raw);
    // Relies on fail throwing: `platform` holds nothing here and is dereferenced next. `out` keeps
    // its old value in that case.
    if (!platform)
        reader.fail("invalid platform \"" + raw + "\"");
    out = *platform;
}

void to_json(JSON& json, const ASCPlatform& platform) {
    json = std::string(rawValue(platform));
}

}  // namespace vantrel
