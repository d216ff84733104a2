/*
 * Pins how English keyword text becomes four English locales, and then the locale code table the
 * metadata code shares. A word table swaps whole words per locale; the starter map splits a comma
 * list, trims the terms, drops the empty ones and joins what is left; the candidate list opens the
 * expansion to English sources. The locale tests check the table first, then the lookup and
 * ranking over it.
 */
#include "Core/Metadata/EnglishLocaleExpansion.hpp"

#include <gtest/gtest.h>

#include "Core/Metadata/AppleLocales.hpp"

namespace vantrel {
namespace {

namespace expansion = EnglishLocaleExpansion;

struct VariantCase {
    std::string word;
    std::string locale;
    std::string expected;
};

class EnglishVariantTest : public ::testing::TestWithParam<VariantCase> {};

TEST_P(EnglishVariantTest, ReplacesWholeKnownWordsOnly) {
    EXPECT_EQ(expansion::variant(GetParam().word, GetParam().locale), GetParam().expected);
}

// A replaced word comes back in the table's lower case ("Color" gives "colour"), while an
// unchanged one keeps its own ("Color" for en-US). A plural is another word, so "colors" stays.
INSTANTIATE_TEST_SUITE_P(
    Cases, EnglishVariantTest,
    ::testing::Values(VariantCase{"Color", "en-GB", "colour"}, VariantCase{"color", "en-US", "color"},
                      VariantCase{"Color", "en-US", "Color"}, VariantCase{"color", "en-NZ", "color"},
                      VariantCase{"colors", "en-GB", "colors"},
                      VariantCase{"resume", "en-CA", "r\u00e9sum\u00e9"},
                      VariantCase{"resume", "en-AU", "cv"}, VariantCase{"movie", "en-CA", "movie"}));

TEST(EnglishLocaleExpansionTest, StarterMapSpellsEachLocale) {
    // The blanks and empty terms go, leaving three terms joined without spaces. en-CA mixes both
    // spellings: "colour" but "organize" and "movie".
    const auto fields = expansion::starterMap(" color , organize,, movie ,");
    EXPECT_EQ(fields, (std::map<std::string, std::string>{{"en-US", "color,organize,movie"},
                                                          {"en-GB", "colour,organise,film"},
                                                          {"en-AU", "colour,organise,film"},
                                                          {"en-CA", "colour,organize,movie"}}));
}

TEST(EnglishLocaleExpansionTest, StarterMapEdgeTerms) {
    for (const auto* empty : {"", " , ,, "}) {
        const auto fields = expansion::starterMap(empty);
        // Blank input still yields all four locales, each with an empty value.
        ASSERT_EQ(fields.size(), 4u);
        for (const auto& [locale, value] : fields)
            EXPECT_EQ(value, "") << locale;
    }
    // A line break is not horizontal space, so the term no longer matches the table.
    EXPECT_EQ(expansion::starterMap("color\n").at("en-GB"), "color\n");
    EXPECT_EQ(expansion::starterMap("color picker").at("en-GB"), "color picker");
}

TEST(EnglishLocaleExpansionTest, CandidatesOnlyForEnglishSources) {
    const std::vector<std::string> english{"en-US", "en-GB", "en-AU", "en-CA"};
    EXPECT_EQ(expansion::candidates("en-US"), english);
    EXPECT_EQ(expansion::candidates("en"), english);
    // An empty source counts as English, but "EN-US" does not, since case matters here.
    EXPECT_EQ(expansion::candidates(""), english);
    EXPECT_TRUE(expansion::candidates("de-DE").empty());
    EXPECT_TRUE(expansion::candidates("EN-US").empty());
}

TEST(EnglishLocaleExpansionTest, TotalCharactersCountsValues) {
    // Six letters, a comma and four letters make 11; the locale key is not counted.
    EXPECT_EQ(expansion::totalCharacters({{"en-GB", "colour,film"}}), 11u);
}

TEST(AppleLocalesTest, TableAndDisplayNames) {
    EXPECT_EQ(AppleLocales::all.size(), 40u);
    EXPECT_TRUE(std::is_sorted(AppleLocales::all.begin(), AppleLocales::all.end()));
    EXPECT_EQ(AppleLocales::defaultSource, "en-US");
    EXPECT_EQ(AppleLocales::displayName("qq-ZZ"), "qq-ZZ");
    EXPECT_NE(AppleLocales::displayName("de-DE"), "de-DE");
}

TEST(AppleLocalesTest, ACodeSpelledOtherwiseIsItsCanonicalCodeAndNothingElseIs) {
    for (const auto code : AppleLocales::all)
        EXPECT_EQ(AppleLocales::canonical(code), code);
    EXPECT_EQ(AppleLocales::canonical("en-us"), "en-US");
    // Letter case and an underscore for the hyphen are forgiven; a missing region, a trailing
    // space or a doubled hyphen is not.
    EXPECT_EQ(AppleLocales::canonical("PT_br"), "pt-BR");
    EXPECT_EQ(AppleLocales::canonical("zh-hans"), "zh-Hans");
    for (const char* other : {"xx-YY", "en", "de", "en-US ", "enUS", "en--US", "zh-CN", ""})
        EXPECT_EQ(AppleLocales::canonical(other), std::nullopt) << other;
}

TEST(AppleLocalesTest, TheNearestCodesShareTheLanguageFirst) {
    EXPECT_EQ(AppleLocales::nearest("de", 1), std::vector<std::string_view>{"de-DE"});
    EXPECT_EQ(AppleLocales::nearest("fr-BE", 2), (std::vector<std::string_view>{"fr-CA", "fr-FR"}));
    // Input that resembles no code still gets as many codes as asked for.
    EXPECT_EQ(AppleLocales::nearest(std::string(100000, 'x'), 3).size(), 3u);
}

}  // namespace
}  // namespace vantrel
