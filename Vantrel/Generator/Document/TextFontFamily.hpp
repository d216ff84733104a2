// Vantrel/Generator/Document/TextFontFamily.hpp
//
// The fourteen typefaces a text layer may use, in the order every list shows them, grouped in three
// categories. The raw value is also the label ("New York (Serif)"). The four system families have no
// font name of their own and a system design instead; the others name the family of a font file the
// program ships.
//
// Thread-safety: constant tables.
#pragma once

#include <array>
#include <optional>
#include <string_view>
#include <vector>

#include "Core/Foundation/JSON.hpp"

namespace vantrel::app {

enum class TextFontFamily {
    sfPro,
    sfRounded,
    newYork,
    mono,
    inter,
    manrope,
    plusJakarta,
    outfit,
    sora,
    onest,
    spaceGrotesk,
    bricolageGrotesque,
    fraunces,
    playfairDisplay,
};

enum class TextFontCategory { system, sans, serif };

enum class SystemFontDesign { standard, rounded, serif, monospaced };

std::array<TextFontFamily, 14> allTextFontFamilies();
std::string_view rawValue(TextFontFamily family);
std::optional<TextFontFamily> textFontFamilyFromRaw(std::string_view raw);
TextFontCategory category(TextFontFamily family);
std::optional<std::string_view> customFontName(TextFontFamily family);
// Only the system families have one.
std::optional<SystemFontDesign> systemDesign(TextFontFamily family);
std::vector<TextFontFamily> families(TextFontCategory category);
TextFontFamily readTextFontFamily(const JSONReader& reader);

std::array<TextFontCategory, 3> allTextFontCategories();
std::string_view rawValue(TextFontCategory category);
std::optional<TextFontCategory> textFontCategoryFromRaw(std::string_view raw);
// "System", "Sans", "Serif".
std::string_view displayName(TextFontCategory category);

}  // namespace vantrel::app
