/*
 * Checks decoding of screenshot records and the building of image URLs from their templates.
 * Decoding tests compare whole structs for valid JSON, and a table of damaged attributes, wrapped
 * in a full response, checks the path reported for the bad field. Two further tables cover the
 * resolvedURL overloads of ASCImageAsset: one takes width and height and only fills placeholders,
 * the other takes a width and works out the height from the image's own size first. Both give an
 * empty optional when no URL can be made.
 */
#include "Core/Records/ScreenshotRecords.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "Core/Records/JSONAPIDocuments.hpp"
#include "tests/Records/Decode.hpp"

namespace vantrel {
namespace {

using testing::decode;
using testing::failingPath;

// assetToken has no counterpart in the expected struct and is ignored, not rejected. The expected
// delivery state holds only its state, so the empty errors list and the null warnings leave no
// trace in the comparison. The two upload operations split the file without a gap: 1000 bytes at
// offset 0, then 234 at offset 1000, together the fileSize of 1234.
TEST(ScreenshotRecords, FullReservationDecodesEveryField) {
    const auto screenshot = decode<AppScreenshotAttributes>(R"({
        "fileSize": 1234, "fileName": "home.png", "sourceFileChecksum": "abc",
        "imageAsset": {"templateUrl": "https://is1.example/{w}x{h}{c}.{f}", "width": 1290, "height": 2796},
        "assetDeliveryState": {"state": "AWAITING_UPLOAD", "errors": [], "warnings": null},
        "uploaded": false, "assetToken": "ignored",
        "uploadOperations": [
            {"method": "PUT", "url": "https://upload.example/1", "length": 1000, "offset": 0,
             "requestHeaders": [{"name": "Content-Type", "value": "image/png"}]},
            {"method": "PUT", "url": "https://upload.example/2", "length": 234, "offset": 1000}]
    })");
    const AppScreenshotAttributes expected{
        1234,
        "home.png",
        "abc",
        ASCImageAsset{"https://is1.example/{w}x{h}{c}.{f}", 1290, 2796},
        ASCAssetDeliveryState{"AWAITING_UPLOAD"},
        false,
        std::vector<ASCUploadOperation>{{"PUT", "https://upload.example/1", 1000, 0,
                                         std::vector<ASCUploadHeader>{{"Content-Type", "image/png"}}},
                                        {"PUT", "https://upload.example/2", 234, 1000, std::nullopt}}};
    EXPECT_EQ(screenshot, expected);

    EXPECT_EQ(decode<AppScreenshotSetAttributes>(R"({"screenshotDisplayType": "APP_IPHONE_67"})"),
              AppScreenshotSetAttributes{"APP_IPHONE_67"});
}

TEST(ScreenshotRecords, EmptyAttributes) {
    EXPECT_EQ(decode<AppScreenshotAttributes>("{}"), AppScreenshotAttributes{});
    EXPECT_EQ(decode<ASCImageAsset>("{}"), ASCImageAsset{});
    EXPECT_EQ(decode<ASCAssetDeliveryState>("{}"), ASCAssetDeliveryState{});
    // The display type is required, unlike the fields of the types above, so an empty object
    // fails.
    EXPECT_EQ(failingPath<AppScreenshotSetAttributes>("{}"), "$.screenshotDisplayType");
    // "uploaded": null is absent, not false.
    EXPECT_FALSE(decode<AppScreenshotAttributes>(R"({"uploaded": null})").uploaded);
}

// A missing requestHeaders key and an empty list stay distinguishable: the first gives an empty
// optional, the second an optional holding an empty vector.
TEST(ScreenshotRecords, MissingAndEmptyHeaderListsDiffer) {
    const auto without =
        decode<ASCUploadOperation>(R"({"method": "PUT", "url": "u", "length": 1, "offset": 0})");
    const auto empty = decode<ASCUploadOperation>(
        R"({"method": "PUT", "url": "u", "length": 1, "offset": 0, "requestHeaders": []})");
    EXPECT_FALSE(without.requestHeaders);
    ASSERT_TRUE(empty.requestHeaders);
    EXPECT_TRUE(empty.requestHeaders->empty());
    EXPECT_NE(without, empty);
}

// json is the attributes object alone; path is relative to it and starts with a dot, because the
// test appends it to the attributes path.
struct BrokenScreenshot {
    const char* name;
    const char* json;
    const char* path;
};

class BrokenScreenshotTest : public ::testing::TestWithParam<BrokenScreenshot> {};

TEST_P(BrokenScreenshotTest, FailsTheWholeDocument) {
    using Document = ASCResponse<std::vector<ASCResource<AppScreenshotAttributes>>>;
    // Wrapping the fragment in a list response shows that a fault deep in one screenshot fails the
    // complete decode instead of dropping that entry. For NoLength the full path is
    // $.data[0].attributes.uploadOperations[0].length.
    const std::string document =
        std::string(R"({"data": [{"id": "s", "type": "appScreenshots", "attributes": )") + GetParam().json +
        "}]}";
    EXPECT_EQ(failingPath<Document>(document), std::string("$.data[0].attributes") + GetParam().path);
}

// Inside an upload operation method, length and offset are required, as is a header's value; a
// null offset is refused like a missing one. Numbers and flags given as text fail too.
INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenScreenshotTest,
    ::testing::Values(
        BrokenScreenshot{"NoLength", R"({"uploadOperations": [{"method": "PUT", "url": "u", "offset": 0}]})",
                         ".uploadOperations[0].length"},
        BrokenScreenshot{
            "NullOffset",
            R"({"uploadOperations": [{"method": "PUT", "url": "u", "length": 1, "offset": null}]})",
            ".uploadOperations[0].offset"},
        BrokenScreenshot{
            "LengthAsText",
            R"({"uploadOperations": [{"method": "PUT", "url": "u", "length": "1", "offset": 0}]})",
            ".uploadOperations[0].length"},
        BrokenScreenshot{"NoMethod", R"({"uploadOperations": [{"url": "u", "length": 1, "offset": 0}]})",
                         ".uploadOperations[0].method"},
        BrokenScreenshot{"HeaderWithoutValue",
                         R"({"uploadOperations": [{"method": "PUT", "url": "u", "length": 1, "offset": 0,
                                                   "requestHeaders": [{"name": "A"}]}]})",
                         ".uploadOperations[0].requestHeaders[0].value"},
        BrokenScreenshot{"UploadedAsText", R"({"uploaded": "true"})", ".uploaded"},
        BrokenScreenshot{"FileSizeAsText", R"({"fileSize": "12"})", ".fileSize"},
        BrokenScreenshot{"WidthAsText", R"({"imageAsset": {"width": "1290"}})", ".imageAsset.width"},
        BrokenScreenshot{"StateAsNumber", R"({"assetDeliveryState": {"state": 3}})",
                         ".assetDeliveryState.state"}),
    [](const auto& info) { return std::string(info.param.name); });

struct SizedURL {
    const char* name;
    ASCImageAsset asset;
    std::int64_t width;
    std::int64_t height;
    std::optional<std::string> expected;
};

class ResolvedSizeTest : public ::testing::TestWithParam<SizedURL> {};

TEST_P(ResolvedSizeTest, FillsThePlaceholders) {
    EXPECT_EQ(GetParam().asset.resolvedURL(GetParam().width, GetParam().height), GetParam().expected);
}

// {c} becomes bb and {f} becomes png, and a placeholder that occurs twice is replaced twice. The
// asset's own size plays no part: 1290 by 2796 with a request for 5 by 6 gives 5x6. Text that
// lacks a scheme or is not a URL gives no result.
INSTANTIATE_TEST_SUITE_P(
    Cases, ResolvedSizeTest,
    ::testing::Values(
        SizedURL{"AllPlaceholders",
                 {"https://is1.example/a/{w}x{h}{c}.{f}"},
                 300,
                 650,
                 "https://is1.example/a/300x650bb.png"},
        SizedURL{"NoPlaceholders", {"https://is1.example/a.png"}, 1, 2, "https://is1.example/a.png"},
        SizedURL{"RepeatedPlaceholder", {"https://e/{w}/{w}x{h}"}, 10, 20, "https://e/10/10x20"},
        SizedURL{"OwnSizeIgnored", {"https://e/{w}x{h}", 1290, 2796}, 5, 6, "https://e/5x6"},
        // Placeholders are case-sensitive: "{W}" stays.
        SizedURL{"CaseSensitive", {"https://e/{W}x{h}"}, 1, 2, "https://e/{W}x2"},
        SizedURL{"NoTemplate", {}, 1, 2, std::nullopt}, SizedURL{"EmptyTemplate", {""}, 1, 2, std::nullopt},
        SizedURL{"NotAURL", {"not a url {w}"}, 1, 2, std::nullopt},
        SizedURL{"NoScheme", {"is1.example/{w}"}, 1, 2, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

struct TargetWidth {
    const char* name;
    ASCImageAsset asset;
    std::int64_t targetWidth;
    std::optional<std::string> expected;
};

class ResolvedTargetWidthTest : public ::testing::TestWithParam<TargetWidth> {};

TEST_P(ResolvedTargetWidthTest, KeepsTheAspectRatio) {
    EXPECT_EQ(GetParam().asset.resolvedURL(GetParam().targetWidth), GetParam().expected);
}

constexpr const char* kTemplate = "https://e/{w}x{h}{c}.{f}";
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();

// Height is targetWidth * height / width, rounded to nearest with halves going up, and at least 1:
// 300 * 2796 / 1290 gives 650, 1 * 3 / 2 gives 2, and 10 * 1 / 1000 is raised from 0 to 1. A width
// of zero or less has no usable ratio and yields nothing, as does a height too large for 64 bits.
INSTANTIATE_TEST_SUITE_P(
    Cases, ResolvedTargetWidthTest,
    ::testing::Values(
        TargetWidth{"Thumbnail", {kTemplate, 1290, 2796}, 300, "https://e/300x650bb.png"},  // 650.23
        TargetWidth{"HalfRoundsUp", {kTemplate, 2, 3}, 1, "https://e/1x2bb.png"},           // 1.5
        TargetWidth{"ZeroTargetGivesHeightOne", {kTemplate, 1290, 2796}, 0, "https://e/0x1bb.png"},
        TargetWidth{"TinyHeightGivesOne", {kTemplate, 1000, 1}, 10, "https://e/10x1bb.png"},
        TargetWidth{"WidthZero", {kTemplate, 0, 2796}, 300, std::nullopt},
        TargetWidth{"NegativeWidth", {kTemplate, -5, 2796}, 300, std::nullopt},
        TargetWidth{"NoHeight", {kTemplate, 1290, std::nullopt}, 300, std::nullopt},
        TargetWidth{"NoWidth", {kTemplate, std::nullopt, 10}, 300, std::nullopt},
        TargetWidth{"NoTemplate", {std::nullopt, 1290, 2796}, 300, std::nullopt},
        TargetWidth{"HeightOverflows", {kTemplate, 1, kMax}, kMax, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// The two-argument overload does not need the asset's size, so a zero width and an absent height
// matter only to the one-argument call.
TEST(ScreenshotRecords, SizeWithoutRatioStillResolvesWhereRatioDoesNot) {
    const ASCImageAsset asset{kTemplate, 0, std::nullopt};
    EXPECT_FALSE(asset.resolvedURL(300));
    EXPECT_EQ(asset.resolvedURL(300, 600), "https://e/300x600bb.png");
}

}  // namespace
}  // namespace vantrel
