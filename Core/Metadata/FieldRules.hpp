// Core/Metadata/FieldRules.hpp
//
// Per-locale translation hints built into the program: whether a storefront must not see the words
// for artificial intelligence, how much longer a translation runs than its English source, and a
// style note. Lookups match the locale code exactly (no fallback between "ja-JP" and "ja", no case
// folding); an unlisted locale gets LocaleQuirks::standard().
//
// Thread-safety: an immutable table; lookups may run on any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vantrel {

struct LocaleQuirks {
    bool aiSafeMode;
    double lengthMultiplier;
    std::optional<std::string> politenessNote;

    static LocaleQuirks standard() { return {false, 1.0, std::nullopt}; }
    friend bool operator==(const LocaleQuirks&, const LocaleQuirks&) = default;
};

namespace FieldRules {

LocaleQuirks quirks(std::string_view locale);
// The China storefront warning for AI-safe locales; absent for every other locale.
std::optional<std::string> aiSafeNote(std::string_view locale);

}  // namespace FieldRules

}  // namespace vantrel
