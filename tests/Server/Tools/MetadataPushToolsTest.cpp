/*
 * Checks how localized App Store texts are written, at three levels: the field push for one app,
 * the two tools built around it, and the tools called through the registry over HTTP. The first
 * two levels use a fake client whose handlers answer by operation name and which records its
 * calls. The last uses a local server that records requests. A push finds the app and its editable
 * records, then updates a locale that exists or creates a new one with borrowed URLs. Many tests
 * therefore check what was written, and in what order, besides the result.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <stop_token>
#include <thread>

#include "Core/Client/ASCError.hpp"
#include "Server/Registry/ToolRegistry.hpp"
#include "Server/ToolSupport/FieldPush.hpp"
#include "Server/Tools/BulkPushMetadataTool.hpp"
#include "Server/Tools/PushMetadataTool.hpp"
#include "tests/Server/ServerTestSupport.hpp"
#include "tests/support/FakeASCClient.hpp"
#include "tests/support/StandInASC.hpp"

namespace vantrel::mcp {
namespace {

using vantrel::testing::FakeASCClient;
using App = ASCResource<ASCAppAttributes>;
using Apps = std::vector<App>;
using Version = ASCResource<AppStoreVersionAttributes>;
using Versions = std::vector<Version>;
using Info = ASCResource<AppInfoAttributes>;
using VersionLoc = ASCResource<AppStoreVersionLocalizationAttributes>;
using VersionLocs = std::vector<VersionLoc>;
using InfoLoc = ASCResource<AppInfoLocalizationAttributes>;
using InfoLocs = std::vector<InfoLoc>;
using Texts = std::vector<std::string>;

// Expected both when no locale has a support URL to borrow and when the URL that is sent is empty,
// since either leaves the new localization without a usable one.
const char* const kNoSupportUrl = "created version localization (no supportUrl available — ASC may reject)";

using testing::app;
using testing::errorText;
using testing::resourceDocument;
using testing::resourceList;

// Adds the two URLs to the shared helper's localization, because they decide what a new locale can
// borrow. Leaving one out means the locale has no URL at all, which the push treats differently
// from an empty one.
VersionLoc versionLoc(std::string id, std::string locale, OptionalText supportUrl = std::nullopt,
                      OptionalText marketingUrl = std::nullopt) {
    auto l = testing::versionLoc(std::move(id), std::move(locale), "old text");
    l.attributes.supportUrl = std::move(supportUrl);
    l.attributes.marketingUrl = std::move(marketingUrl);
    return l;
}

// Adds the privacy policy URL, the one value of this record that the borrowing tests vary. As with
// the version URLs, absent and empty are different inputs.
InfoLoc infoLoc(std::string id, std::string locale, OptionalText privacyUrl = std::nullopt) {
    auto l = testing::infoLoc(std::move(id), std::move(locale), "Notes");
    l.attributes.privacyPolicyUrl = std::move(privacyUrl);
    return l;
}

// Keeps the reads as well as the writes, in call order, so a test can show which lookups a push
// made and where it stopped.
Texts operations(const FakeASCClient& client) {
    Texts names;
    for (const auto& call : client.calls())
        names.push_back(call.operation);
    return names;
}

// Every create and update the client was asked for.
std::vector<FakeASCClient::Call> writes(const FakeASCClient& client) {
    std::vector<FakeASCClient::Call> found;
    for (const auto& call : client.calls()) {
        // Writes are recognised by the prefix of the operation name. A write operation with
        // another verb would pass unseen here and would need adding, or the tests that expect no
        // writes would prove less than they seem to.
        if (call.operation.starts_with("create") || call.operation.starts_with("update"))
            found.push_back(call);
    }
    return found;
}

// Apps Notes (100), Tides (200) and a nameless one (300), each with an editable version "v-<id>" and
// an app info "info-<id>"; the localizations are up to each test.
class PushFixture : public ::testing::Test {
protected:
    // Sets up lookups that succeed, which a test then replaces where it needs a gap or a failure.
    // The localization lists have no handler here, so a test whose push reads them sets them
    // first.
    void SetUp() override {
        client_.setHandler<Apps>("getApps", [](const JSON& arguments) {
            const Apps all{app("100", "Notes", "com.x.notes"), app("200", "Tides", "com.x.tides"),
                           app("300", std::nullopt, "com.x.nameless")};
            // A null filter asks for the whole list, which lets an app be found by name; otherwise
            // the bundle id must match exactly.
            if (arguments["filterBundleId"].is_null())
                return all;
            Apps matching;
            for (const auto& a : all) {
                if (a.attributes.bundleId == arguments["filterBundleId"].get<std::string>())
                    matching.push_back(a);
            }
            return matching;
        });
        // The version id is built from the app id, so a write to "v-200" shows that it went to
        // Tides. The platform is echoed from the request, which keeps the version consistent with
        // the platform a test asks for.
        client_.setHandler<std::optional<Version>>("getEditableAppStoreVersion", [](const JSON& arguments) {
            return std::optional(testing::version("v-" + arguments["appId"].get<std::string>(),
                                                  arguments["platform"].get<std::string>()));
        });
        client_.setHandler<std::optional<Info>>("getEditableAppInfo", [](const JSON& arguments) {
            return std::optional(testing::appInfo("info-" + arguments["appId"].get<std::string>()));
        });
    }

    // The list is copied into the handler, so it outlives the argument. The handler gives the same
    // answer for any version; a test that needs different localizations per app sets its own
    // handler.
    void versionLocalizations(VersionLocs list) {
        client_.setHandler<VersionLocs>("getAppStoreVersionLocalizations",
                                        [list](const JSON&) { return list; });
    }
    // May be called again within a test to change what the next push finds, as the privacy tests
    // do in their loops.
    void infoLocalizations(InfoLocs list) {
        client_.setHandler<InfoLocs>("getAppInfoLocalizations", [list](const JSON&) { return list; });
    }
    // Replaces the handler from SetUp, so it has to be called from the test body. An app without
    // an editable app info is a normal state for a push, not a failed request.
    void noEditableAppInfo() {
        client_.setHandler<std::optional<Info>>("getEditableAppInfo",
                                                [](const JSON&) { return std::nullopt; });
    }

    // Runs the tool directly, so an argument error leaves as an exception and can be caught by
    // errorText around this call. The check is an EXPECT because GoogleTest's ASSERT macros cannot
    // be used in a function that returns a value.
    JSON push(const std::string& arguments) {
        const auto outcome = PushMetadataTool::run(client_, JSONValue::parse(arguments));
        EXPECT_FALSE(outcome.isError());
        return JSON::parse(outcome.text);
    }
    // Same path for the bulk tool. The check that the outcome is no error matters more here:
    // failures of single apps are reported inside the result, not as a failed call.
    JSON bulkPush(const std::string& arguments) {
        const auto outcome = BulkPushMetadataTool::run(client_, JSONValue::parse(arguments));
        EXPECT_FALSE(outcome.isError());
        return JSON::parse(outcome.text);
    }

    FakeASCClient client_;
    // The field push takes an app that was already found, so its tests pass this one and getApps
    // is never called. It matches the entry for 100 in SetUp, which is why the ids "v-100" and
    // "info-100" appear in the expected writes.
    const App notes_ = app("100", "Notes", "com.x.notes");
};

// --- Field push to one app -------------------------------------------------------------------------

using FieldPushTest = PushFixture;

// The editable version is looked up even though a name belongs to the app info, but its
// localizations are not listed because no version text was given. The German record is picked by
// locale, not by position, and the subtitle without a text is passed as null.
TEST_F(FieldPushTest, NameAloneOnAKnownLocaleUpdatesOnlyTheAppInfoLocalization) {
    infoLocalizations({infoLoc("il-en", "en-US"), infoLoc("il-de", "de-DE")});
    FieldTexts texts;
    texts.name = "Notizen";
    EXPECT_EQ(pushFieldsForOneApp(client_, notes_, "de-DE", texts, ASCPlatform::iOS),
              Texts{"updated app info localization"});
    EXPECT_EQ(operations(client_), (Texts{"getEditableAppStoreVersion", "getEditableAppInfo",
                                          "getAppInfoLocalizations", "updateAppInfoLocalization"}));
    EXPECT_EQ(writes(client_).front().arguments,
              (JSON{{"id", "il-de"}, {"name", "Notizen"}, {"subtitle", nullptr}}));
}

// One case of creating a version localization: the target locale, the localizations already there,
// and the URLs and action that should result.
struct BorrowCase {
    std::string label;
    std::string locale;
    VersionLocs localizations;
    JSON supportUrl;  // null: left out of the create
    JSON marketingUrl;
    std::string action;
};

// GoogleTest finds this overload by the argument's type and prints the label in a failure, instead
// of the raw bytes of the struct.
void PrintTo(const BorrowCase& c, std::ostream* os) {
    *os << c.label;
}

// The leading :: is needed: inside vantrel a plain testing finds the project's own helper
// namespace before GoogleTest's.
class FieldPushBorrowTest : public PushFixture, public ::testing::WithParamInterface<BorrowCase> {};

// Only whatsNew gets a text, so any URL in the create must have come from an existing
// localization.
TEST_P(FieldPushBorrowTest, ANewVersionLocalizationBorrowsItsURLs) {
    const BorrowCase& c = GetParam();
    versionLocalizations(c.localizations);
    FieldTexts texts;
    texts.whatsNew = "Neu";
    EXPECT_EQ(pushFieldsForOneApp(client_, notes_, c.locale, texts, ASCPlatform::iOS), Texts{c.action});
    const auto sent = writes(client_);
    // Fatal, because the lines below index sent[0], which must exist.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].operation, "createAppStoreVersionLocalization");
    // Comparing the whole argument set also shows that the texts that were not given are passed as
    // null and not copied from the source locale.
    EXPECT_EQ(sent[0].arguments, (JSON{{"versionId", "v-100"},
                                       {"locale", c.locale},
                                       {"description", nullptr},
                                       {"keywords", nullptr},
                                       {"promotionalText", nullptr},
                                       {"whatsNew", "Neu"},
                                       {"supportUrl", c.supportUrl},
                                       {"marketingUrl", c.marketingUrl}}));
}

// The two URLs are searched for separately: in the second case the support URL comes from fr-FR
// while the marketing URL still comes from en-US. en-US is asked first wherever it stands in the
// list, and whatever it holds is taken, even an empty string. In the other locales an empty URL is
// passed over, as with ja. The last case targets "de-de" next to an existing "de-DE" and still
// creates, so a caller's spelling of the locale decides between update and create.
INSTANTIATE_TEST_SUITE_P(
    Cases, FieldPushBorrowTest,
    ::testing::Values(
        BorrowCase{"en-US wins over an earlier locale",
                   "de-DE",
                   {versionLoc("fr", "fr-FR", "https://fr/help", "https://fr"),
                    versionLoc("en", "en-US", "https://en/help", "https://en")},
                   "https://en/help",
                   "https://en",
                   "created version localization (supportUrl copied from source: https://en/help)"},
        BorrowCase{"en-US without the URL falls back to the first non-empty one",
                   "de-DE",
                   {versionLoc("en", "en-US", std::nullopt, "https://en"), versionLoc("ja", "ja", ""),
                    versionLoc("fr", "fr-FR", "https://fr/help")},
                   "https://fr/help",
                   "https://en",
                   "created version localization (supportUrl copied from source: https://fr/help)"},
        BorrowCase{
            "an empty en-US URL is sent and stops the search",
            "de-DE",
            {versionLoc("en", "en-US", ""), versionLoc("fr", "fr-FR", "https://fr/help", "https://fr")},
            "",
            "https://fr",
            kNoSupportUrl},
        BorrowCase{"no URL anywhere", "de-DE", {versionLoc("fr", "fr-FR")}, nullptr, nullptr, kNoSupportUrl},
        BorrowCase{"locale codes match case-sensitively",
                   "de-de",
                   {versionLoc("de", "de-DE"), versionLoc("en", "en-US", "https://en/help")},
                   "https://en/help",
                   nullptr,
                   "created version localization (supportUrl copied from source: https://en/help)"}));

// Three pushes with the same texts: without any URL to borrow, with a French privacy URL, and with
// a refused app info create. The version record is written before the app info record in each,
// which is what makes the last one stop halfway.
TEST_F(FieldPushTest, NewLocaleOnBothRecordsCreatesBothAndARefusalEndsThePushAfterTheFirstWrite) {
    versionLocalizations({versionLoc("en", "en-US")});
    infoLocalizations({infoLoc("il-en", "en-US")});
    FieldTexts texts;
    texts.description = "";  // an empty text is written, not skipped
    texts.subtitle = "Kurz";
    EXPECT_EQ(pushFieldsForOneApp(client_, notes_, "de-DE", texts, ASCPlatform::iOS),
              (Texts{kNoSupportUrl,
                     "created app info localization (no privacy policy available — ASC may reject)"}));
    const auto sent = writes(client_);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].arguments["description"], "");
    // The subtitle alone is enough to create the app info localization; the name stays null
    // although the locale is new.
    EXPECT_EQ(sent[1].arguments, (JSON{{"appInfoId", "info-100"},
                                       {"locale", "de-DE"},
                                       {"name", nullptr},
                                       {"subtitle", "Kurz"},
                                       {"privacyPolicyUrl", nullptr},
                                       {"privacyChoicesUrl", nullptr},
                                       {"privacyPolicyText", nullptr}}));

    // At this level a privacy URL is taken from another locale without asking. The question about
    // it belongs to the push tool.
    infoLocalizations({infoLoc("il-fr", "fr-FR", "https://fr/privacy")});
    EXPECT_EQ(pushFieldsForOneApp(client_, notes_, "de-DE", texts, ASCPlatform::iOS).back(),
              "created app info localization (privacy policy copied from source: https://fr/privacy)");

    // Drops the calls of the first two pushes, so the count at the end covers the refused push
    // alone.
    client_.clearCalls();
    client_.enqueueFailure("createAppInfoLocalization", ASCError::httpStatus(409, std::nullopt));
    EXPECT_EQ(errorText([&] { pushFieldsForOneApp(client_, notes_, "de-DE", texts, ASCPlatform::iOS); }),
              "ASCError: App Store Connect refused the change (409) — the version is in a state that doesn't "
              "allow it. Pull to see the current state.");
    EXPECT_EQ(client_.callCount("createAppStoreVersionLocalization"), 1u);  // stays written
}

// Covers both ends of the version lookup: it is made even when there is nothing to write, and
// nothing else happens when it finds no version.
TEST_F(FieldPushTest, WithoutFieldsOnlyTheVersionIsLookedUpAndWithoutAVersionNothingIsWritten) {
    EXPECT_TRUE(pushFieldsForOneApp(client_, notes_, "de-DE", FieldTexts{}, ASCPlatform::tvOS).empty());
    EXPECT_EQ(operations(client_), Texts{"getEditableAppStoreVersion"});
    EXPECT_EQ(client_.calls().front().arguments["platform"], "TV_OS");

    client_.clearCalls();
    // The queued answer is used ahead of the handler from SetUp, so this one push sees no editable
    // version.
    client_.enqueueAnswer("getEditableAppStoreVersion", std::optional<Version>{});
    FieldTexts texts;
    texts.name = "Notizen";
    texts.keywords = "a,b";
    EXPECT_EQ(errorText([&] { pushFieldsForOneApp(client_, notes_, "de-DE", texts, ASCPlatform::iOS); }),
              "No editable App Store version for this app — there's nothing to read or write.");
    // After the lookup for the asked platform fails, the editable versions are asked for in
    // general, to see whether another platform could be suggested. The app info is not touched, so
    // the name is not written either.
    EXPECT_EQ(operations(client_), (Texts{"getEditableAppStoreVersion", "getEditableAppStoreVersions"}));
}

// The name cannot be written, yet the push does not fail: the skip is returned as an action next
// to the one that was done. A caller has to read the actions to learn that a field was left out.
TEST_F(FieldPushTest, WithoutAnEditableAppInfoNameIsSkippedAndTheVersionUpdateStays) {
    noEditableAppInfo();
    versionLocalizations({versionLoc("de", "de-DE", "https://de/help")});
    FieldTexts texts;
    texts.name = "Notizen";
    texts.promotionalText = "Sommer";
    EXPECT_EQ(pushFieldsForOneApp(client_, notes_, "de-DE", texts, ASCPlatform::iOS),
              (Texts{"updated version localization", "skipped name/subtitle: no editable app info"}));
    const auto sent = writes(client_);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].arguments, (JSON{{"id", "de"},
                                       {"description", nullptr},
                                       {"keywords", nullptr},
                                       {"promotionalText", "Sommer"},
                                       {"whatsNew", nullptr},
                                       {"supportUrl", nullptr},  // an update never touches the URLs
                                       {"marketingUrl", nullptr}}));
    // Without an app info there is no id to list localizations for, so the step is skipped.
    EXPECT_EQ(client_.callCount("getAppInfoLocalizations"), 0u);
}

// --- Push-metadata tool ----------------------------------------------------------------------------

using PushMetadataToolTest = PushFixture;

// Every case must fail before a request goes out, including those for platform, locale, length and
// control characters, so a bad argument cannot leave a half-done push.
TEST_F(PushMetadataToolTest, ArgumentErrorsComeBeforeAnyRequest) {
    // The fields that count as something to write. privacy_url and use_english_privacy are not
    // among them, so giving just those two is refused with this same message.
    const std::string atLeastOne =
        "Invalid argument: must include at least one of name, subtitle, description, keywords, "
        "promotionalText, "
        "whatsNew, support_url, marketing_url";
    const std::vector<std::pair<std::string, std::string>> cases{
        {R"({"locale":"de-DE","name":"x"})", "Invalid argument: missing required string 'app'"},
        {R"({"app":" \t","locale":"de-DE","name":"x"})", "Invalid argument: missing required string 'app'"},
        {R"({"app":"Notes","name":"x"})", "Invalid argument: missing required string 'locale'"},
        {R"({"app":"Notes","locale":"","name":"x"})", "Invalid argument: missing required string 'locale'"},
        {R"({"app":"Notes","locale":"de-DE","privacy_url":"https://p","use_english_privacy":true})",
         atLeastOne},
        // A write goes only where it was asked: a field, flag, platform or locale it cannot read is no
        // field left out, no iOS, no new locale.
        {R"({"app":"Notes","locale":"de-DE","name":5,"platform":"MAC_OS"})",
         "Invalid argument: name must be a string"},
        {R"({"app":"Notes","locale":"en-US","subtitle":12345,"description":"Typed description."})",
         "Invalid argument: subtitle must be a string"},
        {R"({"app":"Notes","locale":"en-US","subtitle":["A calm notebook for ideas, lists and journals"]})",
         "Invalid argument: subtitle must be a string"},
        {R"({"app":"Notes","locale":"de-DE","name":"x","use_english_privacy":"true"})",
         "Invalid argument: use_english_privacy must be true or false"},
        {R"({"app":"Notes","locale":"de-DE","name":"x","platform":"mac os"})",
         "Invalid argument: platform 'mac os' is not one of IOS / MAC_OS / TV_OS / VISION_OS"},
        {R"({"app":"Notes","locale":"de-DE","name":"x","platform":"WATCH_OS"})",
         "Invalid argument: platform 'WATCH_OS' is not one of IOS / MAC_OS / TV_OS / VISION_OS"},
        {R"({"app":"Notes","locale":"xx-YY","name":"x","privacy_url":"https://p"})",
         "Invalid argument: locale 'xx-YY' is not an App Store Connect locale; nearest: ar-SA, de-DE, en-AU, "
         "en-CA"},
        {R"({"app":"Notes","locale":"en-US","subtitle":"A calm notebook for ideas, lists and journals"})",
         "Invalid argument: subtitle for en-US is 45 characters, over its App Store limit of 30. Nothing was "
         "sent."},
        {R"({"app":"Notes","locale":"de-DE","name":"x","dry_run":true})",
         "Invalid argument: unknown argument 'dry_run'"},
        {R"({"app":"Notes","locale":"en-US","promotionalText":"a\u0000b"})",
         "Invalid argument: promotionalText for en-US holds the control character U+0000 at character 2; a "
         "public text may hold tabs and line breaks only. Nothing was sent."},
    };
    for (const auto& [arguments, expected] : cases)
        EXPECT_EQ(errorText([&] { push(arguments); }), expected) << arguments;
    // Checked once after the loop, so it holds for all the cases together.
    EXPECT_TRUE(client_.calls().empty());
}

// French comes first in the list, yet the URL offered is the one of en-US. The question comes back
// as an ordinary outcome with its own status, not as an error, so a caller must look at the status
// before taking the push as done.
TEST_F(PushMetadataToolTest, NewLocaleWithoutAPrivacyChoiceAsksWithTheEnglishURLAndWritesNothing) {
    infoLocalizations(
        {infoLoc("il-fr", "fr-FR", "https://fr/privacy"), infoLoc("il-en", "en-US", "https://en/privacy")});
    const JSON result = push(R"({"app":"Notes","locale":"de-DE","name":"Notizen","description":"Text"})");
    EXPECT_EQ(
        result,
        (JSON{{"status", "needs_privacy_policy"},
              {"locale", "de-DE"},
              {"english_privacy_url", "https://en/privacy"},
              {"choices",
               {"use_english_privacy: true — reuse the English (en-US) privacy policy URL",
                "privacy_url: \"https://…\" — set a language-specific privacy policy URL"}},
              {"message",
               "Adding the new language “de-DE” needs a privacy policy URL. Your English (en-US) policy is "
               "https://en/privacy. Re-run this push and either pass use_english_privacy: true to reuse the "
               "English URL for de-DE, or privacy_url: \"https://…\" to set a de-DE-specific page."}}));
    // The push stops after reading the app info localizations. The description would have gone to
    // the version record, but it is held back too, so a rerun with a choice starts from an
    // unchanged state.
    EXPECT_EQ(operations(client_), (Texts{"getApps", "getEditableAppStoreVersion", "getEditableAppInfo",
                                          "getAppInfoLocalizations"}));
}

TEST_F(PushMetadataToolTest, NewLocaleWithoutAnyPrivacyURLAsksForOne) {
    const std::string message =
        "Adding the new language “de-DE” needs a privacy policy URL, and no existing locale has one to copy. "
        "Re-run this push with privacy_url: \"https://…\" for de-DE.";
    // An empty privacy_url counts as none, and only true asks to reuse the English URL.
    for (const char* extra : {"", R"(,"privacy_url":"")", R"(,"use_english_privacy":false)"}) {
        infoLocalizations({infoLoc("il-en", "en-US")});
        // The JSON object is left open after the subtitle; extra adds its own leading comma and
        // the last brace closes it. The empty extra is the plain call without any privacy
        // argument.
        JSON result = push(std::string(R"({"app":"Notes","locale":"de-DE","subtitle":"Kurz")") + extra + "}");
        EXPECT_EQ(result["status"], "needs_privacy_policy") << extra;
        EXPECT_TRUE(result["english_privacy_url"].is_null()) << extra;
        EXPECT_EQ(result["message"], message) << extra;
        // Both choices are listed even though there is no English URL to reuse; the message is
        // what tells the two situations apart.
        EXPECT_EQ(result["choices"].size(), 2u);
    }
    // An empty en-US URL is the English URL, so the other locales' URLs are not offered.
    infoLocalizations({infoLoc("il-en", "en-US", ""), infoLoc("il-fr", "fr-FR", "https://fr/privacy")});
    EXPECT_EQ(push(R"({"app":"Notes","locale":"de-DE","name":"N"})")["message"], message);
    EXPECT_TRUE(writes(client_).empty());
}

// One way to settle the privacy policy for de-DE: what exists, which arguments are added, and what
// the push should then write.
struct PrivacyCase {
    std::string label;
    InfoLocs localizations;
    std::string extraArguments;
    std::string action;
    JSON createdWith;  // the privacyPolicyUrl of the create; null when the locale is updated instead
};

// Shows the label of a failing case instead of its bytes.
void PrintTo(const PrivacyCase& c, std::ostream* os) {
    *os << c.label;
}

class PushPrivacyChoiceTest : public PushFixture, public ::testing::WithParamInterface<PrivacyCase> {};

// The arguments name just one field, the name, so the single write must be to the app info
// localization. That keeps the version record out of these cases.
TEST_P(PushPrivacyChoiceTest, TheChosenURLGoesIntoTheCreate) {
    const PrivacyCase& c = GetParam();
    infoLocalizations(c.localizations);
    const JSON result = push(R"({"app":"Notes","locale":"de-DE","name":"Notizen")" + c.extraArguments + "}");
    // The whole result is compared, so a finished push is also shown to carry no status field,
    // unlike one that asks for a privacy choice.
    EXPECT_EQ(result, (JSON{{"summary", "Wrote de-DE for Notes (IOS): " + c.action + "."},
                            {"locale", "de-DE"},
                            {"platform", "IOS"},
                            {"actions", JSON::array({c.action})}}));
    const auto sent = writes(client_);
    ASSERT_EQ(sent.size(), 1u);
    // A null createdWith marks the case where de-DE already exists. The operation then has to be
    // an update, which has no privacy URL argument at all.
    if (c.createdWith.is_null()) {
        EXPECT_EQ(sent[0].operation, "updateAppInfoLocalization");
        EXPECT_EQ(sent[0].arguments, (JSON{{"id", "il-de"}, {"name", "Notizen"}, {"subtitle", nullptr}}));
    } else {
        EXPECT_EQ(sent[0].operation, "createAppInfoLocalization");
        EXPECT_EQ(sent[0].arguments["privacyPolicyUrl"], c.createdWith);
        EXPECT_EQ(sent[0].arguments["appInfoId"], "info-100");
    }
}

// The order of preference is a given non-empty URL, then the English one if its reuse was asked
// for. When en-US exists without a URL, the reuse falls back to another locale, and the action
// still says "copied from English" although the URL is the French one. An existing locale is
// updated with neither, so these arguments cannot change the privacy URL of a locale that is
// already there.
INSTANTIATE_TEST_SUITE_P(
    Cases, PushPrivacyChoiceTest,
    ::testing::Values(
        PrivacyCase{"reuse the English URL",
                    {infoLoc("il-en", "en-US", "https://en/privacy")},
                    R"(,"use_english_privacy":true)",
                    "created app info localization (privacy policy copied from English: https://en/privacy)",
                    "https://en/privacy"},
        PrivacyCase{"the English URL is borrowed from another locale when en-US has none",
                    {infoLoc("il-en", "en-US"), infoLoc("il-fr", "fr-FR", "https://fr/privacy")},
                    R"(,"use_english_privacy":true)",
                    "created app info localization (privacy policy copied from English: https://fr/privacy)",
                    "https://fr/privacy"},
        PrivacyCase{"a given URL wins over reusing the English one",
                    {infoLoc("il-en", "en-US", "https://en/privacy")},
                    R"(,"privacy_url":"https://de/datenschutz","use_english_privacy":true)",
                    "created app info localization (privacy policy provided: https://de/datenschutz)",
                    "https://de/datenschutz"},
        PrivacyCase{"an empty given URL counts as none",
                    {infoLoc("il-en", "en-US", "https://en/privacy")},
                    R"(,"privacy_url":"","use_english_privacy":true)",
                    "created app info localization (privacy policy copied from English: https://en/privacy)",
                    "https://en/privacy"},
        PrivacyCase{"an existing locale ignores both",
                    {infoLoc("il-en", "en-US", "https://en/privacy"), infoLoc("il-de", "de-DE")},
                    R"(,"privacy_url":"https://de/datenschutz","use_english_privacy":true)",
                    "updated app info localization",
                    nullptr}));

// The three lists hold no locale, an en-US without a URL, and an en-US with an empty one. The
// third fails although fr-FR has a URL: an empty English value stops the search, while an absent
// one lets it go on.
TEST_F(PushMetadataToolTest, ReusingAnEnglishURLThatIsNotThereFailsBeforeAnyWrite) {
    for (const InfoLocs& localizations :
         {InfoLocs{}, InfoLocs{infoLoc("il-en", "en-US")},
          InfoLocs{infoLoc("il-en", "en-US", ""), infoLoc("il-fr", "fr-FR", "https://fr/privacy")}}) {
        infoLocalizations(localizations);
        EXPECT_EQ(
            errorText([&] {
                // whatsNew is included so that a version write would be due as well. With the name
                // alone, the test could not show that the privacy choice is settled before the
                // version record is written.
                push(
                    R"({"app":"Notes","locale":"de-DE","name":"N","whatsNew":"W","use_english_privacy":true})");
            }),
            "Invalid argument: use_english_privacy was set, but no existing locale has a privacy policy URL "
            "to copy. Pass privacy_url with an explicit URL for de-DE.");
    }
    EXPECT_TRUE(writes(client_).empty());
    // The error comes before the version localizations are even listed.
    EXPECT_EQ(client_.callCount("getAppStoreVersionLocalizations"), 0u);
}

// One case of explicit version URLs: the arguments beyond app and locale, and the operation, URLs
// and action expected from them.
struct VersionValuesCase {
    std::string label;
    std::string arguments;  // beyond app and locale
    VersionLocs localizations;
    std::string operation;
    JSON supportUrl;
    JSON marketingUrl;
    std::string action;
};

// Shows the label of a failing case instead of its bytes.
void PrintTo(const VersionValuesCase& c, std::ostream* os) {
    *os << c.label;
}

class PushVersionValuesTest : public PushFixture, public ::testing::WithParamInterface<VersionValuesCase> {};

// Whether the write is a create or an update follows from the localizations alone, depending on
// whether de-DE is among them.
TEST_P(PushVersionValuesTest, GivenURLsWinAndMissingOnesAreBorrowedOnCreate) {
    const VersionValuesCase& c = GetParam();
    versionLocalizations(c.localizations);
    const JSON result = push(R"({"app":"Notes","locale":"de-DE")" + c.arguments + "}");
    // JSON::array is spelled out because a braced list holding a single string can be taken as
    // that string itself rather than as an array of one.
    EXPECT_EQ(result["actions"], JSON::array({c.action}));
    EXPECT_EQ(result["summary"], "Wrote de-DE for Notes (IOS): " + c.action + ".");
    const auto sent = writes(client_);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].operation, c.operation);
    // A null here means the write carries no value for that URL; an empty string is a value and is
    // sent.
    EXPECT_EQ(sent[0].arguments["supportUrl"], c.supportUrl);
    EXPECT_EQ(sent[0].arguments["marketingUrl"], c.marketingUrl);
    EXPECT_EQ(client_.callCount("getEditableAppInfo"), 0u);  // no name or subtitle, no privacy question
}

// Without de-DE in the list the push has to create it, and en-US offers both URLs to borrow.
const VersionLocs kEnglishOnly{versionLoc("en", "en-US", "https://en/help", "https://en")};
// With de-DE present the push updates. The German entry has no URLs, so borrowing on an update
// would show up as a value where null is expected.
const VersionLocs kWithGerman{versionLoc("en", "en-US", "https://en/help", "https://en"),
                              versionLoc("de", "de-DE")};

// Each URL is settled on its own: with support_url given on a create, the marketing URL is still
// borrowed from en-US. An empty support_url counts as a field to write, so it passes the check for
// at least one field, and it keeps the English URL from being borrowed. On an update the URL that
// was not given stays null, so changing one leaves the other alone.
INSTANTIATE_TEST_SUITE_P(
    Cases, PushVersionValuesTest,
    ::testing::Values(
        VersionValuesCase{"borrowed on create", R"(,"keywords":"a,b")", kEnglishOnly,
                          "createAppStoreVersionLocalization", "https://en/help", "https://en",
                          "created version localization (supportUrl copied from source: https://en/help)"},
        VersionValuesCase{"given on create", R"(,"keywords":"a,b","support_url":"https://de/hilfe")",
                          kEnglishOnly, "createAppStoreVersionLocalization", "https://de/hilfe", "https://en",
                          "created version localization (supportUrl: https://de/hilfe)"},
        VersionValuesCase{"an empty support_url is a field and is sent on create", R"(,"support_url":"")",
                          kEnglishOnly, "createAppStoreVersionLocalization", "", "https://en", kNoSupportUrl},
        VersionValuesCase{"an empty support_url is sent on update", R"(,"support_url":"")", kWithGerman,
                          "updateAppStoreVersionLocalization", "", nullptr, "updated version localization"},
        VersionValuesCase{"only a marketing URL on update", R"(,"marketing_url":"https://de")", kWithGerman,
                          "updateAppStoreVersionLocalization", nullptr, "https://de",
                          "updated version localization"}));

// The app is found by its bundle id because it has no name, and the summary then says "(unknown)".
// The locale exists on the version record, so the result holds one real write and one skipped
// field, joined by a semicolon in the summary.
TEST_F(PushMetadataToolTest, WithoutAnEditableAppInfoTheVersionIsWrittenAndTheNameSkipped) {
    noEditableAppInfo();
    versionLocalizations({versionLoc("de", "de-DE")});
    const JSON result = push(R"({"app":"com.x.nameless","locale":"de-DE","name":"N","whatsNew":"W"})");
    EXPECT_EQ(result["actions"],
              (JSON{"updated version localization", "skipped name/subtitle: no editable app info"}));
    EXPECT_EQ(
        result["summary"],
        "Wrote de-DE for (unknown) (IOS): updated version localization; skipped name/subtitle: no editable "
        "app info.");
    EXPECT_EQ(writes(client_).size(), 1u);
}

// The lookup for iOS, the default platform, finds nothing, but the wider query returns a Mac
// version. The error then names the platform to retry with instead of the plain message that there
// is nothing to write.
TEST_F(PushMetadataToolTest, WithoutAnEditableVersionOnThePlatformItNamesTheOneToRetryWith) {
    client_.setHandler<std::optional<Version>>("getEditableAppStoreVersion",
                                               [](const JSON&) { return std::optional<Version>{}; });
    client_.enqueueAnswer("getEditableAppStoreVersions", Versions{testing::version("v-mac", "MAC_OS")});
    EXPECT_EQ(
        errorText([&] { push(R"({"app":"Notes","locale":"de-DE","name":"N"})"); }),
        "Invalid argument: No editable IOS App Store version for this app. Editable right now: MAC_OS. Retry "
        "with platform: \"MAC_OS\" to target that one.");
    // The version is required even for a name, which lives on the app info, so the push ends
    // before that record is looked up.
    EXPECT_EQ(client_.callCount("getEditableAppInfo"), 0u);
    EXPECT_TRUE(writes(client_).empty());
}

// --- Bulk push tool --------------------------------------------------------------------------------

using BulkPushMetadataToolTest = PushFixture;

// An error in the shared arguments ends the whole run before any request, unlike a problem with
// one app, which ends up in that app's entry.
TEST_F(BulkPushMetadataToolTest, ArgumentErrorsComeBeforeAnyRequest) {
    const std::string required =
        "Invalid argument: `apps` is required and must be a non-empty array of app names / bundle ids.";
    // Shorter than the list of the single push: this tool has no URL fields.
    const std::string atLeastOne =
        "Invalid argument: must include at least one of name, subtitle, description, keywords, "
        "promotionalText, "
        "whatsNew";
    // A missing list, an empty one and arguments that are no object give the same message, while a
    // list of just empty strings has its own. Positions in apps count from zero, so the 5 after
    // "Notes" is apps[1]; positions in a text count from one, so U+0007 after "bell" is character
    // 5. The first offending character is the one reported, although U+001B follows. The keywords
    // case has 101 characters, one over the limit.
    const std::vector<std::pair<std::string, std::string>> cases{
        {R"({"locale":"de-DE","name":"x"})", required},
        {R"({"apps":"Notes","locale":"de-DE","name":"x"})",
         "Invalid argument: apps must be an array of strings"},
        {R"({"apps":[],"locale":"de-DE","name":"x"})", required},
        {R"(["Notes"])", required},
        {R"({"apps":["",""],"locale":"de-DE","name":"x"})",
         "Invalid argument: `apps` must contain at least one non-empty string."},
        {R"({"apps":["Notes",5,null],"locale":"de-DE","name":"x"})",
         "Invalid argument: apps[1] must be a string"},
        {R"({"apps":["Notes"],"locale":"de-DE","name":"x","platform":"WATCH_OS"})",
         "Invalid argument: platform 'WATCH_OS' is not one of IOS / MAC_OS / TV_OS / VISION_OS"},
        {R"({"apps":["Notes"],"locale":"en-UK","name":"x"})",
         "Invalid argument: locale 'en-UK' is not an App Store Connect locale; nearest: en-US, en-AU, en-CA, "
         "en-GB"},
        {R"({"apps":["Notes"],"name":"x"})", "Invalid argument: missing required string 'locale'"},
        {R"({"apps":["Notes"],"locale":"de-DE"})", atLeastOne},
        {R"({"apps":["Notes"],"locale":"de-DE","platform":"MAC_OS"})", atLeastOne},
        {R"({"apps":["Notes","Tides"],"locale":"de-DE","promotionalText":"x","keywords":")" +
             std::string(101, 'k') + R"("})",
         "Invalid argument: keywords for de-DE is 101 characters, over its App Store limit of 100. Nothing "
         "was "
         "sent."},
        {R"({"apps":["Notes"],"locale":"de-DE","keywords":"bell\u0007 esc\u001b[31m"})",
         "Invalid argument: keywords for de-DE holds the control character U+0007 at character 5; a public "
         "text may hold tabs and line breaks only. Nothing was sent."},
        // The bulk push takes no URLs: one given is refused, not ignored.
        {R"({"apps":["Notes"],"locale":"de-DE","support_url":"https://s","name":"x"})",
         "Invalid argument: unknown argument 'support_url'"},
    };
    for (const auto& [arguments, expected] : cases)
        EXPECT_EQ(errorText([&] { bulkPush(arguments); }), expected) << arguments;
    EXPECT_TRUE(client_.calls().empty());
}

// Seven entries go in and six come out: the empty string is dropped, while the blank " \t" is kept
// and reported as a failure.
TEST_F(BulkPushMetadataToolTest, EveryAppGetsAnEntryAndFailuresDoNotStopTheRun) {
    // Tides has just en-US, so its push must create de-DE on both records. The other apps already
    // have de-DE and are updated.
    client_.setHandler<VersionLocs>("getAppStoreVersionLocalizations", [](const JSON& arguments) {
        if (arguments["versionId"] == "v-200")
            return VersionLocs{versionLoc("en-200", "en-US", "https://tides/help")};
        return VersionLocs{versionLoc("de-" + arguments["versionId"].get<std::string>(), "de-DE")};
    });
    client_.setHandler<InfoLocs>("getAppInfoLocalizations", [](const JSON& arguments) {
        if (arguments["appInfoId"] == "info-200")
            return InfoLocs{infoLoc("il-en", "en-US")};
        return InfoLocs{infoLoc("il-" + arguments["appInfoId"].get<std::string>(), "de-DE")};
    });
    // The failure is set for the operation, not for one app. It hits Tides alone because Tides is
    // the one app whose app info localization has to be created.
    client_.setFailure("createAppInfoLocalization", ASCError::httpStatus(409, std::nullopt));

    // "notes" in lower case finds the same app as "Notes", and "macos" is accepted for MAC_OS.
    const JSON result =
        bulkPush(R"({"apps":["Notes","","Nothing"," \t","Tides","com.x.nameless","notes"],"locale":"de-DE",)"
                 R"("promotionalText":"Sommer","subtitle":"Neu","platform":"macos"})");
    const JSON updated = {"updated version localization", "updated app info localization"};
    // Entries keep the order of the input. A successful one shows the name of the app that was
    // found, so "notes" comes back as "Notes", while a failed one repeats the query and has no
    // bundle id or actions. The refusal of Tides does not mention that its version localization
    // was already written.
    EXPECT_EQ(
        result["results"],
        (JSON{{{"app", "Notes"}, {"bundleId", "com.x.notes"}, {"ok", true}, {"actions", updated}},
              {{"app", "Nothing"}, {"ok", false}, {"error", "Could not find an ASC app matching 'Nothing'."}},
              {{"app", " \t"}, {"ok", false}, {"error", "Invalid argument: a blank entry names no app"}},
              {{"app", "Tides"},
               {"ok", false},
               {"error",
                "App Store Connect refused the change (409) — the version is in a state that doesn't allow "
                "it. Pull to see the current state."}},
              {{"app", "com.x.nameless"}, {"bundleId", "com.x.nameless"}, {"ok", true}, {"actions", updated}},
              {{"app", "Notes"}, {"bundleId", "com.x.notes"}, {"ok", true}, {"actions", updated}}}));
    // Successes are Notes twice and the nameless app; the failures are Nothing, the blank entry
    // and Tides. The dropped empty string is not part of the six.
    EXPECT_EQ(result["summary"], "Pushed de-DE (MAC_OS) to 3/6 app(s). 3 failure(s).");
    EXPECT_EQ(result["locale"], "de-DE");

    // The duplicate is written twice, the blank entry looks nothing up, and Tides keeps its new version
    // localization although its app-info create was refused.
    EXPECT_EQ(client_.callCount("updateAppStoreVersionLocalization"), 3u);
    // One lookup for each entry that names something: the seven given, less the empty and the
    // blank one.
    EXPECT_EQ(client_.callCount("getApps"), 5u);
    const auto created = client_.calls("createAppStoreVersionLocalization");
    ASSERT_EQ(created.size(), 1u);
    EXPECT_EQ(created[0].arguments["versionId"], "v-200");
    EXPECT_EQ(created[0].arguments["supportUrl"], "https://tides/help");
    for (const auto& call : client_.calls("getEditableAppStoreVersion"))
        EXPECT_EQ(call.arguments["platform"], "MAC_OS");
}

// The call itself still succeeds, so a caller must read the summary or the ok flags to notice that
// nothing was written. The empty whatsNew counts as a field here too; otherwise the run would end
// with an argument error.
TEST_F(BulkPushMetadataToolTest, AllAppsFailingIsStillASuccessfulRun) {
    client_.setHandler<std::optional<Version>>("getEditableAppStoreVersion",
                                               [](const JSON&) { return std::optional<Version>{}; });
    const JSON result = bulkPush(R"({"apps":["Nothing","Notes"],"locale":"de-DE","whatsNew":""})");
    EXPECT_EQ(result["results"][1], (JSON{{"app", "Notes"},
                                          {"ok", false},
                                          {"error",
                                           "No editable App Store version for this app — there's nothing to "
                                           "read or write."}}));
    EXPECT_EQ(result["summary"], "Pushed de-DE (IOS) to 0/2 app(s). 2 failure(s).");
}

// --- Through the registry against the stand-in App Store Connect ------------------------------------

struct SentRequest {
    std::string method;
    std::string path;
    JSON body;  // null when there is none
    // Lets a whole vector of requests be compared in one step. The body is compared as parsed
    // JSON, so the spacing of the sent text plays no part.
    friend bool operator==(const SentRequest&, const SentRequest&) = default;
};

// Prints method, path and body, so a failed comparison shows the requests themselves.
void PrintTo(const SentRequest& r, std::ostream* os) {
    *os << r.method << " " << r.path << " " << r.body.dump();
}

// Takes the requests in the order the server recorded them. An empty body becomes null, since an
// empty string is not valid JSON and parsing it would throw.
std::vector<SentRequest> sentRequests(const vantrel::testing::StandInASC& standIn) {
    std::vector<SentRequest> sent;
    for (const auto& request : standIn.requests())
        sent.push_back(
            {request.method, request.path, request.body.empty() ? JSON() : JSON::parse(request.body)});
    return sent;
}

class MetadataPushRegistryTest : public ::testing::Test {
protected:
    // Serves one app with one editable version and one app info, each localized in en-US alone. A
    // push to de-DE therefore creates, and a push to en-US updates. Write routes are added by the
    // tests that expect them.
    void SetUp() override {
        standIn_.serveDocument(
            "GET", "/v1/apps",
            resourceList("apps", {{"100", {{"name", "Notes"}, {"bundleId", "com.x.notes"}}}}));
        standIn_.serveDocument(
            "GET", "/v1/apps/100/appStoreVersions",
            resourceList("appStoreVersions", {{"v1",
                                               {{"platform", "IOS"},
                                                {"versionString", "2.0"},
                                                {"appStoreState", "PREPARE_FOR_SUBMISSION"}}}}));
        // These two URLs are what a new version localization borrows.
        standIn_.serveDocument(
            "GET", "/v1/appStoreVersions/v1/appStoreVersionLocalizations",
            resourceList("appStoreVersionLocalizations", {{"vl-en",
                                                           {{"locale", "en-US"},
                                                            {"supportUrl", "https://x.com/help"},
                                                            {"marketingUrl", "https://x.com"}}}}));
        standIn_.serveDocument(
            "GET", "/v1/apps/100/appInfos",
            resourceList("appInfos", {{"info-1", {{"appStoreState", "PREPARE_FOR_SUBMISSION"}}}}));
        // The single privacy policy URL, and so the one that use_english_privacy picks up.
        standIn_.serveDocument(
            "GET", "/v1/appInfos/info-1/appInfoLocalizations",
            resourceList("appInfoLocalizations",
                         {{"il-en", {{"locale", "en-US"}, {"privacyPolicyUrl", "https://x.com/privacy"}}}}));
    }

    // Goes through the registry, where a failure comes back as an outcome marked as an error.
    // Tests here check isError and the text instead of catching an exception.
    ToolOutcome invoke(const std::string& name, const std::string& arguments) {
        return registry_.invoke(name, JSONValue::parse(arguments));
    }

    // Must stay declared before registry_, whose initializer uses it; members are built in this
    // order and destroyed in reverse, so the registry goes first.
    vantrel::testing::StandInASC standIn_;
    ToolRegistry registry_ = testing::standInRegistry(standIn_);
};

// Follows one push down to the request bodies. Both locales are new, so it covers borrowing the
// version URLs as well as reusing the English privacy policy.
TEST_F(MetadataPushRegistryTest, PushCreatesBothLocalizationsOfANewLocaleWithTheBorrowedURLs) {
    standIn_.serveDocument("POST", "/v1/appStoreVersionLocalizations",
                           resourceDocument("appStoreVersionLocalizations", "vl-de", {{"locale", "de-DE"}}),
                           201);
    standIn_.serveDocument("POST", "/v1/appInfoLocalizations",
                           resourceDocument("appInfoLocalizations", "il-de", {{"locale", "de-DE"}}), 201);

    const auto outcome = invoke("vantrel_push_metadata",
                                R"({"app":"notes","locale":"de-DE","name":"Notizen","description":"Text",)"
                                R"("use_english_privacy":true})");
    ASSERT_FALSE(outcome.isError()) << outcome.text;
    EXPECT_EQ(
        JSON::parse(outcome.text),
        (JSON{{"locale", "de-DE"},
              {"platform", "IOS"},
              {"actions",
               {"created version localization (supportUrl copied from source: https://x.com/help)",
                "created app info localization (privacy policy copied from English: https://x.com/privacy)"}},
              {"summary",
               "Wrote de-DE for Notes (IOS): created version localization (supportUrl copied from source: "
               "https://x.com/help); created app info localization (privacy policy copied from English: "
               "https://x.com/privacy)."}}));
    // All five reads come before the first write, and the app info side is read before the version
    // localizations because the privacy choice has to be settled first. The bodies hold just the
    // attributes that have a value: fields passed as null at the client level, such as keywords,
    // are absent here. The relationships tie each new record to its version or app info.
    EXPECT_EQ(
        sentRequests(standIn_),
        (std::vector<SentRequest>{
            {"GET", "/v1/apps", nullptr},
            {"GET", "/v1/apps/100/appStoreVersions", nullptr},
            {"GET", "/v1/apps/100/appInfos", nullptr},
            {"GET", "/v1/appInfos/info-1/appInfoLocalizations", nullptr},
            {"GET", "/v1/appStoreVersions/v1/appStoreVersionLocalizations", nullptr},
            {"POST",
             "/v1/appStoreVersionLocalizations",
             {{"data",
               {{"type", "appStoreVersionLocalizations"},
                {"attributes",
                 {{"locale", "de-DE"},
                  {"description", "Text"},
                  {"supportUrl", "https://x.com/help"},
                  {"marketingUrl", "https://x.com"}}},
                {"relationships",
                 {{"appStoreVersion", {{"data", {{"type", "appStoreVersions"}, {"id", "v1"}}}}}}}}}}},
            {"POST",
             "/v1/appInfoLocalizations",
             {{"data",
               {{"type", "appInfoLocalizations"},
                {"attributes",
                 {{"locale", "de-DE"}, {"name", "Notizen"}, {"privacyPolicyUrl", "https://x.com/privacy"}}},
                {"relationships", {{"appInfo", {{"data", {{"type", "appInfos"}, {"id", "info-1"}}}}}}}}}}}}));
    EXPECT_TRUE(standIn_.tokenFaults().empty());

    // Without a privacy choice the same call asks back and sends no write.
    const auto before = standIn_.requests().size();
    // Leaves out use_english_privacy, so the English URL is found but may not be used without
    // being asked for.
    const auto asked =
        invoke("vantrel_push_metadata", R"({"app":"notes","locale":"de-DE","name":"Notizen"})");
    ASSERT_FALSE(asked.isError()) << asked.text;
    EXPECT_EQ(JSON::parse(asked.text)["status"], "needs_privacy_policy");
    const auto all = standIn_.requests();
    // Starts after the requests of the first push, whose POSTs would fail the check. Both
    // iterators come from the same copy of the list.
    for (auto it = all.begin() + static_cast<std::ptrdiff_t>(before); it != all.end(); ++it)
        EXPECT_EQ(it->method, "GET") << it->path;
}

// A call its caller gave up on stops where it waits, and writes nothing after.
TEST_F(MetadataPushRegistryTest, ACallStoppedByItsCallerSendsNothingMore) {
    const auto push = JSONValue::parse(R"({"app":"notes","locale":"en-US","promotionalText":"Later"})");
    std::stop_source before;
    before.request_stop();
    // The stop was requested before the call, so the call must end without sending even the first
    // lookup.
    EXPECT_TRUE(registry_.invoke("vantrel_push_metadata", push, before.get_token()).isError());
    EXPECT_TRUE(standIn_.requests().empty());

    // The answer is held back for 30 seconds, so the call is still waiting on this lookup when the
    // stop arrives.
    standIn_.enqueue("GET", "/v1/apps",
                     {200,
                      {},
                      resourceList("apps", {{"100", {{"name", "Notes"}}}}).dump(),
                      "application/json",
                      std::chrono::milliseconds(30000)});
    std::stop_source during;
    // Waits until the first request has reached the server before it stops the call. Stopping
    // earlier would repeat the check above instead of testing an interrupted wait.
    std::thread stopper([&] {
        while (standIn_.requests().empty())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        during.request_stop();
    });
    // Not an ASSERT: returning here would destroy a thread that was not joined, which terminates
    // the program.
    EXPECT_TRUE(registry_.invoke("vantrel_push_metadata", push, during.get_token()).isError());
    stopper.join();
    // The lookup itself was sent, so this checks for writes and not for an empty list.
    EXPECT_TRUE(testing::standInWrites(standIn_).empty());
}

// One app is found and updated while the other is not, and the call as a whole still succeeds.
TEST_F(MetadataPushRegistryTest, BulkPushUpdatesEachFoundAppAndReportsTheRest) {
    standIn_.serveDocument("PATCH", "/v1/appStoreVersionLocalizations/vl-en",
                           resourceDocument("appStoreVersionLocalizations", "vl-en", {{"locale", "en-US"}}));

    const auto outcome =
        invoke("vantrel_bulk_push_metadata",
               R"({"apps":["Notes","Nothing"],"locale":"en-US","promotionalText":"Summer"})");
    ASSERT_FALSE(outcome.isError()) << outcome.text;
    EXPECT_EQ(JSON::parse(outcome.text),
              (JSON{{"locale", "en-US"},
                    {"platform", "IOS"},
                    {"results",
                     {{{"app", "Notes"},
                       {"bundleId", "com.x.notes"},
                       {"ok", true},
                       {"actions", JSON::array({"updated version localization"})}},
                      {{"app", "Nothing"},
                       {"ok", false},
                       {"error", "Could not find an ASC app matching 'Nothing'."}}}},
                    {"summary", "Pushed en-US (IOS) to 1/2 app(s). 1 failure(s)."}}));
    const auto sent = sentRequests(standIn_);
    // Three reads and the PATCH for Notes, then one lookup for Nothing. No app info request is
    // among them because neither name nor subtitle was given.
    ASSERT_EQ(sent.size(), 5u);
    // The update sends the changed text alone. Attributes that were not given are left out of the
    // body rather than sent as null.
    EXPECT_EQ(sent[3], (SentRequest{"PATCH",
                                    "/v1/appStoreVersionLocalizations/vl-en",
                                    {{"data",
                                      {{"type", "appStoreVersionLocalizations"},
                                       {"id", "vl-en"},
                                       {"attributes", {{"promotionalText", "Summer"}}}}}}}));
    EXPECT_EQ(sent[4].path, "/v1/apps");  // the second query is looked up, then nothing more

    // A wrong argument, unlike an app that is not found, makes the whole outcome an error.
    const auto refused = invoke("vantrel_bulk_push_metadata", R"({"apps":[],"locale":"en-US","name":"N"})");
    EXPECT_TRUE(refused.isError());
    EXPECT_EQ(
        refused.text,
        "Invalid argument: `apps` is required and must be a non-empty array of app names / bundle ids.");
}

TEST_F(MetadataPushRegistryTest, BothToolsAreListedWithTheirRequiredArguments) {
    // Indexed by name so that the order of the registry does not matter; at() throws when a tool
    // is not registered, which fails the test.
    std::map<std::string, ToolDescriptor> listed;
    for (const auto& descriptor : registry_.descriptors())
        listed.emplace(descriptor.name, descriptor);
    const auto& push = listed.at("vantrel_push_metadata");
    const auto& bulk = listed.at("vantrel_bulk_push_metadata");
    EXPECT_EQ(push.inputSchema.json()["required"], (JSON{"app", "locale"}));
    // The 13 are app and locale, the eight fields that can be written, platform, and the two
    // privacy arguments.
    EXPECT_EQ(push.inputSchema.json()["properties"].size(), 13u);
    EXPECT_EQ(push.inputSchema.json()["properties"]["use_english_privacy"]["type"], "boolean");
    EXPECT_EQ(bulk.inputSchema.json()["required"], (JSON{"apps", "locale"}));
    EXPECT_EQ(bulk.inputSchema.json()["properties"]["apps"]["items"], (JSON{{"type", "string"}}));
    // Pins the number of line breaks in the two descriptions, so adding or removing a line there
    // means changing these numbers too.
    EXPECT_EQ(std::count(push.description.begin(), push.description.end(), '\n'), 18);
    EXPECT_EQ(std::count(bulk.description.begin(), bulk.description.end(), '\n'), 5);
}

}  // namespace
}  // namespace vantrel::mcp
