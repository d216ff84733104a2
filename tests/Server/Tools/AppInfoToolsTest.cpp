#include <gtest/gtest.h>

#include "Core/Client/ASCError.hpp"
#include "Server/Registry/ToolRegistry.hpp"
#include "Server/Tools/AppInfoTools.hpp"
#include "tests/Server/ServerTestSupport.hpp"
#include "tests/support/FakeASCClient.hpp"
#include "tests/support/StandInASC.hpp"

namespace vantrel::mcp {
namespace {

using vantrel::testing::FakeASCClient;
using Apps = std::vector<ASCResource<ASCAppAttributes>>;
using AppInfo = ASCResource<AppInfoAttributes>;
using InfoLocs = std::vector<ASCResource<AppInfoLocalizationAttributes>>;

using testing::app;
using testing::errorText;
using testing::infoLoc;
using testing::resourceList;

// gtest builds a new fixture for each test, so the handlers and the recorded calls start afresh
// every time.
class AppInfoToolsTest : public ::testing::Test {
protected:
    // The data holds two traps: app 200 has neither name nor bundle id, which brings out the
    // fallback labels, and en-US occurs twice, which shows that the first match is the one
    // written.
    void SetUp() override {
        client_.setHandler<Apps>("getApps", [](const JSON&) {
            return Apps{app("100", "Notes", "com.x.notes"), app("200", std::nullopt, std::nullopt)};
        });
        client_.setHandler<std::optional<AppInfo>>(
            "getEditableAppInfo", [](const JSON&) { return std::optional(testing::appInfo("info-1")); });
        client_.setHandler<InfoLocs>("getAppInfoLocalizations", [](const JSON&) {
            return InfoLocs{infoLoc("il-de", "de-DE", "Notes"), infoLoc("il-us", "en-US", "Notes"),
                            infoLoc("il-us2", "en-US", "Notes")};
        });
    }
    JSON categories(const std::string& arguments) {
        return result(UpdateAppCategoriesTool::run(client_, JSONValue::parse(arguments)));
    }
    JSON privacy(const std::string& arguments) {
        return result(UpdateAppPrivacyTool::run(client_, JSONValue::parse(arguments)));
    }
    // Uses EXPECT, not ASSERT, because a gtest ASSERT can only stand in a function returning void.
    // Error outcomes are not expected here: the refusals in these tests are thrown and caught by
    // errorText.
    static JSON result(const ToolOutcome& outcome) {
        EXPECT_FALSE(outcome.isError());
        return JSON::parse(outcome.text);
    }

    FakeASCClient client_;
};

struct ArgumentCase {
    const char* tool;  // "categories" or "privacy"
    const char* arguments;
    const char* expected;
};

void PrintTo(const ArgumentCase& c, std::ostream* os) {
    *os << c.tool << " " << c.arguments;
}

// Takes the parameter through WithParamInterface, since AppInfoToolsTest already derives from
// ::testing::Test and TestWithParam would bring in a second copy of that base.
class AppInfoArgumentsTest : public AppInfoToolsTest, public ::testing::WithParamInterface<ArgumentCase> {};

// Argument checks run in order and before any request, so an app that matches nothing is never
// looked up when the arguments are already wrong.
TEST_P(AppInfoArgumentsTest, FailsBeforeAnyRequest) {
    const ArgumentCase& c = GetParam();
    EXPECT_EQ(errorText([&] {
                  // The std::string makes this a comparison of text; two const char pointers would
                  // be compared by address. A tool name other than "categories" runs the privacy
                  // tool.
                  std::string(c.tool) == "categories" ? categories(c.arguments) : privacy(c.arguments);
              }),
              c.expected);
    // The fake records calls of every kind, so this rules out lookups as well as writes.
    EXPECT_TRUE(client_.calls().empty());
}

const char* const kMissingApp = "Invalid argument: missing required string 'app'";
const char* const kMissingLocale = "Invalid argument: missing required string 'locale'";
const char* const kNoCategory =
    "Invalid argument: Provide at least one of `primary_category` or `secondary_category`.";
const char* const kNoPrivacy =
    "Invalid argument: Provide at least one of privacy_url / privacy_choices_url / privacy_policy_text.";

// No app in the fixture is called "Nothing", so a lookup made too early would show as a different
// error or a recorded call. The order is pinned too: app, then locale, then the fields, as in the
// privacy call that lacks both locale and texts and hears about the locale. A blank app counts as
// missing, a null URL as not given, and a number as a category is refused for its kind.
INSTANTIATE_TEST_SUITE_P(
    Cases, AppInfoArgumentsTest,
    ::testing::Values(
        ArgumentCase{"categories", R"({"primary_category":"BOOKS"})", kMissingApp},
        ArgumentCase{"categories", R"({"app":"  ","secondary_category":"BOOKS"})", kMissingApp},
        ArgumentCase{"categories", "[]", kMissingApp},
        ArgumentCase{"categories", R"({"app":"Nothing"})", kNoCategory},
        ArgumentCase{"categories", R"({"app":"Nothing","primary_category":7})",
                     "Invalid argument: primary_category must be a string"},
        ArgumentCase{"privacy", R"({"locale":"en-US","privacy_url":"u"})", kMissingApp},
        ArgumentCase{"privacy", R"({"app":"Nothing"})", kMissingLocale},
        ArgumentCase{"privacy", R"({"app":"Nothing","locale":"","privacy_url":"u"})", kMissingLocale},
        ArgumentCase{"privacy", R"({"app":"Nothing","locale":"en-US"})", kNoPrivacy},
        ArgumentCase{"privacy", R"({"app":"Nothing","locale":"en-US","privacy_url":null})", kNoPrivacy},
        ArgumentCase{
            "privacy", R"({"app":"Nothing","locale":"en-US","privacy_policy_text":"We\u0000keep"})",
            "Invalid argument: privacy_policy_text holds the control character U+0000 at character 3; "
            "a public text may hold tabs and line breaks only. Nothing was sent."}));

TEST_F(AppInfoToolsTest, CategoriesSendOnlyTheGivenIdsAndShowTheOthersUnchanged) {
    // The category left out is shown as "(unchanged)", so a caller can tell it from one set to
    // empty text.
    EXPECT_EQ(
        categories(R"({"app":"Notes","primary_category":"PRODUCTIVITY"})"),
        (JSON{{"app", {{"name", "Notes"}, {"bundleId", "com.x.notes"}}},
              {"appInfoId", "info-1"},
              {"primaryCategory", "PRODUCTIVITY"},
              {"secondaryCategory", "(unchanged)"},
              {"summary", "Updated categories for Notes — primary: PRODUCTIVITY, secondary: (unchanged)."}}));
    // An empty primary id is passed on unchanged; the ids are not checked or changed.
    const JSON both = categories(R"({"app":"Notes","primary_category":"","secondary_category":"weather"})");
    // Empty is not absent: the summary prints nothing after "primary:" where an omitted id would
    // read "(unchanged)".
    EXPECT_EQ(both["summary"], "Updated categories for Notes — primary: , secondary: weather.");

    const auto calls = client_.calls("updateAppInfoCategories");
    // ASSERT stops the test here when the count is wrong, before the indexing below could run past
    // the end.
    ASSERT_EQ(calls.size(), 2u);
    // An id that was not given reaches the client as null, while an empty one, in the second call,
    // arrives as empty text.
    EXPECT_EQ(calls[0].arguments, (JSON{{"appInfoId", "info-1"},
                                        {"primaryCategoryId", "PRODUCTIVITY"},
                                        {"secondaryCategoryId", nullptr}}));
    EXPECT_EQ(calls[1].arguments,
              (JSON{{"appInfoId", "info-1"}, {"primaryCategoryId", ""}, {"secondaryCategoryId", "weather"}}));
}

// The query " 200 " still finds app 200, so its spaces do not matter for the match, but the label
// repeats it unaltered. That is why the summaries hold two spaces in a row.
TEST_F(AppInfoToolsTest, AnAppWithoutANameIsLabelledByTheQueryAsGiven) {
    const JSON result = categories(R"({"app":" 200 ","secondary_category":"GAMES"})");
    // A missing name or bundle id is shown as empty text, so both keys are there for each app.
    EXPECT_EQ(result["app"], (JSON{{"name", ""}, {"bundleId", ""}}));
    EXPECT_EQ(result["primaryCategory"], "(unchanged)");
    EXPECT_EQ(result["summary"], "Updated categories for  200  — primary: (unchanged), secondary: GAMES.");
    EXPECT_EQ(privacy(R"({"app":" 200 ","locale":"de-DE","privacy_url":"u"})")["summary"],
              "Updated privacy fields on de-DE for  200 .");

    // Replaces the handler from SetUp for the rest of this test; from here on no app has an
    // editable AppInfo.
    client_.setHandler<std::optional<AppInfo>>("getEditableAppInfo",
                                               [](const JSON&) { return std::nullopt; });
    EXPECT_EQ(
        errorText([&] { categories(R"({"app":" 200 ","primary_category":"GAMES"})"); }),
        "Invalid argument: No editable AppInfo for  200 . Categories can only be changed when the app is in "
        "PREPARE_FOR_SUBMISSION (or a rejected state).");
    EXPECT_EQ(
        errorText([&] { categories(R"({"app":"Notes","primary_category":"GAMES"})"); }),
        "Invalid argument: No editable AppInfo for Notes. Categories can only be changed when the app is in "
        "PREPARE_FOR_SUBMISSION (or a rejected state).");
    EXPECT_EQ(
        errorText([&] { privacy(R"({"app":"Notes","locale":"en-US","privacy_url":"u"})"); }),
        "Invalid argument: No editable AppInfo. Privacy fields can only be changed when AppInfo is in an "
        "editable state.");
    // The single write is the GAMES call at the top of the test; the two refused ones sent
    // nothing.
    EXPECT_EQ(client_.callCount("updateAppInfoCategories"), 1u);
    // Counts the privacy call that succeeded. The later one stopped at the missing AppInfo, before
    // asking for localizations.
    EXPECT_EQ(client_.callCount("getAppInfoLocalizations"), 1u);
}

TEST_F(AppInfoToolsTest, PrivacyWritesTheFirstMatchingLocalizationWithOnlyTheGivenTexts) {
    // Both il-us and il-us2 carry en-US, and il-us, the first in the client's order, is the one
    // written.
    EXPECT_EQ(privacy(R"({"app":"Notes","locale":"en-US","privacy_policy_text":"We keep nothing."})"),
              (JSON{{"app", {{"name", "Notes"}, {"bundleId", "com.x.notes"}}},
                    {"locale", "en-US"},
                    {"appInfoLocalizationId", "il-us"},
                    {"fields",
                     {{"privacy_url", "(unchanged)"},
                      {"privacy_choices_url", "(unchanged)"},
                      {"privacy_policy_text", "We keep nothing."}}},
                    {"summary", "Updated privacy fields on en-US for Notes."}}));
    // An empty URL counts as given and is sent and shown as the empty text.
    const JSON cleared =
        privacy(R"({"app":"Notes","locale":"de-DE","privacy_url":"","privacy_choices_url":"c"})");
    EXPECT_EQ(
        cleared["fields"],
        (JSON{{"privacy_url", ""}, {"privacy_choices_url", "c"}, {"privacy_policy_text", "(unchanged)"}}));

    const auto calls = client_.calls("updateAppInfoLocalizationPrivacy");
    ASSERT_EQ(calls.size(), 2u);
    // Null tells the client to leave a field alone and empty text is a value to send; the second
    // call shows both in one request.
    EXPECT_EQ(calls[0].arguments, (JSON{{"id", "il-us"},
                                        {"privacyPolicyUrl", nullptr},
                                        {"privacyChoicesUrl", nullptr},
                                        {"privacyPolicyText", "We keep nothing."}}));
    EXPECT_EQ(calls[1].arguments, (JSON{{"id", "il-de"},
                                        {"privacyPolicyUrl", ""},
                                        {"privacyChoicesUrl", "c"},
                                        {"privacyPolicyText", nullptr}}));
}

TEST_F(AppInfoToolsTest, PrivacyNeverCreatesALocaleAndTakesOnlyAStoreCode) {
    // fr-FR is a valid store code that this AppInfo lacks, so the error is about the missing
    // localization and not about the spelling.
    EXPECT_EQ(errorText([&] { privacy(R"({"app":"Notes","privacy_url":"u","locale":"fr-FR"})"); }),
              "Invalid argument: Locale fr-FR doesn't exist on this AppInfo yet. Create it first with "
              "vantrel_push_metadata (name+subtitle required for create).");
    // Here the code itself is refused: the leading space is not trimmed, although case is forgiven
    // further down.
    EXPECT_EQ(errorText([&] { privacy(R"({"app":"Notes","privacy_url":"u","locale":" en-US"})"); }),
              "Invalid argument: locale ' en-US' is not an App Store Connect locale; nearest: en-US, en-AU, "
              "en-CA, en-GB");
    // Must come before the successful call below, which raises the count to one.
    EXPECT_EQ(client_.callCount("updateAppInfoLocalizationPrivacy"), 0u);
    // A code spelled otherwise is the code: the en-US localization is written, no second one made.
    EXPECT_EQ(privacy(R"({"app":"Notes","privacy_url":"u","locale":"en-us"})")["locale"], "en-US");
    ASSERT_EQ(client_.callCount("updateAppInfoLocalizationPrivacy"), 1u);
    EXPECT_EQ(client_.calls("updateAppInfoLocalizationPrivacy")[0].arguments["id"], "il-us");
    EXPECT_EQ(client_.callCount("createAppInfoLocalization"), 0u);
}

// The whole road: registry, real client, stand-in App Store Connect.
class AppInfoRegistryTest : public ::testing::Test {
protected:
    // Runs after both members are built, so the registry already exists when the replies are set
    // up; they only have to be in place before the first invoke. The live AppInfo is listed ahead
    // of the editable one, so taking the first entry would write to the wrong record.
    AppInfoRegistryTest() {
        standIn_.serveDocument("GET", "/v1/apps",
                               resourceList("apps", {{"100", {{"name", "Notes"}, {"bundleId", "com.x"}}}}));
        standIn_.serveDocument(
            "GET", "/v1/apps/100/appInfos",
            resourceList("appInfos", {{"info-live", {{"appStoreState", "READY_FOR_SALE"}}},
                                      {"info-1", {{"appStoreState", "PREPARE_FOR_SUBMISSION"}}}}));
        standIn_.serveDocument("GET", "/v1/appInfos/info-1/appInfoLocalizations",
                               resourceList("appInfoLocalizations", {{"il-us", {{"locale", "en-US"}}}}));
        standIn_.serveDocument("PATCH", "/v1/appInfos/info-1", JSON::object());
        standIn_.serveDocument("PATCH", "/v1/appInfoLocalizations/il-us", JSON::object());
    }
    std::vector<JSON> writes() const { return testing::standInWrites(standIn_); }

    vantrel::testing::StandInASC standIn_;
    // Must stay declared after standIn_, from which it is built, since members are initialised in
    // declaration order.
    ToolRegistry registry_ = testing::standInRegistry(standIn_);
};

TEST_F(AppInfoRegistryTest, CategoriesPatchTheEditableAppInfo) {
    const auto outcome =
        registry_.invoke("vantrel_update_app_categories",
                         JSONValue::parse(R"({"app":"Notes","primary_category":"PRODUCTIVITY"})"));
    ASSERT_FALSE(outcome.isError()) << outcome.text;
    EXPECT_EQ(JSON::parse(outcome.text)["appInfoId"], "info-1");
    // The whole list is compared, so a second write would fail the test. The body names the
    // primary category alone: the null that the client got for the secondary one does not appear
    // as a relationship.
    EXPECT_EQ(writes(), (std::vector<JSON>{JSON{
                            {"PATCH /v1/appInfos/info-1",
                             {{"data",
                               {{"type", "appInfos"},
                                {"id", "info-1"},
                                {"relationships",
                                 {{"primaryCategory",
                                   {{"data", {{"type", "appCategories"}, {"id", "PRODUCTIVITY"}}}}}}}}}}}}}));
    EXPECT_TRUE(standIn_.tokenFaults().empty());
}

// The real client turns down an empty secondary category that the fake would have let through. The
// valid primary category is held back as well, so the update is never half applied.
TEST_F(AppInfoRegistryTest, AnEmptySecondaryCategoryIsRefusedBeforeAnythingIsSent) {
    const auto outcome = registry_.invoke(
        "vantrel_update_app_categories",
        JSONValue::parse(R"({"app":"Notes","primary_category":"BOOKS","secondary_category":""})"));
    // Through the registry the failure comes back as an error outcome with its text, not as an
    // exception, so errorText is not needed.
    EXPECT_TRUE(outcome.isError());
    EXPECT_EQ(
        outcome.text,
        R"(App Store Connect error: networkFailure("Clearing secondaryCategory via empty string is not implemented; pick a category id instead."))");
    EXPECT_TRUE(writes().empty());
}

// Unlike a category, a privacy URL may be sent as empty text.
TEST_F(AppInfoRegistryTest, PrivacyPatchesOnlyTheGivenAttributes) {
    const auto outcome = registry_.invoke(
        "vantrel_update_app_privacy",
        JSONValue::parse(
            R"({"app":"Notes","locale":"en-US","privacy_url":"","privacy_policy_text":"None kept."})"));
    ASSERT_FALSE(outcome.isError()) << outcome.text;
    EXPECT_EQ(JSON::parse(outcome.text)["summary"], "Updated privacy fields on en-US for Notes.");
    // privacyChoicesUrl was not given and is missing from the attributes altogether, neither null
    // nor empty.
    EXPECT_EQ(writes(),
              (std::vector<JSON>{JSON{
                  {"PATCH /v1/appInfoLocalizations/il-us",
                   {{"data",
                     {{"type", "appInfoLocalizations"},
                      {"id", "il-us"},
                      {"attributes", {{"privacyPolicyUrl", ""}, {"privacyPolicyText", "None kept."}}}}}}}}}));
}

}  // namespace
}  // namespace vantrel::mcp
