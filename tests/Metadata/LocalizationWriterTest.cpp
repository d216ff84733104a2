/*
 * Drives the localization writer against a fake client and checks the requests it sends. The
 * caller hands in a listing of the existing localizations; the writer looks the locale up there,
 * then updates it, creates it or leaves it absent as the policy allows. The policy also says where
 * a new locale borrows its addresses. The last tests script failures into the fake to cover a
 * create that the server rejects as a duplicate, which leads to a fresh listing and, if the locale
 * is now in it, an update.
 */
#include "Core/Metadata/LocalizationWriter.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/Client/ASCError.hpp"
#include "tests/Metadata/MetadataTestSupport.hpp"
#include "tests/support/FakeASCClient.hpp"

namespace vantrel {
namespace {

using testing::appInfoLocalization;
using testing::FakeASCClient;
using testing::versionLocalization;
using Borrowing = LocalizationWriter::Borrowing;
using Outcome = LocalizationWriter::Outcome;

// en-US has a support URL and an empty marketing URL, fr-FR both; ja-JP neither.
VersionLocalizations versionListing() {
    // en-US stands last and ja-JP, without addresses, first, so a case that ends up with en-US's
    // support URL got it by locale and not by position.
    return {versionLocalization("v-ja", "ja-JP"),
            versionLocalization("v-fr", "fr-FR", "Texte", std::nullopt, std::nullopt, std::nullopt,
                                "https://fr.example/support", "https://fr.example"),
            versionLocalization("v-en", "en-US", "Text", std::nullopt, std::nullopt, std::nullopt,
                                "https://example.com/support", "")};
}

AppInfoLocalizations appInfoListing() {
    // English is the one locale here that is given a privacy policy URL, so a borrowed one can be
    // recognised in the request.
    auto english = appInfoLocalization("i-en", "en-US", "Notes");
    english.attributes.privacyPolicyUrl = "https://example.com/privacy";
    return {appInfoLocalization("i-ja", "ja-JP", "ノート"), english};
}

// The error code ending in DUPLICATE is what marks this as a duplicate; the status 409 alone is
// not enough, as the failure test below shows.
ASCError duplicate() {
    return ASCError::apiErrors({{"409", "ENTITY_ERROR.ATTRIBUTE.INVALID.DUPLICATE", "exists", std::nullopt}});
}

// What each caller asks of a version localization, and the one request it must send.
struct VersionCase {
    // Becomes the test's name suffix through the generator below, so it must be unique in the
    // table and hold just letters, digits and underscores.
    const char* name;
    LocalizationWriter::Policy policy;
    std::string locale;
    // A field left out of the initializer stays absent and is logged as null, which is different
    // from an empty string.
    VersionLocalizationPatchAttributes texts;
    Outcome outcome;
    std::string operation;  // empty: no request
    JSON arguments;         // of the request, as the fake logs them
};

class LocalizationWriterVersionTest : public ::testing::TestWithParam<VersionCase> {};

// Each case runs against the same listing, so the outcome depends on the locale code, the policy
// and the given texts.
TEST_P(LocalizationWriterVersionTest, UpdatesTheLocaleOrCreatesItByThePolicy) {
    const auto& c = GetParam();
    FakeASCClient client;
    const auto result =
        LocalizationWriter(client, c.policy).writeVersion("ver", versionListing(), c.locale, c.texts);

    EXPECT_EQ(result.outcome, c.outcome);
    // The created details are present exactly when the outcome is a create; an update or an absent
    // locale must leave them empty.
    EXPECT_EQ(result.created.has_value(), c.outcome == Outcome::created);
    const auto calls = client.calls();
    // An absent locale must cause no traffic at all, and the checks below would index an empty
    // call list.
    if (c.operation.empty()) {
        EXPECT_TRUE(calls.empty());
        return;
    }
    // One call also proves that the writer relied on the listing it was given: a fetch of its own
    // would be logged as a second call.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].operation, c.operation);
    EXPECT_EQ(calls[0].arguments, c.arguments);
    if (result.created) {
        // The result tells what the create sent, for the caller's report.
        const auto json = [](const OptionalText& text) { return text ? JSON(*text) : JSON(); };
        // An absent address maps to JSON null and an empty one to "", so the comparison keeps them
        // apart: the tool case reports a marketing URL of "", the translation case reports null.
        EXPECT_EQ(json(result.created->supportUrl), c.arguments["supportUrl"]);
        EXPECT_EQ(json(result.created->marketingUrl), c.arguments["marketingUrl"]);
    }
}

// Builds the full argument log of a create. The texts no case sets are fixed at null, and "ver"
// must match the version id that the test passes to the writer.
JSON versionCreate(const std::string& locale, JSON keywords, JSON supportUrl, JSON marketingUrl) {
    return JSON{{"versionId", "ver"},         {"locale", locale},
                {"description", nullptr},     {"keywords", keywords},
                {"promotionalText", nullptr}, {"whatsNew", nullptr},
                {"supportUrl", supportUrl},   {"marketingUrl", marketingUrl}};
}

// The address defaults to null because an update does not borrow: "pushUpdatesWithoutAddresses"
// has a borrowing policy and fr-FR has both addresses, yet neither is sent. A marketing URL is
// always null here, as no update case gives one.
JSON versionUpdate(const std::string& id, JSON keywords, JSON supportUrl = nullptr) {
    return JSON{{"id", id},
                {"description", nullptr},
                {"keywords", keywords},
                {"promotionalText", nullptr},
                {"whatsNew", nullptr},
                {"supportUrl", supportUrl},
                {"marketingUrl", nullptr}};
}

// de-DE is not in the listing, so its cases create, or end as absent when the policy forbids
// creating. en-US, fr-FR and ja-JP are found and are updated under the id from the listing, such
// as "v-fr". "fr-fr" differs from a listed code in case alone and still creates.
INSTANTIATE_TEST_SUITE_P(
    Callers, LocalizationWriterVersionTest,
    ::testing::Values(
        // The metadata push: the source locale's addresses, else en-US's, else the first locale's.
        VersionCase{"pushUpdatesWithoutAddresses",
                    {.versionAddresses = Borrowing::fromLocale("fr-FR")},
                    "fr-FR",
                    {.keywords = "a,b"},
                    Outcome::updated,
                    "updateAppStoreVersionLocalization",
                    versionUpdate("v-fr", "a,b")},
        VersionCase{"pushCreateBorrowsTheSourceLocales",
                    {.versionAddresses = Borrowing::fromLocale("fr-FR")},
                    "de-DE",
                    {.keywords = "a,b"},
                    Outcome::created,
                    "createAppStoreVersionLocalization",
                    versionCreate("de-DE", "a,b", "https://fr.example/support", "https://fr.example")},
        // ja-JP has no address: en-US's support URL; en-US's marketing URL is empty, so fr-FR's.
        VersionCase{"pushCreateFallsBackPastEmptyAddresses",
                    {.versionAddresses = Borrowing::fromLocale("ja-JP")},
                    "de-DE",
                    {.keywords = "a,b"},
                    Outcome::created,
                    "createAppStoreVersionLocalization",
                    versionCreate("de-DE", "a,b", "https://example.com/support", "https://fr.example")},
        // The field push tools: en-US's own values, an empty one included.
        VersionCase{"toolCreateBorrowsEnglish",
                    {.versionAddresses = Borrowing::fromEnglish()},
                    "de-DE",
                    {.keywords = "a,b"},
                    Outcome::created,
                    "createAppStoreVersionLocalization",
                    versionCreate("de-DE", "a,b", "https://example.com/support", "")},
        // A given address wins, even an empty one, and travels in an update too.
        VersionCase{"givenAddressWinsOnCreate",
                    {.versionAddresses = Borrowing::fromEnglish()},
                    "de-DE",
                    {.keywords = "a,b", .supportUrl = ""},
                    Outcome::created,
                    "createAppStoreVersionLocalization",
                    versionCreate("de-DE", "a,b", "", "")},
        VersionCase{"givenAddressTravelsInAnUpdate",
                    {.versionAddresses = Borrowing::fromEnglish()},
                    "en-US",
                    {.keywords = "a,b", .supportUrl = "https://new.example"},
                    Outcome::updated,
                    "updateAppStoreVersionLocalization",
                    versionUpdate("v-en", "a,b", "https://new.example")},
        // Translation and the English expansion: the texts alone.
        VersionCase{"translationCreatesWithTextsAlone",
                    {},
                    "de-DE",
                    {.keywords = "a,b"},
                    Outcome::created,
                    "createAppStoreVersionLocalization",
                    versionCreate("de-DE", "a,b", nullptr, nullptr)},
        // Store optimisation updates only: a missing locale is left alone.
        VersionCase{"optimisationNeverCreates",
                    {.createsAllowed = false},
                    "de-DE",
                    {.keywords = "a,b"},
                    Outcome::absent,
                    "",
                    nullptr},
        VersionCase{"optimisationUpdatesAnExistingLocale",
                    {.createsAllowed = false},
                    "ja-JP",
                    {.keywords = "a,b"},
                    Outcome::updated,
                    "updateAppStoreVersionLocalization",
                    versionUpdate("v-ja", "a,b")},
        // Locale codes are matched exactly.
        VersionCase{"localesMatchExactly",
                    {},
                    "fr-fr",
                    {.keywords = "a,b"},
                    Outcome::created,
                    "createAppStoreVersionLocalization",
                    versionCreate("fr-fr", "a,b", nullptr, nullptr)}),
    [](const auto& info) { return std::string(info.param.name); });

struct AppInfoCase {
    const char* name;
    LocalizationWriter::Policy policy;
    // When present it takes the place of whatever the policy would borrow; when absent the policy
    // decides.
    std::optional<std::string> givenPrivacyUrl;
    JSON privacyPolicyUrl;  // what the create carries
};

class LocalizationWriterAppInfoTest : public ::testing::TestWithParam<AppInfoCase> {};

// de-DE is missing from the app info listing, so each case goes through a create, the one path on
// which the privacy policy URL is sent.
TEST_P(LocalizationWriterAppInfoTest, ANewLocaleCarriesThePrivacyPolicyThePolicyChooses) {
    const auto& c = GetParam();
    FakeASCClient client;
    const auto result =
        LocalizationWriter(client, c.policy)
            .writeAppInfo("info", appInfoListing(), "de-DE", {.name = "Notizen"}, c.givenPrivacyUrl);

    EXPECT_EQ(result.outcome, Outcome::created);
    // Must hold before the next line takes the first logged call.
    ASSERT_EQ(client.callCount("createAppInfoLocalization"), 1u);
    // The parentheses around the expected JSON keep the commas inside its braces from splitting
    // the macro's arguments.
    EXPECT_EQ(client.calls("createAppInfoLocalization")[0].arguments,
              (JSON{{"appInfoId", "info"},
                    {"locale", "de-DE"},
                    {"name", "Notizen"},
                    {"subtitle", nullptr},
                    {"privacyPolicyUrl", c.privacyPolicyUrl},
                    {"privacyChoicesUrl", nullptr},
                    {"privacyPolicyText", nullptr}}));
}

INSTANTIATE_TEST_SUITE_P(Callers, LocalizationWriterAppInfoTest,
                         ::testing::Values(AppInfoCase{"fieldPushBorrowsEnglish",
                                                       {.privacyPolicyUrl = Borrowing::fromEnglish()},
                                                       std::nullopt,
                                                       "https://example.com/privacy"},
                                           AppInfoCase{"pushToolGivesItsAnswer",
                                                       {.privacyPolicyUrl = Borrowing::fromEnglish()},
                                                       "https://example.com/de/privacy",
                                                       "https://example.com/de/privacy"},
                                           // The metadata push borrows version addresses only.
                                           AppInfoCase{"metadataPushSendsNone",
                                                       {.versionAddresses = Borrowing::fromLocale("en-US")},
                                                       std::nullopt,
                                                       nullptr}),
                         [](const auto& info) { return std::string(info.param.name); });

// Both sources of the URL are supplied, a borrowing policy and an explicit argument, and still the
// logged update holds just the id, the name and the subtitle.
TEST(LocalizationWriterTest, AnUpdateNeverCarriesThePrivacyPolicy) {
    FakeASCClient client;
    const LocalizationWriter writer(client, {.privacyPolicyUrl = Borrowing::fromEnglish()});
    const auto result =
        writer.writeAppInfo("info", appInfoListing(), "ja-JP", {.subtitle = "メモ"}, "https://example.com/x");
    EXPECT_EQ(result.outcome, Outcome::updated);
    ASSERT_EQ(client.calls().size(), 1u);
    EXPECT_EQ(client.calls()[0].operation, "updateAppInfoLocalization");
    EXPECT_EQ(client.calls()[0].arguments, (JSON{{"id", "i-ja"}, {"name", nullptr}, {"subtitle", "メモ"}}));
}

TEST(LocalizationWriterTest, ADuplicateOnCreateUpdatesTheLocaleThatArrivedMeanwhile) {
    FakeASCClient client;
    // The scripted order is a create that fails as a duplicate, then a listing that already holds
    // de-DE, as if another client had created it in between.
    client.enqueueFailure("createAppStoreVersionLocalization", duplicate());
    auto arrived = versionListing();
    // The id "v-de" exists in the fetched listing alone, so an update sent to it proves that the
    // writer used the new listing.
    arrived.push_back(versionLocalization("v-de", "de-DE"));
    client.enqueueAnswer("getAppStoreVersionLocalizations", arrived);

    // The listing passed in is the old one without de-DE, which is what sends the writer down the
    // create path first.
    const auto result = LocalizationWriter(client, {.versionAddresses = Borrowing::fromEnglish()})
                            .writeVersion("ver", versionListing(), "de-DE", {.keywords = "a,b"});

    EXPECT_EQ(result.outcome, Outcome::updated);
    // The create was tried but did not succeed, so nothing may be reported as created, borrowed
    // addresses included.
    EXPECT_FALSE(result.created);
    std::vector<std::string> operations;
    for (const auto& call : client.calls())
        operations.push_back(call.operation);
    // The order matters: the listing has to be read after the failed create, since the update
    // needs an id that the old listing lacks.
    EXPECT_EQ(operations, (std::vector<std::string>{"createAppStoreVersionLocalization",
                                                    "getAppStoreVersionLocalizations",
                                                    "updateAppStoreVersionLocalization"}));
    // The update carries the texts, not the borrowed addresses.
    EXPECT_EQ(client.calls("updateAppStoreVersionLocalization")[0].arguments, versionUpdate("v-de", "a,b"));
}

TEST(LocalizationWriterTest, ACreateFailureOtherThanADuplicateOrWithoutTheLocaleReachesTheCaller) {
    // Each block below uses a fresh fake, so scripted answers and call counts do not carry over
    // from one failure to the next.
    const auto write = [](FakeASCClient& client) {
        LocalizationWriter(client, {}).writeAppInfo("info", appInfoListing(), "de-DE", {.name = "Notizen"});
    };
    {
        FakeASCClient client;
        // This 409 carries no error list and so is not recognised as a duplicate; it goes straight
        // to the caller without a new listing.
        client.enqueueFailure("createAppInfoLocalization", ASCError::httpStatus(409, std::nullopt));
        EXPECT_THROW(write(client), ASCError);
        EXPECT_EQ(client.callCount("getAppInfoLocalizations"), 0u);
    }
    {
        // The new listing still has no de-DE: the duplicate itself is the answer.
        FakeASCClient client;
        client.enqueueFailure("createAppInfoLocalization", duplicate());
        client.enqueueAnswer("getAppInfoLocalizations", appInfoListing());
        try {
            write(client);
            // Reached if nothing was thrown. It records a failure and returns from the test, so a
            // writer that swallows the error cannot pass.
            FAIL();
        } catch (const ASCError& error) {
            // Errors compare by value, so a freshly built duplicate equals the one that was
            // enqueued.
            EXPECT_EQ(error, duplicate());
        }
        // Without a localization id there is nothing to update, so no update may be attempted.
        EXPECT_EQ(client.callCount("updateAppInfoLocalization"), 0u);
    }
    {
        FakeASCClient client;
        client.enqueueFailure("createAppInfoLocalization", duplicate());
        // When the second listing itself fails, that later error reaches the caller in place of
        // the duplicate: the test expects the 503, not the 409.
        client.enqueueFailure("getAppInfoLocalizations", ASCError::httpStatus(503, std::nullopt));
        try {
            write(client);
            FAIL();
        } catch (const ASCError& error) {
            EXPECT_EQ(error, ASCError::httpStatus(503, std::nullopt));
        }
    }
}

}  // namespace
}  // namespace vantrel
