#include <gtest/gtest.h>

#include "Server/Release/SubmissionSteps.hpp"

namespace vantrel::mcp {
namespace {

TEST(SubmissionStepsTest, AShortIdIsCutBetweenCharacters) {
    EXPECT_EQ(shortId("0123456789abcdef"), "01234567");
    EXPECT_EQ(shortId("abc"), "abc");
    EXPECT_EQ(shortId("ééééééééé"), "éééééééé");   // characters, not bytes
    EXPECT_EQ(shortId("1234567é90"), "1234567é");  // a cut at byte 8 left half of the "é"
}

}  // namespace
}  // namespace vantrel::mcp
