// Core/Metadata/AppleLocales.hpp
//
// The 40 locale codes App Store Connect offers for an app's localized texts, spelled as it spells them
// and compared exactly, the default source locale, and a locale's display name.
//
// Thread-safety: immutable tables; lookups may run on any thread.
#pragma once

#include <array>
#include <string>
#include <string_view>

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

}  // namespace vantrel::AppleLocales
