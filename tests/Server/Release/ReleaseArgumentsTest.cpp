/*
 * Turns one JSON object per case into tool arguments and checks the wait decision, the budget in
 * minutes and the same budget in seconds.
 */
#include "Server/Release/ReleaseArguments.hpp"

#include <gtest/gtest.h>

#include <cstdint>

namespace vantrel::mcp {
namespace {

const ArgumentList& waitArguments() {
    static const ArgumentList list{waitForProcessingArgument("Whether to wait."), pollMinutesArgument()};
    return list;
}

struct WaitCase {
    const char* given;
    bool waits;
    std::int64_t minutes;
};

class WaitArgumentsTest : public ::testing::TestWithParam<WaitCase> {};

TEST_P(WaitArgumentsTest, WaitsUnlessToldNotToForOneToNinetyMinutes) {
    const JSONValue given = JSONValue::parse(GetParam().given);
    const ToolArguments arguments(waitArguments(), given);
    EXPECT_EQ(waitsForProcessing(arguments), GetParam().waits);
    EXPECT_EQ(waitBudgetMinutes(arguments), GetParam().minutes);
    EXPECT_EQ(waitBudgetSeconds(arguments), GetParam().minutes * 60);
}

// An empty object waits with a budget of 30 minutes. A number inside the range is kept, 0 is
// raised to 1 and 500 is lowered to 90, giving 60 and 5400 seconds. The minutes are still read
// when the wait is off, as the 5 in the second case shows.
INSTANTIATE_TEST_SUITE_P(Cases, WaitArgumentsTest,
                         ::testing::Values(WaitCase{"{}", true, 30},
                                           WaitCase{R"({"wait_for_processing":false,"poll_minutes":5})",
                                                    false, 5},
                                           WaitCase{R"({"poll_minutes":0})", true, 1},
                                           WaitCase{R"({"poll_minutes":500})", true, 90}));

}  // namespace
}  // namespace vantrel::mcp
