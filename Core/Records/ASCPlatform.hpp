// Core/Records/ASCPlatform.hpp
//
// The four Apple platforms an app is published for. The raw value is App Store Connect's platform
// identifier ("IOS", "MAC_OS", "TV_OS", "VISION_OS"), matched exactly, case included; it doubles as
// the platform's id. In JSON a platform is its raw value as one string; decoding any other string
// throws JSONDecodeError naming the value. Attribute records keep platforms as plain strings.
//
// Thread-safety: plain values and constant tables.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "Core/Foundation/JSON.hpp"

namespace vantrel {

enum class ASCPlatform { iOS, macOS, tvOS, visionOS };

// Declaration order, which is also the order the system lists platforms in.
inline constexpr std::array<ASCPlatform, 4> ASCPlatformAllCases{ASCPlatform::iOS, ASCPlatform::macOS,
                                                                ASCPlatform::tvOS, ASCPlatform::visionOS};
inline constexpr std::array<ASCPlatform, 4> ASCPlatformPreferredOrder = ASCPlatformAllCases;

std::string_view rawValue(ASCPlatform platform);
// The platform whose raw value equals `raw` exactly; absent for any other text.
std::optional<ASCPlatform> platformFromRawValue(std::string_view raw);

std::string_view displayName(ASCPlatform platform);  // "iOS", "macOS", "tvOS", "visionOS"
// The symbol name of the platform's original icon set ("iphone", "macbook", ...); the desktop app maps
// it to an icon of its own.
std::string_view systemImage(ASCPlatform platform);
// The platform's sub-folder in a metadata folder; absent for iOS, whose files lie at the top.
std::optional<std::string> folderSegment(ASCPlatform platform);

void from_json(const JSONReader& reader, ASCPlatform& out);
void to_json(JSON& json, const ASCPlatform& platform);

}  // namespace vantrel
