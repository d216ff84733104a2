/*
 * Checks the records of apps, app infos, versions, their localizations and phased releases as they
 * decode from JSON. Full, empty and wrongly typed objects show which members are required, how
 * null differs from empty text, and which path a failure reports. The remaining tests cover the
 * equality of texts that Unicode treats as equivalent, and the lists of states in which a version
 * or an app info can be edited.
 */
#include "Core/Records/AppRecords.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "tests/Records/Decode.hpp"

namespace vantrel {
namespace {

using testing::decode;
using testing::failingPath;

TEST(AppRecords, FullFixturesDecodeEveryField) {
    // The null subscriptionStatusUrl neither fails decoding nor needs a value in the expected
    // record.
    const auto app = decode<ASCAppAttributes>(
        R"({"bundleId": "com.example.pond", "name": "Pond", "primaryLocale": "en-US", "sku": "POND1",
            "isOrEverWasMadeForKids": false, "subscriptionStatusUrl": null})");
    EXPECT_EQ(app, (ASCAppAttributes{"com.example.pond", "Pond", "en-US", "POND1", false}));

    const auto info =
        decode<AppInfoAttributes>(R"({"appStoreState": "READY_FOR_SALE", "appStoreAgeRating": "FOUR_PLUS"})");
    EXPECT_EQ(info, (AppInfoAttributes{"READY_FOR_SALE", "FOUR_PLUS"}));

    // The empty subtitle must survive as empty text; were it dropped, the record would differ from
    // the expected one.
    const auto infoLocalization = decode<AppInfoLocalizationAttributes>(
        R"({"locale": "de-DE", "name": "Teich", "subtitle": "", "privacyPolicyUrl": "https://e/p",
            "privacyChoicesUrl": "https://e/c", "privacyPolicyText": "Text"})");
    EXPECT_EQ(infoLocalization,
              (AppInfoLocalizationAttributes{"de-DE", "Teich", "", "https://e/p", "https://e/c", "Text"}));

    // The creation date stays text with its -08:00 offset; it is not converted to UTC.
    const auto version = decode<AppStoreVersionAttributes>(
        R"({"platform": "MAC_OS", "versionString": "2.4", "appStoreState": "PREPARE_FOR_SUBMISSION",
            "releaseType": "MANUAL", "createdDate": "2024-03-01T10:00:00-08:00"})");
    EXPECT_EQ(version, (AppStoreVersionAttributes{"MAC_OS", "2.4", "PREPARE_FOR_SUBMISSION", "MANUAL",
                                                  "2024-03-01T10:00:00-08:00"}));

    const auto versionLocalization = decode<AppStoreVersionLocalizationAttributes>(
        R"({"locale": "en-US", "description": "D", "keywords": "a,b", "promotionalText": "P",
            "whatsNew": "W", "supportUrl": "https://e/s", "marketingUrl": "https://e/m"})");
    EXPECT_EQ(versionLocalization, (AppStoreVersionLocalizationAttributes{"en-US", "D", "a,b", "P", "W",
                                                                          "https://e/s", "https://e/m"}));

    // A pause of 0 is a real value and is expected as 0, not as absent.
    const auto phased = decode<AppStoreVersionPhasedReleaseAttributes>(
        R"({"phasedReleaseState": "ACTIVE", "startDate": "2024-03-02", "totalPauseDuration": 0,
            "currentDayNumber": 3})");
    EXPECT_EQ(phased, (AppStoreVersionPhasedReleaseAttributes{"ACTIVE", "2024-03-02", 0, 3}));
}

// The two localization types need a locale, so "{}" fails at "$.locale"; the other four accept it.
// A locale alone is enough for a version localization.
TEST(AppRecords, EmptyAttributesGiveEveryFieldAbsentExceptForLocalizations) {
    EXPECT_EQ(decode<ASCAppAttributes>("{}"), ASCAppAttributes{});
    EXPECT_EQ(decode<AppInfoAttributes>("{}"), AppInfoAttributes{});
    EXPECT_EQ(decode<AppStoreVersionAttributes>("{}"), AppStoreVersionAttributes{});
    EXPECT_EQ(decode<AppStoreVersionPhasedReleaseAttributes>("{}"), AppStoreVersionPhasedReleaseAttributes{});
    EXPECT_EQ(failingPath<AppInfoLocalizationAttributes>("{}"), "$.locale");
    EXPECT_EQ(failingPath<AppStoreVersionLocalizationAttributes>("{}"), "$.locale");
    EXPECT_EQ(decode<AppStoreVersionLocalizationAttributes>(R"({"locale": "en-US"})"),
              AppStoreVersionLocalizationAttributes{"en-US"});
}

struct WrongType {
    const char* name;
    // Points to one instantiation of failingPath, which lets a single test body cover several
    // record types.
    std::optional<std::string> (*failure)(std::string_view);
    const char* json;
    const char* path;
};

class AppWrongTypeTest : public ::testing::TestWithParam<WrongType> {};

// An empty optional equals no path, so a row whose JSON decodes without error fails the test as
// well.
TEST_P(AppWrongTypeTest, FailsNamingTheMember) {
    EXPECT_EQ(GetParam().failure(GetParam().json), GetParam().path);
}

// Null is an error only for the required locale; for an optional member it would mean absent. The
// boolean row shows that true is not taken as the number 1. The final lambda names each case after
// its row, so names must be unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Cases, AppWrongTypeTest,
    ::testing::Values(WrongType{"KidsAsText", failingPath<ASCAppAttributes>,
                                R"({"isOrEverWasMadeForKids": "false"})", "$.isOrEverWasMadeForKids"},
                      WrongType{"NameAsNumber", failingPath<ASCAppAttributes>, R"({"name": 5})", "$.name"},
                      WrongType{"DayAsText", failingPath<AppStoreVersionPhasedReleaseAttributes>,
                                R"({"currentDayNumber": "3"})", "$.currentDayNumber"},
                      WrongType{"PauseAsBoolean", failingPath<AppStoreVersionPhasedReleaseAttributes>,
                                R"({"totalPauseDuration": true})", "$.totalPauseDuration"},
                      WrongType{"NullLocale", failingPath<AppStoreVersionLocalizationAttributes>,
                                R"({"locale": null})", "$.locale"},
                      WrongType{"NumericLocale", failingPath<AppInfoLocalizationAttributes>,
                                R"({"locale": 1})", "$.locale"},
                      WrongType{"StateAsBoolean", failingPath<AppInfoAttributes>,
                                R"({"appStoreState": true})", "$.appStoreState"},
                      WrongType{"PlatformAsObject", failingPath<AppStoreVersionAttributes>,
                                R"({"platform": {}})", "$.platform"}),
    [](const auto& info) { return std::string(info.param.name); });

// Null gives an absent description and "" a present, empty one. The two records must compare
// unequal, or clearing a text could not be told from never having had one.
TEST(AppRecords, NullIsAbsentAndDiffersFromEmptyText) {
    const auto withNull =
        decode<AppStoreVersionLocalizationAttributes>(R"({"locale": "en-US", "description": null})");
    EXPECT_FALSE(withNull.description);
    const auto withEmpty =
        decode<AppStoreVersionLocalizationAttributes>(R"({"locale": "en-US", "description": ""})");
    EXPECT_EQ(withEmpty.description, "");
    EXPECT_NE(withNull, withEmpty);

    // The same rule holds for an app info, with a missing member in place of null.
    EXPECT_NE(decode<AppInfoAttributes>(R"({"appStoreAgeRating": ""})"), decode<AppInfoAttributes>("{}"));
}

// Equality must not compare bytes: in UTF-8 the first spelling of the name takes 5 bytes and the
// second 6, yet they are equal. Accents are not ignored, though, so plain "Cafe" still differs.
TEST(AppRecords, TextsCompareByCanonicalEquivalence) {
    // "é" precomposed and as "e" + combining acute accent.
    EXPECT_EQ((AppInfoLocalizationAttributes{"fr-FR", "Caf\u00e9"}),
              (AppInfoLocalizationAttributes{"fr-FR", "Cafe\u0301"}));
    EXPECT_NE((AppInfoLocalizationAttributes{"fr-FR", "Cafe"}),
              (AppInfoLocalizationAttributes{"fr-FR", "Caf\u00e9"}));
}

// Compares whole strings exactly, so case matters. The list is taken by value, which is cheap for
// these short arrays of views.
bool contains(auto list, std::string_view state) {
    return std::ranges::find(list, state) != list.end();
}

// Comparing whole arrays pins the order and the number of states too, so adding a state means
// changing the expected list as well.
TEST(AppRecords, EditableStateLists) {
    const std::array<std::string_view, 6> versionStates{"PREPARE_FOR_SUBMISSION", "DEVELOPER_REJECTED",
                                                        "METADATA_REJECTED",      "INVALID_BINARY",
                                                        "WAITING_FOR_REVIEW",     "REJECTED"};
    EXPECT_EQ(AppStoreVersionState::editable, versionStates);
    const std::array<std::string_view, 4> infoStates{"PREPARE_FOR_SUBMISSION", "DEVELOPER_REJECTED",
                                                     "REJECTED", "WAITING_FOR_REVIEW"};
    EXPECT_EQ(AppInfoState::editable, infoStates);

    // A version App Review rejected is edited and submitted again, as an app info is.
    EXPECT_TRUE(contains(AppInfoState::editable, "REJECTED"));
    EXPECT_TRUE(contains(AppStoreVersionState::editable, "REJECTED"));
    // These two states are editable for a version but not for an app info, which is why the lists
    // cannot be merged.
    for (const char* state : {"METADATA_REJECTED", "INVALID_BINARY"}) {
        EXPECT_TRUE(contains(AppStoreVersionState::editable, state));
        EXPECT_FALSE(contains(AppInfoState::editable, state));
    }
    // Lower-case spellings must not match.
    EXPECT_FALSE(contains(AppStoreVersionState::editable, "prepare_for_submission"));
    EXPECT_FALSE(contains(AppInfoState::editable, "prepare_for_submission"));
}

}  // namespace
}  // namespace vantrel
