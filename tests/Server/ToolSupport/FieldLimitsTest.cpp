/*
 * Runs requireWithinLimits over pairs of app info and version texts and compares the whole
 * message, so that wording, field name, count and limit are pinned together. One parameterised
 * test drives the table, and a case without an expected error must pass without a throw. Lengths
 * count grapheme clusters, not bytes or code points, and a control character is refused as well as
 * an overlong text.
 */
#include "Server/ToolSupport/FieldLimits.hpp"

#include <gtest/gtest.h>

#include "tests/Server/ServerTestSupport.hpp"

namespace vantrel::mcp {
namespace {

std::string repeated(const std::string& cluster, int count) {
    std::string out;
    for (int i = 0; i < count; ++i)
        out += cluster;
    return out;
}

// Each copy takes 18 bytes, three emoji of four bytes and two joiners of three, so 30 copies are
// 540 bytes and 150 code points yet 30 characters, exactly the limit for a name.
const std::string kFamily = "\U0001F469\u200D\U0001F469\u200D\U0001F467";  // one cluster, five code points
const std::string kAcute = "e\u0301";                                      // one cluster, two code points

struct LimitCase {
    const char* name;
    AppInfoLocalizationPatchAttributes appInfo;
    VersionLocalizationPatchAttributes version;
    std::string error;  // empty: within every limit
};

class FieldLimitsTest : public ::testing::TestWithParam<LimitCase> {};

// One case has name, keywords and promotionalText all too long, yet the message speaks of name
// alone: the check stops at the first text it refuses.
TEST_P(FieldLimitsTest, CountsGraphemesAndNamesTheFirstTextOverItsLimit) {
    const auto& c = GetParam();
    const auto check = [&] { requireWithinLimits("de-DE", c.appInfo, c.version); };
    if (c.error.empty())
        EXPECT_NO_THROW(check());
    else
        EXPECT_EQ(testing::errorText(check), c.error);
}

// BEL is character 5 of the keywords, after b, e, l, l; the escape at character 10 goes
// unreported. The NUL case gives the length 3, since a string built from the bare literal would
// end at the NUL. The case names become gtest names, so they hold no spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(
    Cases, FieldLimitsTest,
    ::testing::Values(
        LimitCase{"clustersOfSeveralCodePointsCountOnce",
                  {.name = repeated(kFamily, 30), .subtitle = repeated(kAcute, 30)},
                  {.keywords = std::string(100, 'k')},
                  ""},
        LimitCase{"anEmptyOrAbsentTextIsWithin", {.subtitle = ""}, {}, ""},
        LimitCase{"oneClusterOverNamesFieldLocaleLengthAndLimit",
                  {.subtitle = repeated(kAcute, 31)},
                  {},
                  "Invalid argument: subtitle for de-DE is 31 characters, over its App Store limit of 30. "
                  "Nothing was sent."},
        LimitCase{"theReleaseNotesAreWhatsNew",
                  {},
                  {.whatsNew = std::string(4001, 'w')},
                  "Invalid argument: whatsNew for de-DE is 4001 characters, over its App Store limit of "
                  "4000. Nothing was sent."},
        LimitCase{"theFirstFieldOverItsLimitIsNamed",
                  {.name = std::string(31, 'n')},
                  {.keywords = std::string(101, 'k'), .promotionalText = std::string(171, 'p')},
                  "Invalid argument: name for de-DE is 31 characters, over its App Store limit of 30. "
                  "Nothing was sent."},
        LimitCase{"aNulInAText",
                  {},
                  {.promotionalText = std::string("a\0b", 3)},
                  "Invalid argument: promotionalText for de-DE holds the control character U+0000 at "
                  "character 2; a public text may hold tabs and line breaks only. Nothing was sent."},
        LimitCase{"aBellAndAnEscapeSequence",
                  {.name = "Notes"},
                  {.keywords = "bell\u0007 esc\u001b[31m"},
                  "Invalid argument: keywords for de-DE holds the control character U+0007 at character 5; "
                  "a public text may hold tabs and line breaks only. Nothing was sent."},
        LimitCase{"tabsAndLineBreaksAreText", {}, {.description = "One\tTwo\r\nThree\n"}, ""},
        LimitCase{
            "urlsHaveNoLimitHere", {}, {.supportUrl = "https://example.com/" + std::string(5000, 'u')}, ""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vantrel::mcp
