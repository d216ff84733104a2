// Core/Metadata/AppleLocales.hpp
//
// The 40 locale codes App Store Connect offers for an app's localized texts, spelled as it spells them
// and compared exactly, the default source locale, a locale's display name, and the code a text
// spells or comes nearest to.
//
// Thread-safety: immutable tables; lookups may run on any thread.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel::AppleLocales {

inline constexpr std::array<std::string_view, 40> all = {
    "ar-SA", "ca",    "cs", "da",    "de-DE", "el", "en-AU", "en-CA", "en-GB",   "en-US",
    "es-ES", "es-MX", "fi", "fr-CA", "fr-FR", "he", "hi",    "hr",    "hu",      "id",
    "it",    "ja",    "ko", "ms",    "nl-NL", "no", "pl",    "pt-BR", "pt-PT",   "ro",
    "ru",    "sk",    "sr", "sv",    "th",    "tr", "uk",    "vi",    "zh-Hans", "zh-Hant",
};

inline constexpr std::string_view defaultSource = "en-US";

// The locale's name in the language of the process locale (ICU's locale data); the code itself when
// the data has no name for it.
std::string displayName(std::string_view code);

// The code of `all` that `code` spells once letter case and the separator ("-" or "_") are set aside
// ("en-us" and "EN_US" give "en-US"); absent for any other text.
std::optional<std::string_view> canonical(std::string_view code);
// True when `code` spells one of `all` otherwise ("en-us", "EN-US"): a copy of that locale under a
// name App Store Connect does not use, never a locale of its own.
bool isOtherSpelling(std::string_view code);

// At most `count` codes of `all` nearest to `code`: first those of its language ("pt" gives pt-BR and
// pt-PT), then the fewest letter edits away; ties in the order of `all`.
std::vector<std::string_view> nearest(std::string_view code, std::size_t count);

}  // namespace vantrel::AppleLocales
