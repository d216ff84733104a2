/*
 * Drives ASOMetadataApplier against a scripted FakeASCClient and checks both the reported outcomes
 * and the requests that were sent. Tests queue answers or failures under a client method's name,
 * run the applier, then compare outcomes or read back the recorded calls. apply handles the app
 * info and the version as two separate halves, each ending as applied, skipped or failed.
 * applyLocalizedKeywords touches only the version and reports one outcome per locale. Update calls
 * without a queued failure succeed, so scripts queue only the lookups and the refusals they need.
 */
#include "Core/ASO/ASOMetadataApplier.hpp"

#include <gtest/gtest.h>

#include "Core/Client/ASCError.hpp"
#include "tests/Metadata/MetadataTestSupport.hpp"
#include "tests/support/FakeASCClient.hpp"

namespace vantrel {
namespace {

using testing::appInfo;
using testing::appInfoLocalization;
using testing::appStoreVersion;
using testing::FakeASCClient;
using testing::versionLocalization;

using Outcome = ASOMetadataApplier::Outcome;
using VersionList = std::vector<ASCResource<AppStoreVersionAttributes>>;
using VersionLocalizationList = std::vector<ASCResource<AppStoreVersionLocalizationAttributes>>;
using AppInfoList = std::vector<ASCResource<AppInfoLocalizationAttributes>>;
using OptionalAppInfo = std::optional<ASCResource<AppInfoAttributes>>;

// The first three texts are name, subtitle and keywords; the fourth goes into no request, as the
// test with "ignored" shows.
const MetadataRewrite kVariant{"Quick Notes", "Jot it down", "notes,memo", "shorter"};

// An API error with a single detail describes itself as that detail alone, which lets the expected
// messages end in plain text such as "Nope.".
ASCError refusal(const std::string& detail) {
    ASCError::APIError error;
    error.detail = detail;
    return ASCError::apiErrors({error});
}

// Each scenario scripts the client; the table holds what the applier must say about it.
struct ApplyCase {
    const char* label;
    std::function<void(FakeASCClient&)> script;
    std::string sourceLocale;
    Outcome appInfo;
    Outcome version;
};

// Queues the two lookups that the app info half needs before it can patch: the editable app info,
// then its localizations. Only en-US exists, so any other source locale ends in a skip.
void standardAppInfo(FakeASCClient& client) {
    client.enqueueAnswer("getEditableAppInfo", appInfo("info-1"));
    client.enqueueAnswer("getAppInfoLocalizations", AppInfoList{appInfoLocalization("i-en", "en-US")});
}

// The version without a platform stands first on purpose: an applier that took the first entry of
// the list would pick "v-none" instead of "v-ios".
void standardVersion(FakeASCClient& client) {
    client.enqueueAnswer("getEditableAppStoreVersions", VersionList{appStoreVersion("v-none", std::nullopt),
                                                                    appStoreVersion("v-ios", "IOS")});
    client.enqueueAnswer("getAppStoreVersionLocalizations",
                         VersionLocalizationList{versionLocalization("l-en", "en-US")});
}

// Built from the same error that the script queues, so the expectation follows the wording of
// ASCError instead of repeating it.
const std::string kNetwork = ASCError::networkFailure("timed out").description();

class ASOMetadataApplierCaseTest : public ::testing::TestWithParam<ApplyCase> {};

TEST_P(ASOMetadataApplierCaseTest, ReportsEachStepOnItsOwn) {
    FakeASCClient client;
    GetParam().script(client);
    const auto result = ASOMetadataApplier(client).apply(kVariant, "42", "IOS", GetParam().sourceLocale);
    EXPECT_EQ(result.appInfoUpdate, GetParam().appInfo);
    EXPECT_EQ(result.versionUpdate, GetParam().version);
    // Only the failed kind counts here. A case in which both halves are skipped, such as the
    // missing de-DE locale, must give false.
    EXPECT_EQ(result.anyFailed(), GetParam().appInfo.kind == Outcome::Kind::failed ||
                                      GetParam().version.kind == Outcome::Kind::failed);
}

// The cases walk through each half and stop it one step later each time: lookup, listing, source
// locale, patch. Each message names the step that stopped, and the client's own description
// follows the colon. The labels become test names, so they must be unique and consist of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, ASOMetadataApplierCaseTest,
    ::testing::Values(
        ApplyCase{"bothApplied", [](auto& c) { standardAppInfo(c), standardVersion(c); }, "en-US",
                  Outcome::applied(), Outcome::applied()},
        ApplyCase{"appInfoLookupFails",
                  [](auto& c) {
                      // Nothing is queued for the app info localizations, because the half ends at
                      // the failed lookup. The version half is scripted in full and still has to
                      // report applied.
                      c.enqueueFailure("getEditableAppInfo", ASCError::networkFailure("timed out"));
                      standardVersion(c);
                  },
                  "en-US", Outcome::failed("Couldn't fetch AppInfo: " + kNetwork), Outcome::applied()},
        ApplyCase{"noAppInfo",
                  [](auto& c) {
                      // An empty optional is a successful answer that says there is no editable
                      // app info, so the outcome is skipped and not failed.
                      c.enqueueAnswer("getEditableAppInfo", OptionalAppInfo{});
                      standardVersion(c);
                  },
                  "en-US", Outcome::skipped("No editable AppInfo on ASC."), Outcome::applied()},
        ApplyCase{"appInfoListingFails",
                  [](auto& c) {
                      c.enqueueAnswer("getEditableAppInfo", appInfo("info-1"));
                      c.enqueueFailure("getAppInfoLocalizations", refusal("Nope."));
                      standardVersion(c);
                  },
                  "en-US", Outcome::failed("Couldn't list AppInfo localizations: Nope."), Outcome::applied()},
        ApplyCase{"sourceLocaleMissingEverywhere", [](auto& c) { standardAppInfo(c), standardVersion(c); },
                  "de-DE", Outcome::skipped("No de-DE AppInfo localization."),
                  Outcome::skipped("No de-DE AppStoreVersion localization.")},
        ApplyCase{"patchesRefused",
                  [](auto& c) {
                      standardAppInfo(c);
                      // The failure is queued on the update call itself, after the lookups have
                      // succeeded, so each half reaches its last step before it reports.
                      c.enqueueFailure("updateAppInfoLocalization", refusal("Too long."));
                      standardVersion(c);
                      c.enqueueFailure("updateAppStoreVersionLocalization", refusal("Bad keywords."));
                  },
                  "en-US", Outcome::failed("PATCH AppInfo localization failed: Too long."),
                  Outcome::failed("PATCH version localization failed: Bad keywords.")},
        ApplyCase{"versionListingFails",
                  [](auto& c) {
                      standardAppInfo(c);
                      c.enqueueFailure("getEditableAppStoreVersions", refusal("Down."));
                  },
                  "en-US", Outcome::applied(),
                  Outcome::failed("Couldn't list editable AppStoreVersions: Down.")},
        ApplyCase{"onlyMacVersion",
                  [](auto& c) {
                      standardAppInfo(c);
                      // The listing succeeds but holds no IOS entry, so this is a skip.
                      // Localizations are not queued, since without a matching version there is
                      // nothing to list.
                      c.enqueueAnswer("getEditableAppStoreVersions",
                                      VersionList{appStoreVersion("v-mac", "MAC_OS")});
                  },
                  "en-US", Outcome::applied(),
                  Outcome::skipped("No editable IOS AppStoreVersion. Bump on ASC first.")},
        ApplyCase{
            "versionLocalizationListingFails",
            [](auto& c) {
                standardAppInfo(c);
                c.enqueueAnswer("getEditableAppStoreVersions", VersionList{appStoreVersion("v-ios", "IOS")});
                c.enqueueFailure("getAppStoreVersionLocalizations", refusal("Gone."));
            },
            "en-US", Outcome::applied(), Outcome::failed("Couldn't list version localizations: Gone.")}),
    [](const auto& info) { return std::string(info.param.label); });

// Outcomes alone would not reveal a patch sent to the wrong record or with the wrong fields, so
// the recorded arguments are compared in full.
TEST(ASOMetadataApplierTest, SendsTheVariantToTheSourceLocaleOfThePlatformsVersion) {
    FakeASCClient client;
    standardAppInfo(client);
    standardVersion(client);
    // Empty subtitle and keywords tell "send an empty text" apart from "send nothing", which a
    // variant with all fields filled could not do.
    const MetadataRewrite variant{"Title", "", "", "ignored"};

    const auto result = ASOMetadataApplier(client).apply(variant, "42", "IOS", "en-US");

    EXPECT_TRUE(result.anyApplied());
    EXPECT_FALSE(result.anyFailed());
    EXPECT_EQ(client.calls("updateAppInfoLocalization")[0].arguments,
              (JSON{{"id", "i-en"}, {"name", "Title"}, {"subtitle", ""}}));
    // The version without a platform is never chosen; an empty keywords field is sent, not left out.
    EXPECT_EQ(client.calls("getAppStoreVersionLocalizations")[0].arguments["versionId"], "v-ios");
    // The keywords field is the one the applier sets on a version; the others go to the client as
    // null and not as empty strings.
    EXPECT_EQ(client.calls("updateAppStoreVersionLocalization")[0].arguments,
              (JSON{{"id", "l-en"},
                    {"description", nullptr},
                    {"keywords", ""},
                    {"promotionalText", nullptr},
                    {"whatsNew", nullptr},
                    {"supportUrl", nullptr},
                    {"marketingUrl", nullptr}}));
    // The applier updates what exists and never creates a localization in this run. Adding both
    // counts checks the two create calls at once.
    EXPECT_EQ(
        client.callCount("createAppInfoLocalization") + client.callCount("createAppStoreVersionLocalization"),
        0u);
}

TEST(ASOMetadataApplierTest, LocalizedKeywordsGoToExistingLocalizationsOnly) {
    FakeASCClient client;
    standardVersion(client);
    // One failure is queued, so the first update uses it up and the second one succeeds.
    client.enqueueFailure("updateAppStoreVersionLocalization", refusal("Refused."));
    // en-US appears twice, with ja between, to show that entries are handled one by one in list
    // order and not merged by locale beforehand.
    const LocalizedKeywords keywords{{{"en-US", "first"}, {"ja", "j"}, {"en-US", "second"}}, "why"};

    const auto result = ASOMetadataApplier(client).applyLocalizedKeywords(keywords, "42", "IOS");

    // Both en-US entries are sent in order; the later outcome is kept.
    const auto updates = client.calls("updateAppStoreVersionLocalization");
    // Has to stop the test on a mismatch, because the next checks index into the list. Two calls
    // also prove that nothing was sent for ja.
    ASSERT_EQ(updates.size(), 2u);
    EXPECT_EQ(updates[0].arguments["keywords"], "first");
    EXPECT_EQ(updates[1].arguments["keywords"], "second");
    EXPECT_EQ(result.outcomes,
              (std::map<std::string, Outcome>{
                  {"en-US", Outcome::applied()},
                  {"ja", Outcome::skipped("No ja localization on ASC. Create it there first.")}}));
    // The refused first en-US update is overwritten in the outcome map, so anyFailed sees only
    // applied and skipped.
    EXPECT_TRUE(result.anyApplied());
    EXPECT_FALSE(result.anyFailed());
}

TEST(ASOMetadataApplierTest, LocalizedKeywordsFailureIsTheBareDescriptionAndTheNextLocaleStillGoes) {
    FakeASCClient client;
    client.enqueueAnswer("getEditableAppStoreVersions", VersionList{appStoreVersion("v-ios", "IOS")});
    // French and German are both present, so the difference between their outcomes can come only
    // from the queued failure, which the first update uses up.
    client.enqueueAnswer(
        "getAppStoreVersionLocalizations",
        VersionLocalizationList{versionLocalization("l-fr", "fr-FR"), versionLocalization("l-de", "de-DE")});
    client.enqueueFailure("updateAppStoreVersionLocalization", refusal("Refused."));

    const auto result = ASOMetadataApplier(client).applyLocalizedKeywords(
        LocalizedKeywords{{{"fr-FR", "a"}, {"de-DE", "b"}}, ""}, "42", "IOS");

    // No step is named before the text here, unlike the "PATCH version localization failed: "
    // prefix that apply puts in front.
    EXPECT_EQ(result.outcomes.at("fr-FR"), Outcome::failed("Refused."));
    EXPECT_EQ(result.outcomes.at("de-DE"), Outcome::applied());
    EXPECT_TRUE(result.anyFailed());
}

// For trouble that arises before any locale is handled: no editable version or no listing of its
// localizations. One expected outcome is enough, because it has to be repeated for every requested
// locale.
struct WholeListCase {
    const char* label;
    std::function<void(FakeASCClient&)> script;
    Outcome expected;
};

class ASOLocalizedKeywordsWholeListTest : public ::testing::TestWithParam<WholeListCase> {};

TEST_P(ASOLocalizedKeywordsWholeListTest, EveryLocaleGetsTheSameOutcome) {
    FakeASCClient client;
    GetParam().script(client);
    const auto result = ASOMetadataApplier(client).applyLocalizedKeywords(
        LocalizedKeywords{{{"fr-FR", "a"}, {"ja", "b"}}, ""}, "42", "IOS");
    // Comparing the whole map also catches a locale that was left out or added, not only a wrong
    // outcome.
    EXPECT_EQ(result.outcomes,
              (std::map<std::string, Outcome>{{"fr-FR", GetParam().expected}, {"ja", GetParam().expected}}));
    EXPECT_EQ(client.callCount("updateAppStoreVersionLocalization"), 0u);
}

// The messages differ slightly from those of apply: "editable versions" in place of "editable
// AppStoreVersions", and no hint to bump the version. Each method's wording is fixed separately.
INSTANTIATE_TEST_SUITE_P(
    Cases, ASOLocalizedKeywordsWholeListTest,
    ::testing::Values(WholeListCase{"versionListingFails",
                                    [](auto& c) {
                                        c.enqueueFailure("getEditableAppStoreVersions", refusal("Down."));
                                    },
                                    Outcome::failed("Couldn't list editable versions: Down.")},
                      WholeListCase{"noVersionOfThePlatform",
                                    [](auto& c) {
                                        c.enqueueAnswer("getEditableAppStoreVersions",
                                                        VersionList{appStoreVersion("v", "TV_OS")});
                                    },
                                    Outcome::skipped("No editable IOS AppStoreVersion.")},
                      WholeListCase{"localizationListingFails",
                                    [](auto& c) {
                                        c.enqueueAnswer("getEditableAppStoreVersions",
                                                        VersionList{appStoreVersion("v", "IOS")});
                                        c.enqueueFailure("getAppStoreVersionLocalizations", refusal("Gone."));
                                    },
                                    Outcome::failed("Couldn't list localizations: Gone.")}),
    [](const auto& info) { return std::string(info.param.label); });

// With no locales there is nothing to report, so both anyApplied and anyFailed are false. The
// single listing call shows that the lookups run before the entries are looked at.
TEST(ASOMetadataApplierTest, EmptyKeywordListStillListsAndAppliesNothing) {
    FakeASCClient client;
    standardVersion(client);
    const auto result = ASOMetadataApplier(client).applyLocalizedKeywords(LocalizedKeywords{}, "42", "IOS");
    EXPECT_TRUE(result.outcomes.empty());
    EXPECT_FALSE(result.anyApplied());
    EXPECT_FALSE(result.anyFailed());
    EXPECT_EQ(client.callCount("getAppStoreVersionLocalizations"), 1u);
}

}  // namespace
}  // namespace vantrel
