/*
 * Checks how the raw replies of the model are decoded into envelopes before the advisor turns them
 * into its own records. One helper decodes a text and lets errors through, the other turns a
 * decoding error into its problem text so that a test can compare it. The cases centre on fields
 * accepted under a snake_case or a camelCase key.
 */
#include "Core/ASO/ASOAdvisorReplies.hpp"

#include <gtest/gtest.h>

namespace vantrel {
namespace {

using namespace advisorReplies;

template <class T>
T decode(const std::string& text) {
    return JSONReader(parseJSON(text)).as<T>();
}

// Returns "decoded" on success, so comparing with EXPECT_NE against that word means the reply must
// fail, whatever the message.
template <class T>
std::string problemOf(const std::string& text) {
    try {
        decode<T>(text);
    } catch (const JSONDecodeError& error) {
        return error.problem();
    }
    return "decoded";
}

// An unfinished variant: each use appends its keywords part, if there is one, and the closing
// brackets.
const std::string kVariantStart = R"({"variants":[{"title":"T","subtitle":"S","rationale":"R")";

TEST(AdvisorRepliesTest, KeywordsFieldPrefersTheSnakeCaseKey) {
    EXPECT_EQ(
        decode<RewriteEnvelope>(kVariantStart + R"(,"keywords_field":"snake","keywordsField":"camel"}]})")
            .variants[0]
            .keywordsField,
        "snake");
    // A null under the first key counts as absent, so the second key is used.
    EXPECT_EQ(decode<RewriteEnvelope>(kVariantStart + R"(,"keywords_field":null,"keywordsField":"camel"}]})")
                  .variants[0]
                  .keywordsField,
              "camel");
    EXPECT_EQ(problemOf<RewriteEnvelope>(kVariantStart + "}]}"), "Missing keywords_field/keywordsField");
    // A mistyped snake-case value fails rather than falling back.
    EXPECT_NE(problemOf<RewriteEnvelope>(kVariantStart + R"(,"keywords_field":3,"keywordsField":"c"}]})"),
              "decoded");

    EXPECT_EQ(problemOf<LocalizedEnvelope>(R"({"entries":[{"locale":"en-GB"}],"rationale":"r"})"),
              "no keywords field");
    // The entry itself is complete here; the missing rationale is what makes the reply fail.
    EXPECT_NE(problemOf<LocalizedEnvelope>(R"({"entries":[{"locale":"en-GB","keywordsField":"a"}]})"),
              "decoded");
    const auto localized = decode<LocalizedEnvelope>(
        R"({"entries":[{"locale":"en-GB","keywordsField":"a,b"}],"rationale":"r"})");
    EXPECT_EQ(localized.entries[0].keywordsField, "a,b");
    EXPECT_EQ(localized.rationale, "r");
}

TEST(AdvisorRepliesTest, AuditScoreUnderEitherKeyAndSeverityAsFreeText) {
    const std::string findings = R"("findings":[{"severity":"HIGH","title":"t","detail":"d","action":"a"}])";
    // With both keys present the snake_case one wins, 140 over 2. The score is not clamped and the
    // severity keeps its spelling, since mapping it comes later.
    const auto snake =
        decode<AuditEnvelope>(R"({"summary":"s","health_score":140,"healthScore":2,)" + findings + "}");
    EXPECT_EQ(snake.healthScore, 140);
    EXPECT_EQ(snake.findings[0].severity, "HIGH");
    EXPECT_EQ(
        decode<AuditEnvelope>(R"({"summary":"s","health_score":null,"healthScore":55,)" + findings + "}")
            .healthScore,
        55);
    EXPECT_NE(problemOf<AuditEnvelope>(R"({"summary":"s",)" + findings + "}"), "decoded");
    // A string score fails even though a usable number stands under the other key.
    EXPECT_NE(
        problemOf<AuditEnvelope>(R"({"summary":"s","health_score":"80","healthScore":80,)" + findings + "}"),
        "decoded");

    // The unknown key "x" is ignored.
    EXPECT_EQ(
        decode<SuggestionsEnvelope>(R"({"suggestions":[{"term":"a","rationale":"b","relevance":3}],"x":1})")
            .suggestions.size(),
        1u);
    EXPECT_NE(problemOf<SuggestionsEnvelope>(R"({"items":[]})"), "decoded");
}

}  // namespace
}  // namespace vantrel
