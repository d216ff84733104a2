/*
 * Two constant tables pair the font families and the font categories with their strings, and
 * listing, naming, parsing and JSON reading go through them. category() puts each family in a
 * group, and customFontName() and families() build on that answer, while systemDesign() has a
 * switch of its own that must agree with it.
 */
#include "Vantrel/Generator/Document/TextFontFamily.hpp"

#include "Vantrel/Generator/Document/RawValues.hpp"

namespace vantrel::app {

namespace {

// toJSON() of a text spec writes these strings, so changing one affects how existing documents
// read as well as the label on screen.
constexpr RawValues<TextFontFamily, 14> kFamilies{{{
    {TextFontFamily::sfPro, "SF Pro"},
    {TextFontFamily::sfRounded, "SF Pro Rounded"},
    {TextFontFamily::newYork, "New York (Serif)"},
    {TextFontFamily::mono, "Monospaced"},
    {TextFontFamily::inter, "Inter"},
    {TextFontFamily::manrope, "Manrope"},
    {TextFontFamily::plusJakarta, "Plus Jakarta Sans"},
    {TextFontFamily::outfit, "Outfit"},
    {TextFontFamily::sora, "Sora"},
    {TextFontFamily::onest, "Onest"},
    {TextFontFamily::spaceGrotesk, "Space Grotesk"},
    {TextFontFamily::bricolageGrotesque, "Bricolage Grotesque"},
    {TextFontFamily::fraunces, "Fraunces"},
    {TextFontFamily::playfairDisplay, "Playfair Display"},
}}};

constexpr RawValues<TextFontCategory, 3> kCategories{{{
    {TextFontCategory::system, "system"},
    {TextFontCategory::sans, "sans"},
    {TextFontCategory::serif, "serif"},
}}};

}  // namespace

std::array<TextFontFamily, 14> allTextFontFamilies() {
    return kFamilies.all();
}

std::string_view rawValue(TextFontFamily family) {
    return kFamilies.raw(family);
}

std::optional<TextFontFamily> textFontFamilyFromRaw(std::string_view raw) {
    return kFamilies.parse(raw);
}

TextFontCategory category(TextFontFamily family) {
    switch (family) {
        case TextFontFamily::sfPro:
        case TextFontFamily::sfRounded:
        case TextFontFamily::newYork:
        case TextFontFamily::mono:
            return TextFontCategory::system;
        case TextFontFamily::fraunces:
        case TextFontFamily::playfairDisplay:
            return TextFontCategory::serif;
        // Every family not named above counts as sans, so a new enumerator lands here without a
        // compiler warning; a new serif or system face needs a case of its own.
        default:
            return TextFontCategory::sans;
    }
}

std::optional<std::string_view> customFontName(TextFontFamily family) {
    // The raw value doubles as the font's name only outside the system group: Inter gives "Inter",
    // while "New York (Serif)" is just a label and gives none.
    if (category(family) == TextFontCategory::system)
        return std::nullopt;
    return rawValue(family);
}

std::optional<SystemFontDesign> systemDesign(TextFontFamily family) {
    switch (family) {
        case TextFontFamily::sfPro:
            return SystemFontDesign::standard;
        case TextFontFamily::sfRounded:
            return SystemFontDesign::rounded;
        case TextFontFamily::newYork:
            return SystemFontDesign::serif;
        case TextFontFamily::mono:
            return SystemFontDesign::monospaced;
        // The cases above have to be the same families that category() calls system. A family
        // listed in only one of the two would end up with both a font name and a design, or with
        // neither.
        default:
            return std::nullopt;
    }
}

// Filters the full list without sorting, so the result keeps the order of allTextFontFamilies();
// serif, for example, picks out just Fraunces and Playfair Display.
std::vector<TextFontFamily> families(TextFontCategory wanted) {
    std::vector<TextFontFamily> result;
    for (auto family : allTextFontFamilies())
        if (category(family) == wanted)
            result.push_back(family);
    return result;
}

TextFontFamily readTextFontFamily(const JSONReader& reader) {
    return kFamilies.read(reader);
}

std::array<TextFontCategory, 3> allTextFontCategories() {
    return kCategories.all();
}

std::string_view rawValue(TextFontCategory category) {
    return kCategories.raw(category);
}

std::optional<TextFontCategory> textFontCategoryFromRaw(std::string_view raw) {
    return kCategories.parse(raw);
}

std::string_view displayName(TextFontCategory category) {
    switch (category) {
        case TextFontCategory::system:
            return "System";
        case TextFontCategory::sans:
            return "Sans";
        case TextFontCategory::serif:
            return "Serif";
    }
    return {};
}

}  // namespace vantrel::app
