/*
 * Checks the catalog of pulled screenshots, which maps a locale to display types and each of those
 * to a list of entries. Queries sort and count these without failing on unknown keys, and encode
 * and decode carry the catalog to and from JSON text. Decoding is lenient about extra or null keys
 * but rejects the whole text on a missing or mistyped value. Most cases start from sample(), which
 * mixes full, minimal and empty data.
 */
#include "Core/Screenshots/ScreenshotsCatalog.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace vantrel {
namespace {

using Entry = ScreenshotsCatalog::Entry;

// Fills just the id and the order, the two fields decoding insists on; the optional ones stay
// absent.
Entry entry(std::string id, std::int64_t order) {
    Entry e;
    e.id = std::move(id);
    e.displayOrder = order;
    return e;
}

ScreenshotsCatalog sample() {
    ScreenshotsCatalog catalog;
    // A whole second, because the file format keeps no fraction and the round trip compares for
    // equality.
    catalog.lastPulledAt = std::chrono::sys_days{std::chrono::year{2026} / 3 / 1} + std::chrono::hours{9} +
                           std::chrono::minutes{15};
    catalog.versionString = "2.4.1";
    Entry full = entry("s1", 0);
    full.fileName = "home.png";
    full.fileSize = 123456;
    full.sourceFileChecksum = "d41d8cd98f00b204e9800998ecf8427e";
    full.imageURLTemplate = "https://img.example/a/{w}x{h}bb.{f}";
    full.width = 1290;
    full.height = 2796;
    full.thumbnailFileName = "set1_s1.jpg";
    full.assetState = "COMPLETE";
    catalog.sets["fr-FR"]["APP_IPHONE_67"] = {full, entry("s2", 1)};
    // An empty set is kept as such: it is still listed as a display type and must survive the
    // round trip.
    catalog.sets["fr-FR"]["APP_DESKTOP"] = {};
    catalog.sets["de-DE"]["CUSTOM"] = {entry("s3", 0)};
    return catalog;
}

TEST(ScreenshotsCatalogTest, LocalesPutEnglishUSFirstThenCodePointOrder) {
    ScreenshotsCatalog catalog;
    for (auto locale : {"fr-FR", "de-DE", "en-GB", "zh-Hans", "ZZ"})
        catalog.sets[locale] = {};
    // Comparison goes by code point, so the capitals of "ZZ" come before "de-DE".
    EXPECT_EQ(catalog.sortedLocales(),
              (std::vector<std::string>{"ZZ", "de-DE", "en-GB", "fr-FR", "zh-Hans"}));
    catalog.sets["en-US"] = {};
    EXPECT_EQ(catalog.sortedLocales(),
              (std::vector<std::string>{"en-US", "ZZ", "de-DE", "en-GB", "fr-FR", "zh-Hans"}));
}

TEST(ScreenshotsCatalogTest, QueriesOnSetsAndEntries) {
    auto catalog = sample();
    catalog.sets["fr-FR"]["APP_IPHONE_35"] = {entry("b", 1), entry("a", 0), entry("c", 1)};
    // Not alphabetical, which would put the desktop first: known types follow a fixed order of
    // their own.
    EXPECT_EQ(catalog.displayTypes("fr-FR"),
              (std::vector<std::string>{"APP_IPHONE_67", "APP_DESKTOP", "APP_IPHONE_35"}));
    EXPECT_EQ(catalog.displayTypes("de-DE"), (std::vector<std::string>{"CUSTOM"}));
    EXPECT_TRUE(catalog.displayTypes("ja").empty());

    std::vector<std::string> ids;
    for (const auto& e : catalog.entries("fr-FR", "APP_IPHONE_35"))
        ids.push_back(e.id);
    EXPECT_EQ(ids, (std::vector<std::string>{"a", "b", "c"}));  // stable among equal orders
    // Asking for an unknown locale or type gives an empty list.
    EXPECT_TRUE(catalog.entries("ja", "APP_IPHONE_67").empty());
    EXPECT_TRUE(catalog.entries("fr-FR", "APP_IPAD_97").empty());
    // Two iPhone 6.7 entries, none for the desktop, one CUSTOM and the three added above make 6.
    EXPECT_EQ(catalog.totalScreenshotCount(), 6u);
    EXPECT_EQ(ScreenshotsCatalog{}.totalScreenshotCount(), 0u);
}

TEST(ScreenshotsCatalogTest, AspectRatioNeedsBothSidesAndAPositiveWidth) {
    Entry e = entry("x", 0);
    EXPECT_FALSE(e.aspectRatio());
    e.width = 1290;
    EXPECT_FALSE(e.aspectRatio());
    e.height = 2796;
    // Height divided by width, about 2.17 for this portrait size. A width of 0 gives no ratio,
    // which keeps the division from being done.
    EXPECT_DOUBLE_EQ(*e.aspectRatio(), 2796.0 / 1290.0);
    e.width = 0;
    EXPECT_FALSE(e.aspectRatio());
}

TEST(ScreenshotsCatalogTest, FileRoundTripLosesOnlyTheFractionOfASecond) {
    auto catalog = sample();
    const auto exact = *catalog.lastPulledAt;
    catalog.lastPulledAt = exact + std::chrono::milliseconds{750};
    const std::string text = catalog.encode();
    // Pins the exact spelling in the file too: a space on both sides of the colon, UTC with a Z,
    // and the 750 milliseconds cut off.
    EXPECT_NE(text.find("\"lastPulledAt\" : \"2026-03-01T09:15:00Z\""), std::string::npos) << text;
    EXPECT_EQ(text.find("versionState"), std::string::npos);            // absent keys are left out
    EXPECT_LT(text.find("\"assetState\""), text.find("\"fileName\""));  // sorted keys

    const auto back = ScreenshotsCatalog::decode(text);
    // Puts the whole second back so that one equality check covers the other fields.
    catalog.lastPulledAt = exact;
    EXPECT_EQ(back, catalog);
    // Works because the empty sets object is written out as well; text without "sets" would be
    // refused.
    EXPECT_EQ(ScreenshotsCatalog::decode(ScreenshotsCatalog{}.encode()), ScreenshotsCatalog{});
}

// Unknown keys are skipped both at the top level and inside an entry, so files with additional
// fields stay readable.
TEST(ScreenshotsCatalogTest, NullOptionalsAndUnknownKeysReadAsAbsent) {
    const auto catalog = ScreenshotsCatalog::decode(
        R"({"sets":{"en-US":{"APP_DESKTOP":[{"id":"a","displayOrder":0,"width":null,"extra":1}]}},
            "versionState":null,"future":true})");
    ASSERT_EQ(catalog.entries("en-US", "APP_DESKTOP").size(), 1u);
    EXPECT_FALSE(catalog.entries("en-US", "APP_DESKTOP")[0].width);
    EXPECT_FALSE(catalog.entries("en-US", "APP_DESKTOP")[0].thumbnailFileName);
    EXPECT_FALSE(catalog.versionState);
    EXPECT_FALSE(catalog.lastPulledAt);
}

TEST(ScreenshotsCatalogTest, DamagedFilesAreUnreadableWhole) {
    // Each text has one defect, and no partial catalog comes back for it. A wrong type counts even
    // for optional values: width must be a whole number, and lastPulledAt must be a string with
    // the T and Z.
    const std::vector<std::string> damaged = {
        R"({})",                                                                  // no sets
        R"({"sets":{"en-US":{"APP_DESKTOP":[{"id":"a"}]}}})",                     // no displayOrder
        R"({"sets":{"en-US":{"APP_DESKTOP":[{"displayOrder":0}]}}})",             // no id
        R"({"sets":{"en-US":{"APP_DESKTOP":[{"id":"a","displayOrder":"0"}]}}})",  // wrong type
        R"({"sets":{"en-US":{"APP_DESKTOP":[{"id":"a","displayOrder":0,"width":1.5}]}}})",
        R"({"sets":{"en-US":{"APP_DESKTOP":{}}}})",
        R"({"sets":{"en-US":[]}})",
        R"({"sets":{},"lastPulledAt":"2026-03-01 09:15:00"})",
        R"({"sets":{},"lastPulledAt":1234})",
        R"({"sets":{},"versionString":2})",
        "not json",
    };
    for (const auto& text : damaged)
        EXPECT_THROW(ScreenshotsCatalog::decode(text), JSONDecodeError) << text;
}

}  // namespace
}  // namespace vantrel
