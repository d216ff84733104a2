/*
 * Checks the headers that sign a request to the proxy, made from a bundle ID, a clock and a
 * secret. Fixed clocks make the result repeatable, so tokens can be compared with known values
 * from a table. Further tests cover how long a token stays the same and how often the clock is
 * read.
 */
#include "Core/AI/KestrioAuth.hpp"

#include <chrono>

#include <gtest/gtest.h>

namespace vantrel {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

// Holds its own copy of the time, so the clock stands still however often it is read.
std::function<TimePoint()> at(TimePoint time) {
    return [time] { return time; };
}

// Expected tokens were computed outside the program (Python's hmac module).
struct SigningCase {
    // The bundle ID, time and secret go in; the timestamp and token are what must come out.
    std::string bundleID;
    TimePoint now;
    std::string secret;
    std::string timestamp;
    std::string token;
};

class KestrioAuthVectorTest : public ::testing::TestWithParam<SigningCase> {};

TEST_P(KestrioAuthVectorTest, SignsBundleColonTimestamp) {
    const auto& c = GetParam();
    const auto headers = KestrioAuth::makeHeaders(c.bundleID, at(c.now), c.secret);
    EXPECT_EQ(headers.timestamp, c.timestamp);
    EXPECT_EQ(headers.bundleID, c.bundleID);
    EXPECT_EQ(headers.token, c.token);
}

INSTANTIATE_TEST_SUITE_P(
    Vectors, KestrioAuthVectorTest,
    ::testing::Values(
        // nine tenths after a whole second still signs that second
        SigningCase{"com.dravesk.vantrel", TimePoint(seconds(1'800'000'000) + milliseconds(900)),
                    "test-secret", "1800000000",
                    "ef71819bd41be78958eb7f962d7c7fe26772571fe4b956a69b275287c2dd1525"},
        SigningCase{"", TimePoint(seconds(1'800'000'000)), "test-secret", "1800000000",
                    "ca2d7b5e1a748c14bab762d2fa4133ed958266bf36dc712d2b13a2d029272943"},
        // before 1970 the minus sign is part of the message
        SigningCase{"com.dravesk.vantrel", TimePoint(seconds(-5)), "test-secret", "-5",
                    "3ed6291c95d46e4a50cefc649f3f96f8dd62cd6cf5af81f977df72665a66cfaa"},
        // a key longer than the hash block is hashed first
        SigningCase{"com.dravesk.vantrel", TimePoint(seconds(1'800'000'000)), std::string(100, 'k'),
                    "1800000000", "2c938f344c6416243049c0f2efa3180ae8359bc4732c534366336877de6a24bc"}));

TEST(KestrioAuthTest, SameSecondSameTokenNextSecondAnother) {
    const TimePoint base(seconds(1'800'000'000));
    const auto a = KestrioAuth::makeHeaders("b", at(base + milliseconds(10)), "s");
    const auto b = KestrioAuth::makeHeaders("b", at(base + milliseconds(990)), "s");
    const auto c = KestrioAuth::makeHeaders("b", at(base + seconds(1)), "s");
    // 10 ms and 990 ms fall in the same whole second, so the complete headers are equal, not just
    // the tokens.
    EXPECT_EQ(a, b);
    EXPECT_NE(a.token, c.token);
    for (const auto& headers : {a, c}) {
        // The token is 32 bytes written as two lowercase hex digits per byte.
        ASSERT_EQ(headers.token.size(), 64u);
        EXPECT_EQ(headers.token.find_first_not_of("0123456789abcdef"), std::string::npos);
    }
}

TEST(KestrioAuthTest, ReadsTheClockOnce) {
    int reads = 0;
    KestrioAuth::makeHeaders(
        "b",
        [&] {
            // Time moves on by a second with each reading. With two readings, the timestamp sent
            // could differ from the one that was signed, and the token would not match its own
            // header.
            ++reads;
            return TimePoint(seconds(reads));
        },
        "s");
    EXPECT_EQ(reads, 1);
}

}  // namespace
}  // namespace vantrel
