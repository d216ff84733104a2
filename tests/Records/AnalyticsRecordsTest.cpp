/*
 * Checks how the analytics, in-app purchase and app event records decode from JSON. Full fixtures
 * pin the member each value lands in, empty objects and nulls give absent members, and a value of
 * the wrong type must fail with the path of the member at fault. The last test pins the texts of
 * the report constants.
 */
#include "Core/Records/AnalyticsRecords.hpp"

#include <gtest/gtest.h>

#include "tests/Records/Decode.hpp"

namespace vantrel {
namespace {

using testing::decode;
using testing::failingPath;

// The expected records are brace-initialised by position, so reordering the members of a record
// breaks these checks. Their outer parentheses are needed because the preprocessor would otherwise
// split the macro's arguments at the commas inside the braces.
TEST(AnalyticsRecords, FullFixturesDecodeEveryField) {
    EXPECT_EQ(decode<AnalyticsReportRequestAttributes>(
                  R"({"accessType": "ONGOING", "stoppedDueToInactivity": false})"),
              (AnalyticsReportRequestAttributes{"ONGOING", false}));
    EXPECT_EQ(decode<AnalyticsReportAttributes>(
                  R"({"name": "App Store Engagement", "category": "APP_STORE_ENGAGEMENT"})"),
              (AnalyticsReportAttributes{"App Store Engagement", "APP_STORE_ENGAGEMENT"}));
    EXPECT_EQ(decode<AnalyticsReportInstanceAttributes>(
                  R"({"granularity": "DAILY", "processingDate": "2024-03-01"})"),
              (AnalyticsReportInstanceAttributes{"DAILY", "2024-03-01"}));
    // The size is a JSON number here; the same digits as text are refused in WrongTypesFail.
    EXPECT_EQ(decode<AnalyticsReportSegmentAttributes>(
                  R"({"url": "https://e/seg.csv.gz", "checksum": "abc", "sizeInBytes": 12345})"),
              (AnalyticsReportSegmentAttributes{"https://e/seg.csv.gz", "abc", 12345}));
    EXPECT_EQ(decode<InAppPurchaseAttributes>(R"({"referenceName": "Gems", "productId": "com.e.gems",
                                                  "inAppPurchaseType": "CONSUMABLE", "state": "APPROVED"})"),
              (InAppPurchaseAttributes{"Gems", "com.e.gems", "CONSUMABLE", "APPROVED"}));
    // The event dates are kept as text and not parsed: "soon", "whenever" and an empty string all
    // decode unchanged.
    EXPECT_EQ(decode<AppEventAttributes>(R"({"referenceName": "Spring", "badge": "LIVE_EVENT",
                                             "deepLinkUrl": "https://e/ev", "priority": "HIGH",
                                             "eventState": "PUBLISHED", "primaryLocale": "en-US",
                                             "purchaseRequirement": "NO_COST_ASSOCIATED",
                                             "eventStart": "soon", "eventEnd": "2024-04-01T00:00:00Z",
                                             "publishStart": "", "publishEnd": "whenever"})"),
              (AppEventAttributes{"Spring", "LIVE_EVENT", "https://e/ev", "HIGH", "PUBLISHED", "en-US",
                                  "NO_COST_ASSOCIATED", "soon", "2024-04-01T00:00:00Z", "", "whenever"}));
}

// A record decoded from "{}" must equal a default-constructed one, so no member is required in
// these six types.
TEST(AnalyticsRecords, EmptyAttributesAndNulls) {
    EXPECT_EQ(decode<AnalyticsReportRequestAttributes>("{}"), AnalyticsReportRequestAttributes{});
    EXPECT_EQ(decode<AnalyticsReportAttributes>("{}"), AnalyticsReportAttributes{});
    EXPECT_EQ(decode<AnalyticsReportInstanceAttributes>("{}"), AnalyticsReportInstanceAttributes{});
    EXPECT_EQ(decode<AnalyticsReportSegmentAttributes>("{}"), AnalyticsReportSegmentAttributes{});
    EXPECT_EQ(decode<InAppPurchaseAttributes>("{}"), InAppPurchaseAttributes{});
    EXPECT_EQ(decode<AppEventAttributes>("{}"), AppEventAttributes{});
    // An explicit null counts the same as a missing member.
    EXPECT_EQ(decode<AnalyticsReportRequestAttributes>(R"({"stoppedDueToInactivity": null})"),
              AnalyticsReportRequestAttributes{});
    // A category outside the known constants is kept as it came, so a new one from the service
    // does not break decoding.
    EXPECT_EQ(decode<AnalyticsReportAttributes>(R"({"category": "SOMETHING_NEW"})").category,
              "SOMETHING_NEW");
    // Empty text is a present value and must not be folded into absence.
    EXPECT_NE(decode<InAppPurchaseAttributes>(R"({"state": ""})"), InAppPurchaseAttributes{});
}

// Nothing is converted between JSON types: the text "false" is no boolean, "12345" in quotes is no
// number, and 7 is no text. failingPath gives the place of the failure, with "$" as the root.
TEST(AnalyticsRecords, WrongTypesFail) {
    EXPECT_EQ(failingPath<AnalyticsReportRequestAttributes>(R"({"stoppedDueToInactivity": "false"})"),
              "$.stoppedDueToInactivity");
    EXPECT_EQ(failingPath<AnalyticsReportSegmentAttributes>(R"({"sizeInBytes": "12345"})"), "$.sizeInBytes");
    EXPECT_EQ(failingPath<InAppPurchaseAttributes>(R"({"productId": 7})"), "$.productId");
    EXPECT_EQ(failingPath<AppEventAttributes>(R"({"eventStart": {}})"), "$.eventStart");
}

// Report names are spaced titles while categories are upper-case codes, so "App Store Engagement"
// and "APP_STORE_ENGAGEMENT" are not interchangeable.
TEST(AnalyticsRecords, Constants) {
    EXPECT_EQ(AnalyticsReportName::appStoreEngagement, "App Store Engagement");
    EXPECT_EQ(AnalyticsReportName::appDownloadsStandard, "App Downloads Standard");
    EXPECT_EQ(AnalyticsReportCategory::appStoreEngagement, "APP_STORE_ENGAGEMENT");
    EXPECT_EQ(AnalyticsReportCategory::appUsage, "APP_USAGE");
    EXPECT_EQ(AnalyticsReportCategory::commerce, "COMMERCE");
    EXPECT_EQ(AnalyticsReportCategory::frameworkUsage, "FRAMEWORK_USAGE");
    EXPECT_EQ(AnalyticsReportCategory::performance, "PERFORMANCE");
    EXPECT_EQ(AnalyticsReportGranularity::daily, "DAILY");
    EXPECT_EQ(AnalyticsReportGranularity::weekly, "WEEKLY");
    EXPECT_EQ(AnalyticsReportGranularity::monthly, "MONTHLY");
    EXPECT_EQ(AnalyticsReportAccessType::ongoing, "ONGOING");
    EXPECT_EQ(AnalyticsReportAccessType::oneTimeSnapshot, "ONE_TIME_SNAPSHOT");
}

}  // namespace
}  // namespace vantrel
