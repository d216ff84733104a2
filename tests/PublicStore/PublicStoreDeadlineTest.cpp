/*
 * Checks that an environment setting can shorten the deadline of a public store GET, both in the
 * value requestDeadline() reports and in the request the transport receives.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "Core/PublicStore/PublicStore.hpp"
#include "tests/support/ScopedEnvironment.hpp"
#include "tests/support/ScriptedHTTPClient.hpp"

namespace vantrel {
namespace {

using namespace std::chrono_literals;

struct DeadlineCase {
    std::optional<std::string> setting;
    std::chrono::seconds deadline;
};

class PublicStoreDeadline : public ::testing::TestWithParam<DeadlineCase> {};

// Only a whole number of seconds up to the 60 s shortens the deadline; anything else leaves it.
TEST_P(PublicStoreDeadline, EachGETLastsAtMostTheSettingsSeconds) {
    // Must outlive both calls below, since the setting has to be in place while they run.
    const testing::ScopedEnvironment setting("VANTREL_PUBLIC_STORE_DEADLINE_SECONDS", GetParam().setting);
    EXPECT_EQ(publicstore::requestDeadline(), GetParam().deadline);
    // The scripted client records the request, so nothing goes over the network.
    const testing::ScriptedHTTPClient http({{200, "{}", {}, {}}});
    publicstore::get(http, "https://itunes.apple.com/search", {}, {});
    ASSERT_EQ(http.requests().size(), 1u);
    EXPECT_EQ(http.requests()[0].deadline, GetParam().deadline);
    EXPECT_EQ(http.requests()[0].timeout, 60s);  // the idle limit is not the setting's
}

// 1 and 60 are the ends of the accepted range. A value outside it falls back to 60 s and is not
// clamped: "0" gives 60 s, not 1 s. The last value does not fit in 64 bits and falls back too.
INSTANTIATE_TEST_SUITE_P(Cases, PublicStoreDeadline,
                         ::testing::Values(DeadlineCase{std::nullopt, 60s}, DeadlineCase{"5", 5s},
                                           DeadlineCase{"1", 1s}, DeadlineCase{"60", 60s},
                                           DeadlineCase{"", 60s}, DeadlineCase{"0", 60s},
                                           DeadlineCase{"61", 60s}, DeadlineCase{"-5", 60s},
                                           DeadlineCase{"5s", 60s}, DeadlineCase{" 5", 60s},
                                           DeadlineCase{"99999999999999999999", 60s}));

}  // namespace
}  // namespace vantrel
