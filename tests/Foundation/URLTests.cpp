/*
 * Checks the percent-encoding of path segments and query strings, and the decoding that undoes it.
 * The segment table also runs each value through both directions and expects it back unchanged.
 */
#include <gtest/gtest.h>

#include "Core/Foundation/URL.hpp"

namespace vantrel {
namespace {

struct SegmentCase {
    std::string input;
    std::string expected;
};

// GoogleTest looks this up through the argument's type, so it has to stay in the same namespace as
// SegmentCase.
void PrintTo(const SegmentCase& c, std::ostream* os) {
    *os << '"' << c.input << '"';
}

class EncodeSegmentTest : public ::testing::TestWithParam<SegmentCase> {};

TEST_P(EncodeSegmentTest, KeepsTheValueOneSegment) {
    EXPECT_EQ(url::encodeSegment(GetParam().input), GetParam().expected);
    EXPECT_EQ(url::percentDecoded(url::encodeSegment(GetParam().input)), GetParam().input);
}

// Dots are encoded only when they make up the whole segment: in "../apps" the encoded slash
// already keeps the value from being a step upwards. Text outside ASCII is encoded byte by byte,
// with upper-case hex digits.
INSTANTIATE_TEST_SUITE_P(Cases, EncodeSegmentTest,
                         ::testing::Values(SegmentCase{"6447052839", "6447052839"},
                                           SegmentCase{"a-b_c.d~e", "a-b_c.d~e"},
                                           SegmentCase{"../apps", "..%2Fapps"},
                                           SegmentCase{"..", "%2E%2E"},  // would climb a level otherwise
                                           SegmentCase{".", "%2E"},
                                           SegmentCase{"a b?c#d&e=f", "a%20b%3Fc%23d%26e%3Df"},
                                           SegmentCase{"\xC3\xA9", "%C3%A9"}, SegmentCase{"", ""}));

TEST(EncodeQueryTest, KeepsOrderAndEncodesNamesAndValues) {
    EXPECT_EQ(url::encodeQuery({{"filter[app]", "1&2"}, {"limit", "1"}, {"filter[state]", "A,B"}}),
              "filter%5Bapp%5D=1%262&limit=1&filter%5Bstate%5D=A%2CB");
    EXPECT_EQ(url::encodeQuery({}), "");
    EXPECT_EQ(url::encodeQuery({{"empty", ""}}), "empty=");
}

TEST(PercentDecodedTest, LeavesMalformedEscapesAlone) {
    // Hex digits of either case are decoded, and the final "%" has no digits after it, so it
    // stays.
    EXPECT_EQ(url::percentDecoded("%41%4a%"), "AJ%");
    EXPECT_EQ(url::percentDecoded("%zz%4"), "%zz%4");
}

}  // namespace
}  // namespace vantrel
