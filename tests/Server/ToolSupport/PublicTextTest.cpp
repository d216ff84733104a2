/*
 * Checks the rule for texts the public will see, first through requirePublicText and then through
 * requireReplyText, which adds a refusal of blank text. The table covers which control characters
 * are refused and how their position is counted; the reply test shows which of the two refusals
 * applies.
 */
#include "Server/ToolSupport/PublicText.hpp"

#include <gtest/gtest.h>

#include "tests/Server/ServerTestSupport.hpp"

namespace vantrel::mcp {
namespace {

using namespace std::string_literals;

struct PublicTextCase {
    const char* name;
    std::string text;
    std::string error;  // empty: accepted
};

class PublicTextTest : public ::testing::TestWithParam<PublicTextCase> {};

TEST_P(PublicTextTest, RefusesControlCharactersButTabsAndLineBreaks) {
    const auto& c = GetParam();
    const std::string error = testing::errorText([&] { requirePublicText("whats_new", c.text); });
    // The table holds just the part that varies: "U+0007 at character 5" is wrapped here into the
    // full message, and an empty error stands for "(no error)", the text errorText gives when
    // nothing is thrown.
    EXPECT_EQ(error, c.error.empty() ? "(no error)"
                                     : "Invalid argument: whats_new holds the control character " + c.error +
                                           "; a public text may hold tabs and line breaks "
                                           "only. Nothing was sent.");
}

// U+0085 takes two bytes in UTF-8, so the check must look at code points. In the last case the
// accented e is character 1 and the thumb with its skin tone character 2, which puts U+0001 at 3.
// The s suffix keeps the NUL inside the string.
INSTANTIATE_TEST_SUITE_P(
    Cases, PublicTextTest,
    ::testing::Values(PublicTextCase{"plain", "Fixes a crash on launch.", ""},
                      PublicTextCase{"tab and line ends", "a\tb\nc\r\nd\re", ""},
                      PublicTextCase{"empty and blank are texts", "   ", ""},
                      PublicTextCase{"Unicode line separators and emoji", "a\u2028b \U0001F44D", ""},
                      PublicTextCase{"NUL", "a\0b"s, "U+0000 at character 2"},
                      PublicTextCase{"bell", "bell\a", "U+0007 at character 5"},
                      PublicTextCase{"escape sequence", "\x1b[31mred", "U+001B at character 1"},
                      PublicTextCase{"vertical tab and form feed", "a\vb", "U+000B at character 2"},
                      PublicTextCase{"DEL", "a\x7f", "U+007F at character 2"},
                      PublicTextCase{"C1 control", "a\u0085", "U+0085 at character 2"},
                      // The position counts characters as a person does.
                      PublicTextCase{"after clusters", "e\u0301\U0001F44D\U0001F3FD\x01",
                                     "U+0001 at character 3"}));

TEST(ReplyTextTest, ABlankReplyIsRefusedAndAnyOtherTextFollowsThePublicRule) {
    // The no-break space and the ideographic space count as white space too, not just the ASCII
    // kinds.
    EXPECT_EQ(testing::errorText([] { requireReplyText("Response body", " \n\t\u00A0\u3000"); }),
              "Invalid argument: Response body is empty once white space is trimmed. Nothing was sent.");
    EXPECT_EQ(testing::errorText([] { requireReplyText("Response body", ""); }),
              "Invalid argument: Response body is empty once white space is trimmed. Nothing was sent.");
    // NUL is not white space, so this text gets past the blank check and meets the public rule.
    EXPECT_EQ(testing::errorText([] { requireReplyText("Response body", "\0"s); }),
              "Invalid argument: Response body holds the control character U+0000 at character 1; a public "
              "text may hold tabs and line breaks only. Nothing was sent.");
    EXPECT_EQ(testing::errorText([] { requireReplyText("Response body", "  Thanks!\n"); }), "(no error)");
}

}  // namespace
}  // namespace vantrel::mcp
