// Vantrel/ASO/DiscoverRules.hpp
//
// The discover sheet's rules: the storefronts it offers, the prefixes it proposes from the app's name
// (its words of three letters or more, then ai, app, study, learn, pro, best, each once), the prefix
// text split at commas and line feeds, the duration estimate, and the terms tracked in a storefront
// (matched as the add-keyword sheet matches them: termKey, exact storefront).
//
// Thread-safety: pure functions.
#pragma once

#include <array>
#include <set>
#include <string>
#include <vector>

#include <QString>

#include "Core/Tracking/TrackedKeyword.hpp"

namespace vantrel::app::aso {

inline constexpr std::array<const char*, 16> discoverCountries = {
    "us", "gb", "au", "ca", "de", "fr", "es", "it", "jp", "kr", "br", "mx", "in", "nl", "se", "tr"};
inline constexpr std::array<const char*, 6> defaultSeedPrefixes = {"ai",    "app", "study",
                                                                   "learn", "pro", "best"};
inline constexpr double sweepThrottleSeconds = 1.5;
inline const std::string discoveredNotes = "Discovered via autocomplete sweep";

std::string seedPrefixes(const std::string& displayName);
std::vector<std::string> parsedPrefixes(const std::string& text);
// 0.5 s per prefix and the pauses between them, in whole seconds; one prefix at least.
int estimatedSeconds(std::size_t prefixCount);
// "3 prefixes · ~4s"
QString prefixCountLine(std::size_t prefixCount);
// The keys (termKey) of the terms tracked in `country`: one look-up of a result's key in place of a
// scan.
std::set<std::string> trackedTerms(const std::vector<TrackedKeyword>& tracked, const std::string& country);

}  // namespace vantrel::app::aso
