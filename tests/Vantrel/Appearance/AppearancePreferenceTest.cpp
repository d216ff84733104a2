/*
 * Pins down how a stored preference string and the desktop's answer turn into light or dark. A
 * table of cases runs through the resolver, and a separate test checks the conversion between
 * strings and preference values, which is case sensitive.
 */
#include <optional>

#include <gtest/gtest.h>

#include "Vantrel/Appearance/AppearancePreference.hpp"

namespace vantrel::app {
namespace {

using Scheme = std::optional<LightOrDark>;
constexpr auto light = LightOrDark::light;
constexpr auto dark = LightOrDark::dark;

struct ResolveCase {
    const char* raw;
    Scheme desktop;
    LightOrDark palette;
    LightOrDark expected;
};

class ResolveTest : public ::testing::TestWithParam<ResolveCase> {};

TEST_P(ResolveTest, PreferenceElseDesktopElseItsPalette) {
    const auto& c = GetParam();
    EXPECT_EQ(resolvedColorScheme(c.raw, c.desktop, c.palette), c.expected) << c.raw;
}

// The inputs disagree where precedence matters: "system" with a dark desktop and a light palette
// gives dark, so the desktop beats the palette. "Dark" is no known value, and with no desktop
// answer it falls to the light palette.
INSTANTIATE_TEST_SUITE_P(Cases, ResolveTest,
                         ::testing::Values(ResolveCase{"light", dark, dark, light},
                                           ResolveCase{"dark", light, light, dark},
                                           ResolveCase{"system", dark, light, dark},
                                           ResolveCase{"system", std::nullopt, dark, dark},
                                           ResolveCase{"system", std::nullopt, light, light},
                                           ResolveCase{"sepia", light, dark, light},  // unknown: follow
                                           ResolveCase{"Dark", std::nullopt, light, light}));

TEST(AppearancePreferenceTest, RawValuesAreExact) {
    EXPECT_EQ(appearancePreferenceFrom("dark"), AppearancePreference::dark);
    EXPECT_EQ(appearancePreferenceFrom("Dark"), std::nullopt);
    EXPECT_EQ(rawValue(AppearancePreference::system), "system");
}

}  // namespace
}  // namespace vantrel::app
