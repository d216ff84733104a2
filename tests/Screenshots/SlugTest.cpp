/*
 * Checks that asSlug turns a title into lowercase ASCII words joined by single hyphens, dropping
 * accents and transliterating other scripts.
 */
#include "Core/Screenshots/Slug.hpp"

#include <gtest/gtest.h>

namespace vantrel {
namespace {

struct SlugCase {
    std::string title;
    std::string slug;
};

class SlugTest : public ::testing::TestWithParam<SlugCase> {};

TEST_P(SlugTest, TitleToSlug) {
    EXPECT_EQ(asSlug(GetParam().title), GetParam().slug);
}

// Runs of spaces and punctuation shrink to one hyphen, and none remains at either end, so a title
// with no letters or digits gives an empty slug.
INSTANTIATE_TEST_SUITE_P(
    Titles, SlugTest,
    ::testing::Values(SlugCase{"Caf\u00e9 au Lait!", "cafe-au-lait"}, SlugCase{"?!... --", ""},
                      SlugCase{"", ""}, SlugCase{"Quick   --  Notes", "quick-notes"},
                      SlugCase{"  Zeta 2  ", "zeta-2"}, SlugCase{"Schnelle Notizen", "schnelle-notizen"},
                      // Left non-ASCII after the transforms, "ß" splits the word.
                      SlugCase{"Stra\u00dfe", "stra-e"},
                      SlugCase{"\u041c\u043e\u0441\u043a\u0432\u0430", "moskva"},  // Cyrillic
                      SlugCase{"\u0391\u03b8\u03ae\u03bd\u03b1", "athena"},        // Greek
                      SlugCase{"x/y", "x-y"}));

// Checks the kind of characters and not the exact romanisation.
TEST(SlugCJKTest, HanTextBecomesLatinLettersOnly) {
    const auto slug = asSlug("\u4e1c\u4eac");
    EXPECT_FALSE(slug.empty());
    for (char c : slug)
        EXPECT_TRUE((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-') << slug;
}

}  // namespace
}  // namespace vantrel
