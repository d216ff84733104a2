/*
 * Checks rules looked up by exact locale code: one lookup gives a locale's quirks or the standard
 * set, the other gives a writing note or nothing.
 */
#include "Core/Metadata/FieldRules.hpp"

#include <gtest/gtest.h>

namespace vantrel {
namespace {

struct QuirksCase {
    std::string locale;
    LocaleQuirks expected;
};

class FieldRulesQuirksTest : public ::testing::TestWithParam<QuirksCase> {};

TEST_P(FieldRulesQuirksTest, MatchesTheLocaleCodeExactly) {
    EXPECT_EQ(FieldRules::quirks(GetParam().locale), GetParam().expected);
}

// The values are matched as a whole, so a case fails if its flag, its factor or its optional note
// differs from the row.
INSTANTIATE_TEST_SUITE_P(
    Cases, FieldRulesQuirksTest,
    ::testing::Values(QuirksCase{"zh-Hans", {true, 0.6, std::nullopt}},
                      QuirksCase{"ja", {false, 1.1, "Use polite, softer phrasing. Avoid imperatives."}},
                      QuirksCase{"he", {false, 0.95, "Right-to-left language."}},
                      QuirksCase{"en-US", LocaleQuirks::standard()},
                      // No fallback across regions or letter case.
                      QuirksCase{"ja-JP", LocaleQuirks::standard()},
                      QuirksCase{"de", LocaleQuirks::standard()},
                      QuirksCase{"zh-hans", LocaleQuirks::standard()}));

TEST(FieldRulesTest, AISafeNoteOnlyForTheChineseStorefronts) {
    const auto note = FieldRules::aiSafeNote("zh-Hant");
    // Stops the test here if there is no note, because the next lines dereference it.
    ASSERT_TRUE(note);
    // The size is in bytes: each Chinese character in the note takes three in UTF-8.
    EXPECT_EQ(note->size(), 172u);
    EXPECT_NE(note->find("\"\u4eba\u5de5\u667a\u80fd\""), std::string::npos);
    EXPECT_EQ(FieldRules::aiSafeNote("zh-Hans"), note);
    EXPECT_FALSE(FieldRules::aiSafeNote("ja"));  // has a row, but not AI-safe
    EXPECT_FALSE(FieldRules::aiSafeNote("zh-Hans-CN"));
}

}  // namespace
}  // namespace vantrel
