/*
 * Checks the platform enum against one table of its raw value, display name, image name and
 * folder, in both directions and through JSON. Spellings outside the table must name no platform
 * and must fail decoding, and the two platform lists must keep one fixed order.
 */
#include "Core/Records/ASCPlatform.hpp"

#include <gtest/gtest.h>

#include "tests/Records/Decode.hpp"

namespace vantrel {
namespace {

using testing::decode;
using testing::failingPath;

struct PlatformRow {
    ASCPlatform platform;
    const char* raw;
    const char* display;
    const char* image;
    // Absent for iOS, the one platform without a folder of its own.
    std::optional<std::string> folder;
};

class PlatformTableTest : public ::testing::TestWithParam<PlatformRow> {};

TEST_P(PlatformTableTest, PropertiesAndRawValueRoundTrip) {
    const auto& row = GetParam();
    EXPECT_EQ(rawValue(row.platform), row.raw);
    EXPECT_EQ(displayName(row.platform), row.display);
    EXPECT_EQ(systemImage(row.platform), row.image);
    EXPECT_EQ(folderSegment(row.platform), row.folder);
    EXPECT_EQ(platformFromRawValue(row.raw), row.platform);

    // The quotes turn the raw value into a JSON string document.
    const std::string quoted = std::string("\"") + row.raw + "\"";
    EXPECT_EQ(decode<ASCPlatform>(quoted), row.platform);
    EXPECT_EQ(JSON(row.platform), JSON(row.raw));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlatformTableTest,
    ::testing::Values(PlatformRow{ASCPlatform::iOS, "IOS", "iOS", "iphone", std::nullopt},
                      PlatformRow{ASCPlatform::macOS, "MAC_OS", "macOS", "macbook", "macos"},
                      PlatformRow{ASCPlatform::tvOS, "TV_OS", "tvOS", "appletv", "tvos"},
                      PlatformRow{ASCPlatform::visionOS, "VISION_OS", "visionOS", "visionpro", "visionos"}));

// The spellings differ by case, a missing underscore, a trailing space or being empty, so matching
// is exact and nothing is trimmed.
TEST(ASCPlatform, OtherSpellingsNameNoPlatformAndFailDecoding) {
    for (const char* raw : {"ios", "macOS", "MACOS", "IOS ", ""}) {
        EXPECT_FALSE(platformFromRawValue(raw)) << raw;
        const std::string quoted = std::string("\"") + raw + "\"";
        try {
            (void)decode<ASCPlatform>(quoted);
            // Reached only when decoding did not throw.
            ADD_FAILURE() << raw << " decoded";
        } catch (const JSONDecodeError& error) {
            EXPECT_NE(std::string(error.what()).find(std::string("\"") + raw + "\""), std::string::npos)
                << "the error names the value: " << error.what();
        }
    }
    // A number fails at the document root, which the path writes as "$".
    EXPECT_EQ(failingPath<ASCPlatform>("1"), "$");
}

TEST(ASCPlatform, BothListsRunFromIOSToVisionOS) {
    const std::array<ASCPlatform, 4> expected{ASCPlatform::iOS, ASCPlatform::macOS, ASCPlatform::tvOS,
                                              ASCPlatform::visionOS};
    // Arrays compare element by element, so reordering either list fails here.
    EXPECT_EQ(ASCPlatformAllCases, expected);
    EXPECT_EQ(ASCPlatformPreferredOrder, expected);
}

}  // namespace
}  // namespace vantrel
