#include <gtest/gtest.h>

#include "Server/Registry/ToolRegistry.hpp"
#include "Server/ToolSupport/AppResolution.hpp"
#include "Server/ToolSupport/MetadataPayload.hpp"
#include "Server/Tools/MetadataReadTools.hpp"
#include "tests/Server/ServerTestSupport.hpp"
#include "tests/support/FakeASCClient.hpp"
#include "tests/support/StandInASC.hpp"

namespace vantrel::mcp {
namespace {

using vantrel::testing::FakeASCClient;
using Apps = std::vector<ASCResource<ASCAppAttributes>>;
using Version = ASCResource<AppStoreVersionAttributes>;
using Versions = std::vector<Version>;
using VersionLocs = std::vector<ASCResource<AppStoreVersionLocalizationAttributes>>;
using InfoLocs = std::vector<ASCResource<AppInfoLocalizationAttributes>>;

using testing::app;
using testing::errorText;
using testing::resourceList;
using testing::version;

// Unless a case says otherwise a version localization has keywords and release notes, so that
// validation flags only the fields the case leaves empty or makes too long.
ASCResource<AppStoreVersionLocalizationAttributes> versionLoc(std::string id, std::string locale,
                                                              OptionalText description,
                                                              OptionalText keywords = "k",
                                                              OptionalText whatsNew = "w") {
    // The qualifier matters: an unqualified call with these three arguments would pick this very
    // function through its defaults and recurse without end.
    auto l = testing::versionLoc(std::move(id), std::move(locale), std::move(description));
    l.attributes.keywords = std::move(keywords);
    l.attributes.whatsNew = std::move(whatsNew);
    l.attributes.supportUrl = "https://example.com/help";
    return l;
}

// The default subtitle keeps the recommended-field check quiet, so a case that wants that warning
// passes an empty text.
ASCResource<AppInfoLocalizationAttributes> infoLoc(std::string id, std::string locale, std::string name,
                                                   OptionalText subtitle = "sub") {
    return testing::infoLoc(std::move(id), std::move(locale), std::move(name), std::move(subtitle));
}

// Usable for failing calls too: tool errors such as a missing argument arrive as exceptions, which
// pass through here before the expectation or the parse runs and are caught by errorText around
// the call.
JSON runPull(const FakeASCClient& client, const std::string& arguments) {
    const auto outcome = PullMetadataTool::run(client, JSONValue::parse(arguments));
    EXPECT_FALSE(outcome.isError());
    return JSON::parse(outcome.text);
}

JSON runValidate(const FakeASCClient& client, const std::string& arguments) {
    const auto outcome = ValidateMetadataTool::run(client, JSONValue::parse(arguments));
    EXPECT_FALSE(outcome.isError());
    return JSON::parse(outcome.text);
}

// GoogleTest builds a new fixture for each test, so scripted answers and recorded calls do not
// leak between tests. SetUp scripts just the app listing and the editable app info; a test adds
// the version and localization answers it needs. An editable version lookup left unscripted reads
// as no editable version, and several tests rely on that.
class MetadataReadToolsTest : public ::testing::Test {
protected:
    void SetUp() override {
        client_.setHandler<Apps>("getApps",
                                 [](const JSON&) { return Apps{app("100", "Notes", "com.x.notes")}; });
        client_.setHandler<std::optional<ASCResource<AppInfoAttributes>>>(
            "getEditableAppInfo", [](const JSON&) { return std::optional(testing::appInfo("info-1")); });
    }
    FakeASCClient client_;
};

TEST_F(MetadataReadToolsTest, PullJoinsBothLocalizationKindsPerLocaleWithTheirIds) {
    client_.enqueueAnswer("getEditableAppStoreVersion",
                          std::optional(version("v1", "IOS", "2.1", "PREPARE_FOR_SUBMISSION")));
    // Two of the three entries share en-US, and the app info list below adds fr-FR, so five
    // localizations merge into three locales: en-US, de-DE and fr-FR.
    client_.enqueueAnswer(
        "getAppStoreVersionLocalizations",
        VersionLocs{versionLoc("vl-en", "en-US", "Old"), versionLoc("vl-de", "de-DE", "Hallo"),
                    versionLoc("vl-en2", "en-US", "New")});
    client_.enqueueAnswer("getAppInfoLocalizations", InfoLocs{infoLoc("il-en", "en-US", "Notes"),
                                                              infoLoc("il-fr", "fr-FR", "Notes FR")});
    const JSON result = runPull(client_, R"({"app":"Notes"})");

    EXPECT_EQ(result["summary"], "Notes — version 2.1 (PREPARE_FOR_SUBMISSION) — 3 locale(s) returned.");
    EXPECT_EQ(result["app"], (JSON{{"id", "100"}, {"name", "Notes"}, {"bundleId", "com.x.notes"}}));
    EXPECT_EQ(result["version"], (JSON{{"id", "v1"},
                                       {"versionString", "2.1"},
                                       {"state", "PREPARE_FOR_SUBMISSION"},
                                       {"platform", "IOS"}}));
    const JSON& en = result["locales"]["en-US"];
    EXPECT_EQ(en["description"], "New");  // the later localization of one locale wins
    EXPECT_EQ(en["_versionLocalizationId"], "vl-en2");
    EXPECT_EQ(en["_appInfoLocalizationId"], "il-en");
    EXPECT_EQ(en["promotionalText"], "");  // absent attributes read as empty text
    // Three of the ten keys come from the app info side, the same three fr-FR has below; the other
    // seven come from the version side.
    EXPECT_EQ(en.size(), 10u);
    // A locale missing from one side lacks that side's keys altogether, unlike an absent attribute
    // of a localization that exists, which reads as empty text.
    EXPECT_FALSE(result["locales"]["de-DE"].contains("name"));
    EXPECT_EQ(result["locales"]["fr-FR"],
              (JSON{{"name", "Notes FR"}, {"subtitle", "sub"}, {"_appInfoLocalizationId", "il-fr"}}));
    // The arguments name no platform, so this pins IOS as the default that reaches the client.
    EXPECT_EQ(client_.calls("getEditableAppStoreVersion").front().arguments["platform"], "IOS");
    // The list of recent versions is a fallback and must not be requested once an editable version
    // is found.
    EXPECT_EQ(client_.callCount("getRecentAppStoreVersions"), 0u);
}

TEST_F(MetadataReadToolsTest, PullFallsBackToTheNewestVersionOfThePlatformAsReadOnly) {
    // List order decides what counts as newest. For the default IOS platform pull has to skip the
    // MAC_OS entry and the one without a platform, and settle on the third.
    client_.setHandler<Versions>("getRecentAppStoreVersions", [](const JSON&) {
        return Versions{version("mac", "MAC_OS", "3.0", "PREPARE_FOR_SUBMISSION"),
                        version("none", {}, "9", {}), version("ios", "IOS", {}, {})};
    });
    const JSON result = runPull(client_, R"({"app":"Notes","locales":[]})");
    EXPECT_EQ(result["version"]["id"], "ios");
    // A missing version string is empty text in the data but a question mark in the summary, and a
    // missing state shows there as a question mark too.
    EXPECT_EQ(result["version"]["versionString"], "");
    EXPECT_EQ(result["locales"], JSON::object());
    EXPECT_EQ(
        result["summary"],
        "Notes — version ? (?) — 0 locale(s) returned (read-only — no editable version exists right now; "
        "this is the most recent shipped/in-review release).");

    // The payload reader takes the newest version of any platform and says it was not editable.
    const JSON payload = fetchMetadataPayload(client_, app("100", "Notes"));
    EXPECT_EQ(payload["version"]["id"], "mac");
    EXPECT_EQ(payload["version"]["wasEditable"], false);
    EXPECT_FALSE(payload.contains("summary"));

    const std::string noVersion =
        "No editable App Store version for this app — there's nothing to read or write.";
    // The fallback does not cross platforms when the caller names one: none of the three listed
    // versions is for tvos, so the call fails rather than returning the Mac version.
    EXPECT_EQ(errorText([&] { runPull(client_, R"({"app":"Notes","platform":"tvos"})"); }), noVersion);
    // Setting a handler again replaces the earlier one, so even the reader that accepts any
    // platform now finds nothing.
    client_.setHandler<Versions>("getRecentAppStoreVersions", [](const JSON&) { return Versions{}; });
    EXPECT_EQ(errorText([&] { fetchMetadataPayload(client_, app("100", "Notes")); }), noVersion);
}

TEST_F(MetadataReadToolsTest, PullFiltersLocalesExactlyAndMakesNoAppInfoRequestWithoutAnAppInfo) {
    // Overrides the app info from SetUp. Without an app info there is no id to list localizations
    // for, so that request must be skipped.
    client_.setHandler<std::optional<ASCResource<AppInfoAttributes>>>(
        "getEditableAppInfo", [](const JSON&) { return std::nullopt; });
    client_.enqueueAnswer("getEditableAppStoreVersion", std::optional(version("v1", "IOS", "1", "X")));
    client_.enqueueAnswer("getAppStoreVersionLocalizations",
                          VersionLocs{versionLoc("a", "en-US", "x"), versionLoc("b", "de-DE", "y")});
    // Locale matching is case-sensitive: EN-US selects nothing although en-US exists, and it is
    // dropped without an error, which leaves de-DE alone.
    const JSON result = runPull(client_, R"({"app":"Notes","locales":["EN-US","de-DE"]})");
    EXPECT_EQ(result["locales"].size(), 1u);
    EXPECT_TRUE(result["locales"].contains("de-DE"));
    EXPECT_EQ(client_.callCount("getAppInfoLocalizations"), 0u);
}

TEST_F(MetadataReadToolsTest, ArgumentErrorsComeBeforeAnyRequest) {
    // Missing, empty, non-string and whitespace-only values, and arguments that are not an object,
    // must all give the same message.
    for (const char* arguments : {R"({})", R"({"app":""})", R"({"app":42})", R"({"app":"  \n"})", "[]"}) {
        EXPECT_EQ(errorText([&] { runPull(client_, arguments); }),
                  "Invalid argument: missing required string 'app'")
            << arguments;
        EXPECT_EQ(errorText([&] { runValidate(client_, arguments); }),
                  "Invalid argument: missing required string 'app'")
            << arguments;
    }
    EXPECT_TRUE(client_.calls().empty());
    // Runs after the check for no calls because this query is valid and does reach the client. The
    // message quotes the query with its surrounding spaces.
    EXPECT_EQ(errorText([&] { runPull(client_, R"({"app":" Nothing "})"); }),
              "Could not find an ASC app matching ' Nothing '.");
}

struct ResolveCase {
    std::string query;
    Apps apps;
    std::string expectedId;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ResolveCase; failures then show the query instead of a dump of the object's bytes.
void PrintTo(const ResolveCase& c, std::ostream* os) {
    *os << c.query;
}

class ResolveAppTest : public ::testing::TestWithParam<ResolveCase> {};

TEST_P(ResolveAppTest, PicksTheRankedMatch) {
    FakeASCClient client;
    const Apps apps = GetParam().apps;
    // The list is captured by value, so the handler owns its copy. A null filterBundleId marks the
    // unfiltered listing, the one that returns the case's apps.
    client.setHandler<Apps>("getApps", [apps](const JSON& arguments) {
        if (arguments["filterBundleId"].is_null())
            return apps;
        return Apps{};  // the filtered listing finds nothing, so the name rules decide
    });
    EXPECT_EQ(resolveApp(client, GetParam().query, AppUse::read).id, GetParam().expectedId);
}

// The cases in order: an exact name beats an earlier prefix match; among prefix matches the
// shorter name wins, 9 characters against 14; equal lengths keep list order; an app id beats an
// equal name; digits matching no id still work as a name; bundle ids compare without regard to
// case; and a fragment inside a name matches last of all.
INSTANTIATE_TEST_SUITE_P(
    Cases, ResolveAppTest,
    ::testing::Values(ResolveCase{"Notes", {app("1", "Notes Pro"), app("2", "Notes")}, "2"},
                      ResolveCase{"notes", {app("1", "Notes Plus Max"), app("2", "Notes Pro")}, "2"},
                      ResolveCase{"Notes", {app("1", "Notes Pro"), app("2", "Notes Max")}, "1"},
                      ResolveCase{"42", {app("7", "42"), app("42", "Other")}, "42"},
                      ResolveCase{"123", {app("7", "123")}, "7"},
                      ResolveCase{
                          "COM.X.NOTES", {app("1", "Other", "com.x.a"), app("2", "N", "com.x.notes")}, "2"},
                      ResolveCase{"tes", {app("1", "Alpha"), app("2", "My Notes")}, "2"}));

TEST(RequireEditableVersionTest, NamesThePlatformsToRetryWith) {
    FakeASCClient client;
    // Queued for one use. The first call finds editable versions on other platforms, names both
    // and suggests the first; the second finds the queue spent and reports that nothing is
    // editable.
    client.enqueueAnswer("getEditableAppStoreVersions",
                         Versions{version("m", "MAC_OS", "1", "X"), version("t", "TV_OS", "1", "X")});
    EXPECT_EQ(errorText([&] { requireEditableVersion(client, "100", ASCPlatform::iOS); }),
              "Invalid argument: No editable IOS App Store version for this app. Editable right now: MAC_OS, "
              "TV_OS. Retry with platform: \"MAC_OS\" to target that one.");
    EXPECT_EQ(errorText([&] { requireEditableVersion(client, "100", ASCPlatform::iOS); }),
              "No editable App Store version for this app — there's nothing to read or write.");
}

TEST_F(MetadataReadToolsTest, ValidateReportsLimitsRequiredAndRecommendedFields) {
    client_.enqueueAnswer("getEditableAppStoreVersion", std::optional(version("v1", "IOS", "2", "X")));
    // Thirty letters, each one base letter plus a combining mark, make 60 code points and 90
    // bytes. The name limit is 30, as the 31-letter fr-FR name shows, so counting bytes or code
    // points would flag this one.
    const std::string accented = [] {
        std::string s;
        for (int i = 0; i < 30; ++i)
            s += "e\xCC\x81";  // e + combining acute: one character each
        return s;
    }();
    // The en-US description is a single space, which the required check accepts: en-US gets two
    // issues below and neither concerns the description.
    client_.enqueueAnswer("getAppStoreVersionLocalizations",
                          VersionLocs{versionLoc("a", "en-US", " ", std::string(104, 'k')),
                                      versionLoc("b", "de-DE", "Text", "k", ""), versionLoc("c", "ja", "x")});
    client_.enqueueAnswer("getAppInfoLocalizations", InfoLocs{infoLoc("1", "en-US", std::string(30, 'n'), ""),
                                                              infoLoc("2", "de-DE", accented),
                                                              infoLoc("3", "fr-FR", std::string(31, 'n'))});
    const JSON result = runValidate(client_, R"({"app":"Notes"})");

    // Issues are read by index, so order counts: app info fields come before version fields, here
    // subtitle before keywords.
    const JSON& en = result["locales"]["en-US"]["issues"];
    ASSERT_EQ(en.size(), 2u);
    EXPECT_EQ(en[0]["message"],
              "subtitle is empty (recommended for ASO / required for updates if releaseNotes)");
    EXPECT_EQ(en[0]["severity"], "WARN");
    EXPECT_EQ(en[1], (JSON{{"field", "keywords"},
                           {"severity", "ERROR"},
                           {"rule", "char_limit"},
                           {"limit", 100},
                           {"actual", 104},
                           {"message", "keywords exceeds 100 chars (actual: 104)"}}));
    ASSERT_EQ(result["locales"]["de-DE"]["issues"].size(), 1u);  // 30 accented letters pass
    EXPECT_EQ(result["locales"]["de-DE"]["issues"][0]["field"], "whatsNew");

    const JSON& fr = result["locales"]["fr-FR"]["issues"];  // app info only
    std::vector<std::string> frRules;
    for (const auto& issue : fr)
        frRules.push_back(issue["field"].get<std::string>() + ":" + issue["rule"].get<std::string>());
    EXPECT_EQ(frRules,
              (std::vector<std::string>{"name:char_limit", "description:required_empty",
                                        "keywords:recommended_empty", "whatsNew:recommended_empty"}));
    const JSON& ja = result["locales"]["ja"]["issues"];  // version only
    ASSERT_EQ(ja.size(), 2u);
    EXPECT_EQ(ja[0]["message"], "name is required but empty");
    EXPECT_EQ(result["locales"]["ja"]["issueCount"], 2);

    // Errors are 1 for en-US, 2 for fr-FR and 1 for ja; warnings are 1, 1, 2 and 1 for en-US,
    // de-DE, fr-FR and ja. Warnings alone would not make the result fail.
    EXPECT_EQ(result["totals"], (JSON{{"errors", 4}, {"warnings", 5}, {"locales", 4}, {"ok", false}}));
    EXPECT_EQ(result["summary"], "FAIL — 4 error(s) across 4 locale(s) would block push. Plus 5 warning(s).");
}

TEST_F(MetadataReadToolsTest, ValidateWithNothingSelectedIsOkAndWithoutAnEditableVersionFails) {
    client_.enqueueAnswer("getEditableAppStoreVersion", std::optional(version("v1", "IOS", "2", "X")));
    client_.enqueueAnswer("getAppStoreVersionLocalizations", VersionLocs{versionLoc("a", "en-US", "x")});
    // A filter that matches no locale is not an error: nothing is checked, so the result is ok
    // with zero locales.
    const JSON result = runValidate(client_, R"({"app":"Notes","locales":["xx"]})");
    EXPECT_EQ(result["totals"], (JSON{{"errors", 0}, {"warnings", 0}, {"locales", 0}, {"ok", true}}));
    EXPECT_EQ(result["summary"],
              "OK — 0 locale(s) pass char-limit + required-field validation. 0 warning(s) — review but not "
              "blocking.");

    // Forgets the calls of the first run so that the count at the end covers the second run alone.
    // The handlers from SetUp stay, since the app must still resolve.
    client_.clearCalls();
    client_.enqueueAnswer("getEditableAppStoreVersions", Versions{version("m", "MAC_OS", "1", "X")});
    EXPECT_EQ(
        errorText([&] { runValidate(client_, R"({"app":"Notes"})"); }),
        "Invalid argument: No editable IOS App Store version for this app. Editable right now: MAC_OS. Retry "
        "with platform: \"MAC_OS\" to target that one.");
    EXPECT_EQ(client_.callCount("getAppStoreVersionLocalizations"), 0u);
}

// The whole road of one call: registry, real client and transport, stand-in App Store Connect.
TEST(MetadataReadToolsRegistryTest, PullThroughTheRegistryAgainstTheStandIn) {
    vantrel::testing::StandInASC standIn;
    ToolRegistry registry = testing::standInRegistry(standIn);
    standIn.serveDocument("GET", "/v1/apps",
                          resourceList("apps", {{"100", {{"name", "Notes"}, {"bundleId", "com.x"}}}}));
    // The queued answer is used before the standing document for the same path. The editable
    // lookup comes first and gets the empty list; the fallback request then gets v9, which is why
    // the summary says read-only.
    standIn.enqueue("GET", "/v1/apps/100/appStoreVersions",
                    vantrel::testing::ScriptedAnswer{200, {}, R"({"data":[]})"});
    standIn.serveDocument(
        "GET", "/v1/apps/100/appStoreVersions",
        resourceList(
            "appStoreVersions",
            {{"v9", {{"platform", "IOS"}, {"versionString", "1.0"}, {"appStoreState", "READY_FOR_SALE"}}}}));
    standIn.serveDocument("GET", "/v1/appStoreVersions/v9/appStoreVersionLocalizations",
                          resourceList("appStoreVersionLocalizations",
                                       {{"vl", {{"locale", "en-US"}, {"description", "A/B"}}}}));
    standIn.serveDocument("GET", "/v1/apps/100/appInfos", resourceList("appInfos", {}));

    const auto outcome = registry.invoke("vantrel_pull_metadata", JSONValue::parse(R"({"app":"notes"})"));
    ASSERT_FALSE(outcome.isError()) << outcome.text;
    // Checked on the raw text because parsing would turn the escaped slash back into a plain one
    // and hide the output format.
    EXPECT_NE(outcome.text.find(R"("description" : "A\/B")"), std::string::npos) << outcome.text;
    const JSON result = JSON::parse(outcome.text);
    EXPECT_EQ(result["version"]["id"], "v9");
    EXPECT_NE(result["summary"].get<std::string>().find("(read-only"), std::string::npos);
    EXPECT_TRUE(standIn.tokenFaults().empty());

    std::vector<std::string> names;
    for (const auto& descriptor : registry.descriptors())
        names.push_back(descriptor.name);
    const auto validate = std::find(names.begin(), names.end(), "vantrel_validate_metadata");
    ASSERT_NE(validate, names.end());
    // Pins the order of the descriptors: pull is listed directly after validate.
    EXPECT_EQ(*(validate + 1), "vantrel_pull_metadata");
}

}  // namespace
}  // namespace vantrel::mcp
