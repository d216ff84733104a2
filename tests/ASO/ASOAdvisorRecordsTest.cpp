/*
 * Checks the advisor's value records: how they measure store limits, how they turn into JSON and
 * back, and which input they refuse. Each round trip encodes a record, compares the JSON or its
 * main keys, then decodes it and expects an equal record. The limit cases run through one
 * parameterized test, and a last test covers the texts of the advisor error.
 */
#include "Core/ASO/ASOAdvisorRecords.hpp"

#include <gtest/gtest.h>

#include "Core/ASO/AdvisorError.hpp"

namespace vantrel {
namespace {

// One row of the limit table; the label becomes the test name, so it must be unique and hold only
// letters, digits or underscores.
struct LimitCase {
    const char* label;
    std::string title;
    std::string keywordsField;
    bool fits;
};

class MetadataRewriteLimitTest : public ::testing::TestWithParam<LimitCase> {};

// The subtitle stays at three characters, so just the title and the keywords field decide the
// result.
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

// The limits are inclusive: 30 title characters and 100 keyword characters fit, 31 or 101 do not.
// The last row has 15 flags and 15 accented letters, which is 30 characters but 60 code points and
// 15 * 8 + 15 * 3 = 165 bytes, so counting anything smaller than a whole character would reject
// it.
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

    // The empty en-AU field must survive the round trip as an entry of its own instead of being
    // dropped.
    const LocalizedKeywords keywords{{{"en-GB", "colour"}, {"en-AU", ""}}, "spelling"};
    const JSON keywordsJSON = keywords;
    EXPECT_EQ(keywordsJSON["entries"][0], (JSON{{"locale", "en-GB"}, {"keywordsField", "colour"}}));
    EXPECT_EQ(JSONReader(keywordsJSON).as<LocalizedKeywords>(), keywords);

    // A missing rationale is an error, not an empty text, and a number is not converted to a
    // string.
    EXPECT_THROW(JSONReader(JSON{{"entries", JSON::array()}}).as<LocalizedKeywords>(), JSONDecodeError);
    EXPECT_THROW(JSONReader(JSON{{"title", "t"}, {"subtitle", "s"}, {"keywordsField", 3}, {"rationale", ""}})
                     .as<MetadataRewrite>(),
                 JSONDecodeError);
}

TEST(ASOAdvisorRecordsTest, SuggestionsAndAuditsRoundTripWithRawSeverities) {
    const KeywordSuggestion suggestion{"habit tracker", "fills a gap", 87};
    const JSON suggestionJSON = suggestion;
    EXPECT_EQ(suggestionJSON,
              (JSON{{"term", "habit tracker"}, {"rationale", "fills a gap"}, {"relevance", 87}}));
    EXPECT_EQ(JSONReader(suggestionJSON).as<KeywordSuggestion>(), suggestion);

    // A score of 140 is deliberately kept through encoding and decoding, so the record does not
    // clamp it to 100. The findings also keep their order, with the milder one first.
    const AuditReport report{"Fine.",
                             140,
                             {{AuditFinding::Severity::niceToHave, "Polish", "d", "a"},
                              {AuditFinding::Severity::critical, "Title", "d2", "a2"}}};
    const JSON reportJSON = report;
    EXPECT_EQ(reportJSON["healthScore"], 140);
    EXPECT_EQ(reportJSON["findings"][0]["severity"], "nice_to_have");
    EXPECT_EQ(JSONReader(reportJSON).as<AuditReport>(), report);

    // The record itself takes only the exact raw values; the audit reply is more lenient.
    for (const char* severity : {"Critical", "nice-to-have", "high"}) {
        // Each round starts from a fresh copy of a valid finding, so the changed severity is the
        // one reason for decoding to fail.
        JSON finding = reportJSON["findings"][0];
        finding["severity"] = severity;
        EXPECT_THROW(JSONReader(finding).as<AuditFinding>(), JSONDecodeError) << severity;
    }
    EXPECT_EQ(auditSeverityFromRawValue("important"), AuditFinding::Severity::important);
    // Relevance must be a whole number; 8.5 is refused, not rounded.
    EXPECT_THROW(
        JSONReader(JSON{{"term", "t"}, {"rationale", "r"}, {"relevance", 8.5}}).as<KeywordSuggestion>(),
        JSONDecodeError);
}

TEST(AdvisorErrorTest, DescribesWhatWasWrongButNotTheRawReply) {
    // The raw reply stays available through raw() but is kept out of description() and what(),
    // which must carry the same text.
    const auto malformed = AdvisorError::malformedJSON("raw text", "no JSON object found");
    EXPECT_EQ(malformed.description(), "Claude's response wasn't valid JSON: no JSON object found");
    EXPECT_STREQ(malformed.what(), "Claude's response wasn't valid JSON: no JSON object found");
    EXPECT_EQ(malformed.raw(), "raw text");
    EXPECT_EQ(AdvisorError::emptyResponse().description(), "Claude returned an empty response.");
}

}  // namespace
}  // namespace vantrel
