#include "ASO/ASOAdvisorRecords.hpp"

#include <gtest/gtest.h>

namespace vantrel {
namespace {

struct LimitCase {
    const char* label;
    std::string title;
    std::string keywordsField;
    bool fits;
};

class MetadataRewriteLimitTest : public ::testing::TestWithParam<LimitCase> {};

TEST_P(MetadataRewriteLimitTest, CountsCharactersNotBytes) {
    const MetadataRewrite rewrite{GetParam().title, "Sub", GetParam().keywordsField, ""};
    EXPECT_EQ(rewrite.fitsAppleLimits(), GetParam().fits);
}

std::string repeated(const std::string& unit, int count) {
    std::string out;
    for (int i = 0; i < count; ++i)
        out += unit;
    return out;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MetadataRewriteLimitTest,
    ::testing::Values(LimitCase{"atTheLimits", repeated("a", 30), repeated("k", 100), true},
                      LimitCase{"titleOver", repeated("a", 31), "k", false},
                      LimitCase{"keywordsOver", "T", repeated("k", 101), false},
                      // A flag and a letter with a combining accent are one character each.
                      LimitCase{"flagsAndAccents",
                                repeated("\U0001F1E9\U0001F1EA", 15) + repeated("e\u0301", 15), "k", true}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(ASOAdvisorRecordsTest, RoundTripThroughJSONWithTheirKeys) {
    const MetadataRewrite rewrite{"Notes", "Fast", "a,b", "why"};
    const JSON encoded = rewrite;
    EXPECT_EQ(
        encoded,
        (JSON{{"title", "Notes"}, {"subtitle", "Fast"}, {"keywordsField", "a,b"}, {"rationale", "why"}}));
    EXPECT_EQ(JSONReader(encoded).as<MetadataRewrite>(), rewrite);
    EXPECT_EQ(rewrite.titleLength(), 5u);

    const LocalizedKeywords keywords{{{"en-GB", "colour"}, {"en-AU", ""}}, "spelling"};
    const JSON keywordsJSON = keywords;
    EXPECT_EQ(keywordsJSON["entries"][0], (JSON{{"locale", "en-GB"}, {"keywordsField", "colour"}}));
    EXPECT_EQ(JSONReader(keywordsJSON).as<LocalizedKeywords>(), keywords);

    EXPECT_THROW(JSONReader(JSON{{"entries", JSON::array()}}).as<LocalizedKeywords>(), JSONDecodeError);
    EXPECT_THROW(JSONReader(JSON{{"title", "t"}, {"subtitle", "s"}, {"keywordsField", 3}, {"rationale", ""}})
                     .as<MetadataRewrite>(),
                 JSONDecodeError);
}

}  // namespace
}  // namespace vantrel
