/*
 * Checks gunzip mostly on data made by gzipCompress in the same test: joined members, a large
 * round trip, output limits and damaged input. Failures are told apart by the GzipError's kind or
 * status and by its exact message, so a change of wording breaks these tests.
 */
#include "Core/Foundation/Gzip.hpp"

#include <string>

#include <gtest/gtest.h>

namespace vantrel {
namespace {

TEST(GzipTest, ReadsEveryConcatenatedMemberAsGunzipDoes) {
    const std::string twoMembers = gzipCompress("first\n") + gzipCompress("second\n");
    EXPECT_EQ(gunzip(twoMembers), "first\nsecond\n");
    EXPECT_EQ(gunzip(gzipCompress("")), "");
    // Zero padding after the last member, as tape-blocked files carry it.
    EXPECT_EQ(gunzip(gzipCompress("x") + std::string(16, '\0')), "x");
}

TEST(GzipTest, LargeBodiesRoundTrip) {
    std::string plain;
    // The rows come to about 2 MB of text that varies, so the round trip covers far more than a
    // short string would.
    for (int i = 0; i < 200000; ++i)
        plain += "row " + std::to_string(i) + "\t";
    EXPECT_EQ(gunzip(gzipCompress(plain)), plain);
}

TEST(GzipTest, OutputPastTheLimitsStopsAsTooLarge) {
    // Deflate shrinks zeros by about 1000 to 1, so a member takes about 1 KiB and the eight
    // together about 8 KiB for 8 MiB of output.
    const std::string mebibyteOfZeros = gzipCompress(std::string(1024 * 1024, '\0'));
    std::string bomb;
    for (int i = 0; i < 8; ++i)
        bomb += mebibyteOfZeros;  // concatenated members: each checked, the sum bounded
    const struct {
        const char* name;
        // The values are the largest output, the largest ratio and the output size below which the
        // ratio is not applied. In the first row 100'000 times 8 KiB is far above 8 MiB, so the
        // size stops it. In the second, 100 times 8 KiB is under 1 MiB, so the ratio stops it once
        // 2 MiB are passed.
        InflateLimit limit;
        std::string message;
    } cases[] = {
        {"over the size", {4u * 1024 * 1024, 100'000, 0}, "it unpacks to more than 4 MiB"},
        {"over the ratio",
         {1u << 30, 100, 2u * 1024 * 1024},
         "it unpacks to more than 2 MiB and 100 times its compressed size"},
    };
    for (const auto& item : cases) {
        try {
            gunzip(bomb, item.limit);
            ADD_FAILURE() << item.name << " was read";
        } catch (const GzipError& error) {
            EXPECT_EQ(error.kind(), GzipError::Kind::tooLarge) << item.name;
            EXPECT_EQ(std::string(error.what()), item.message) << item.name;
        }
    }
    // Below the ratio's floor a small, highly compressed body is read whole.
    EXPECT_EQ(gunzip(mebibyteOfZeros, {1u << 30, 100, 2u * 1024 * 1024}).size(), 1024u * 1024);
}

struct BrokenCase {
    const char* name;
    std::string body;
    std::string message;
};

TEST(GzipTest, BrokenStreamsFailWithZlibsMessageAndStatusOne) {
    const std::string good = gzipCompress("hello, world\n");
    std::string corrupt = good;
    // A gzip member ends with a 4-byte CRC and a 4-byte length, so the sixth byte from the end is
    // the third of the CRC. The data still inflates and only the check fails.
    corrupt[corrupt.size() - 6] ^= 0x55;  // inside the CRC trailer
    const BrokenCase cases[] = {
        {"not gzip", "plain text", "incorrect header check"},
        {"empty", "", "unexpected end of file"},
        {"truncated", good.substr(0, good.size() / 2), "unexpected end of file"},
        {"bad checksum", corrupt, "incorrect data check"},
        {"garbage after a member", good + "trailing", "incorrect header check"},
    };
    for (const auto& broken : cases) {
        try {
            gunzip(broken.body);
            ADD_FAILURE() << broken.name << " was read";
        } catch (const GzipError& error) {
            EXPECT_EQ(error.status(), 1) << broken.name;
            EXPECT_EQ(std::string(error.what()), broken.message) << broken.name;
        }
    }
}

}  // namespace
}  // namespace vantrel
