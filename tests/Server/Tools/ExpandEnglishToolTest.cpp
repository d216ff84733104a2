#include <gtest/gtest.h>

#include "Core/Client/ASCError.hpp"
#include "Server/Registry/ToolRegistry.hpp"
#include "Server/Tools/ExpandEnglishTool.hpp"
#include "tests/Server/ServerTestSupport.hpp"
#include "tests/support/FakeASCClient.hpp"
#include "tests/support/StandInASC.hpp"

namespace vantrel::mcp {
namespace {

using vantrel::testing::FakeASCClient;
using Apps = std::vector<ASCResource<ASCAppAttributes>>;
using Version = ASCResource<AppStoreVersionAttributes>;
using AppInfo = ASCResource<AppInfoAttributes>;
using VersionLocs = std::vector<ASCResource<AppStoreVersionLocalizationAttributes>>;
using InfoLocs = std::vector<ASCResource<AppInfoLocalizationAttributes>>;

using testing::errorText;
using testing::resourceDocument;
using testing::resourceList;

// The one-letter defaults make it plain in an expected write which source field a text came from.
ASCResource<AppStoreVersionLocalizationAttributes> versionLoc(std::string id, std::string locale,
                                                              OptionalText description = "D",
                                                              OptionalText keywords = "K",
                                                              OptionalText promotionalText = "P") {
    auto l = testing::versionLoc(std::move(id), std::move(locale), std::move(description));
    l.attributes.keywords = std::move(keywords);
    l.attributes.promotionalText = std::move(promotionalText);
    // Set on each localization, the en-US source included, so a copied release note would break
    // the expected writes, which have null there.
    l.attributes.whatsNew = "never copied";
    return l;
}

ASCResource<AppInfoLocalizationAttributes> infoLoc(std::string id, std::string locale,
                                                   OptionalText name = "N", OptionalText subtitle = "S") {
    auto l = testing::infoLoc(std::move(id), std::move(locale), std::move(name), std::move(subtitle));
    // Plays the same part as whatsNew above: the expected creations have a null privacy policy
    // URL, so copying it would show.
    l.attributes.privacyPolicyUrl = "https://example.com/privacy";
    return l;
}

// Keeps an absent text apart from an empty one. Null in a logged call means the field is not sent
// and its present value stays, while "" replaces that value with nothing.
JSON text(const OptionalText& value) {
    return value ? JSON(*value) : JSON();
}

// The expected write calls, as the fake logs them.
JSON versionUpdate(const std::string& id, OptionalText description, OptionalText keywords,
                   OptionalText promotionalText) {
    // The release notes and the two URLs are null in each expected update, because the tool leaves
    // those fields alone.
    return {{"updateAppStoreVersionLocalization",
             {{"id", id},
              {"description", text(description)},
              {"keywords", text(keywords)},
              {"promotionalText", text(promotionalText)},
              {"whatsNew", nullptr},
              {"supportUrl", nullptr},
              {"marketingUrl", nullptr}}}};
}

JSON versionCreate(const std::string& locale, OptionalText description, OptionalText keywords,
                   OptionalText promotionalText) {
    // The id v1 is that of the editable version set up by the fixture; a new localization is
    // attached to it.
    return {{"createAppStoreVersionLocalization",
             {{"versionId", "v1"},
              {"locale", locale},
              {"description", text(description)},
              {"keywords", text(keywords)},
              {"promotionalText", text(promotionalText)},
              {"whatsNew", nullptr},
              {"supportUrl", nullptr},
              {"marketingUrl", nullptr}}}};
}

JSON infoUpdate(const std::string& id, OptionalText name, OptionalText subtitle) {
    // An update has only these three arguments, while the creation below also takes the privacy
    // fields.
    return {{"updateAppInfoLocalization", {{"id", id}, {"name", text(name)}, {"subtitle", text(subtitle)}}}};
}

JSON infoCreate(const std::string& locale, OptionalText name, OptionalText subtitle) {
    // The id info-1 is that of the fixture's editable app info.
    return {{"createAppInfoLocalization",
             {{"appInfoId", "info-1"},
              {"locale", locale},
              {"name", text(name)},
              {"subtitle", text(subtitle)},
              {"privacyPolicyUrl", nullptr},
              {"privacyChoicesUrl", nullptr},
              {"privacyPolicyText", nullptr}}}};
}

// Drops the reads and keeps the remaining calls in the order they were made, so a comparison also
// checks the order of the writes. Each call becomes an object with the operation as its one key,
// the shape that the helpers above build.
std::vector<JSON> writes(const FakeASCClient& client) {
    std::vector<JSON> result;
    for (const auto& call : client.calls()) {
        if (call.operation.starts_with("update") || call.operation.starts_with("create"))
            result.push_back(JSON{{call.operation, call.arguments}});
    }
    return result;
}

// Takes the outcomes in the fixed target order, at most three of them. A row tells only what
// happened on the version level; what happened to name and subtitle is visible in writes() alone.
JSON rows(const std::vector<std::string>& outcomes) {
    const char* locales[] = {"en-AU", "en-CA", "en-GB"};
    JSON result = JSON::array();
    for (std::size_t i = 0; i < outcomes.size(); ++i)
        result.push_back(JSON{{"locale", locales[i]}, {"versionLocalization", outcomes[i]}});
    return result;
}

class ExpandEnglishToolTest : public ::testing::Test {
protected:
    void SetUp() override {
        // These three lookups answer as often as they are called. A test changes one by setting
        // another handler, or by queueing a single answer, which is taken before the handler's.
        client_.setHandler<Apps>("getApps", [](const JSON&) { return Apps{testing::app("100", "Notes")}; });
        client_.setHandler<std::optional<Version>>("getEditableAppStoreVersion", [](const JSON&) {
            return std::optional(testing::version("v1", "IOS"));
        });
        client_.setHandler<std::optional<AppInfo>>(
            "getEditableAppInfo", [](const JSON&) { return std::optional(testing::appInfo("info-1")); });
    }
    // Each call queues one answer per read, so it has to be repeated before each further run of
    // the tool.
    void serve(VersionLocs versionLocs, InfoLocs infoLocs) {
        client_.enqueueAnswer("getAppStoreVersionLocalizations", std::move(versionLocs));
        client_.enqueueAnswer("getAppInfoLocalizations", std::move(infoLocs));
    }
    // Errors are thrown by the tool and pass through here, so a caller can wrap this in errorText.
    JSON run(const std::string& arguments) {
        const auto outcome = ExpandEnglishTool::run(client_, JSONValue::parse(arguments));
        EXPECT_FALSE(outcome.isError());
        return JSON::parse(outcome.text);
    }

    FakeASCClient client_;
};

// The fields are named in alphabetical order, whatever order the arguments or the two levels have.
const std::string kDefaultSummary =
    "Expanded en-US into en-AU, en-CA, en-GB (description, keywords, name, promotionalText, subtitle) for "
    "Notes.";

TEST_F(ExpandEnglishToolTest, UpdatesEveryExistingTargetWithTheFirstEnUSTexts) {
    // The localizations are out of order and some locales appear twice. The second en-US text,
    // "Later", must not be used, and the results must still come in the order en-AU, en-CA, en-GB.
    serve({versionLoc("vl-gb", "en-GB"), versionLoc("vl-us", "en-US", "Desc", "kw", std::nullopt),
           versionLoc("vl-us2", "en-US", "Later"), versionLoc("vl-au", "en-AU"), versionLoc("vl-ca", "en-CA"),
           versionLoc("vl-gb2", "en-GB")},
          {infoLoc("il-au", "en-AU"), infoLoc("il-us", "en-US", "Notes", std::nullopt),
           infoLoc("il-ca", "en-CA"), infoLoc("il-gb", "en-GB")});
    const JSON result = run(R"({"app":"Notes"})");

    EXPECT_EQ(result,
              (JSON{{"results", rows({"updated", "updated", "updated"})}, {"summary", kDefaultSummary}}));
    // An absent en-US promotional text or subtitle is copied as the empty text; only the first
    // localization of a locale is written.
    EXPECT_EQ(writes(client_), (std::vector<JSON>{
                                   versionUpdate("vl-au", "Desc", "kw", ""),
                                   infoUpdate("il-au", "Notes", ""),
                                   versionUpdate("vl-ca", "Desc", "kw", ""),
                                   infoUpdate("il-ca", "Notes", ""),
                                   versionUpdate("vl-gb", "Desc", "kw", ""),
                                   infoUpdate("il-gb", "Notes", ""),
                               }));
    EXPECT_EQ(client_.calls("getEditableAppStoreVersion").front().arguments["platform"], "IOS");
    // Each level is read once for all three targets, not once per target.
    EXPECT_EQ(client_.callCount("getAppStoreVersionLocalizations"), 1u);
    EXPECT_EQ(client_.callCount("getAppInfoLocalizations"), 1u);
}

TEST_F(ExpandEnglishToolTest, CreatesMissingTargetsOnBothLevels) {
    // Locale codes are compared exactly: "en-au" is not en-AU.
    serve({versionLoc("vl-us", "en-US"), versionLoc("vl-x", "en-au")},
          {infoLoc("il-us", "en-US"), infoLoc("il-x", "en-gb")});
    const JSON result = run(R"({"app":"Notes"})");

    EXPECT_EQ(result,
              (JSON{{"results", rows({"created", "created", "created"})}, {"summary", kDefaultSummary}}));
    // The targets are handled one after the other, and for each the version level is written
    // before the app info level. If a write fails, this order decides what has already been
    // stored.
    EXPECT_EQ(writes(client_), (std::vector<JSON>{
                                   versionCreate("en-AU", "D", "K", "P"),
                                   infoCreate("en-AU", "N", "S"),
                                   versionCreate("en-CA", "D", "K", "P"),
                                   infoCreate("en-CA", "N", "S"),
                                   versionCreate("en-GB", "D", "K", "P"),
                                   infoCreate("en-GB", "N", "S"),
                               }));
}

// A text is nullopt where the selection leaves its field out. Otherwise it is the default from
// versionLoc or infoLoc, since the en-US source is built with the defaults.
struct FieldsCase {
    std::string fields;                      // the "fields" member as JSON
    std::string listed;                      // what the summary lists in parentheses
    std::vector<OptionalText> versionTexts;  // description, keywords, promotional text sent
    std::vector<OptionalText> infoTexts;     // name, subtitle sent
};

// gtest finds this by argument-dependent lookup and prints the selection for a failing case.
// Without it the parameter would appear as raw bytes.
void PrintTo(const FieldsCase& c, std::ostream* os) {
    *os << c.fields;
}

// Joins the existing fixture with the parameter interface, so the parameterised test keeps its
// SetUp, serve and run.
class ExpandEnglishFieldsTest : public ExpandEnglishToolTest,
                                public ::testing::WithParamInterface<FieldsCase> {};

// en-AU exists on both levels, en-CA only as a version localization, en-GB nowhere: every write kind
// shows what a selection sends, and that an unselected field is never sent.
TEST_P(ExpandEnglishFieldsTest, SendsOnlyTheSelectedFields) {
    const FieldsCase& c = GetParam();
    serve({versionLoc("vl-us", "en-US"), versionLoc("vl-au", "en-AU"), versionLoc("vl-ca", "en-CA")},
          {infoLoc("il-us", "en-US"), infoLoc("il-au", "en-AU")});
    // The fields text is spliced in as it stands, so each case must give valid JSON.
    const JSON result = run(R"({"app":"Notes","fields":)" + c.fields + "}");

    EXPECT_EQ(result["summary"], "Expanded en-US into en-AU, en-CA, en-GB (" + c.listed + ") for Notes.");
    // The row for en-CA says "updated" although its app info localization is created, because the
    // rows follow the version level.
    EXPECT_EQ(result["results"], rows({"updated", "updated", "created"}));
    const auto& v = c.versionTexts;
    const auto& i = c.infoTexts;
    EXPECT_EQ(writes(client_), (std::vector<JSON>{
                                   versionUpdate("vl-au", v[0], v[1], v[2]),
                                   infoUpdate("il-au", i[0], i[1]),
                                   versionUpdate("vl-ca", v[0], v[1], v[2]),
                                   infoCreate("en-CA", i[0], i[1]),
                                   versionCreate("en-GB", v[0], v[1], v[2]),
                                   infoCreate("en-GB", i[0], i[1]),
                               }));
}

// An empty list is a selection of nothing, not a request for the defaults: updates go out with
// null texts and missing targets are created with their locale only. Repeated names collapse and
// the order given does not matter, so subtitle, name, name is listed as "name, subtitle".
INSTANTIATE_TEST_SUITE_P(
    Cases, ExpandEnglishFieldsTest,
    ::testing::Values(
        FieldsCase{
            R"(["keywords"])", "keywords", {std::nullopt, "K", std::nullopt}, {std::nullopt, std::nullopt}},
        FieldsCase{"[]", "", {std::nullopt, std::nullopt, std::nullopt}, {std::nullopt, std::nullopt}},
        FieldsCase{R"(["subtitle","name","name"])",
                   "name, subtitle",
                   {std::nullopt, std::nullopt, std::nullopt},
                   {"N", "S"}},
        FieldsCase{R"(["promotionalText","description"])",
                   "description, promotionalText",
                   {"D", std::nullopt, "P"},
                   {std::nullopt, std::nullopt}}));

TEST_F(ExpandEnglishToolTest, WithoutAnEnUSAppInfoLocalizationLeavesNameAndSubtitleAloneAndSaysSo) {
    // Here fields is the tail of the argument object, with its leading comma, or empty to leave
    // the member out.
    struct Case {
        std::string fields;
        std::string summary;
    };
    // The notice names only those skipped fields that were selected: name and subtitle by default,
    // subtitle alone in the second case. With keywords only there is nothing to skip, so there is
    // no notice.
    const Case cases[] = {
        {"", kDefaultSummary + " Skipped name, subtitle: no en-US app info localization to copy from."},
        {R"(,"fields":["subtitle","keywords"])",
         "Expanded en-US into en-AU, en-CA, en-GB (keywords, subtitle) for Notes. Skipped subtitle: no en-US "
         "app info localization to copy from."},
        {R"(,"fields":["keywords"])", "Expanded en-US into en-AU, en-CA, en-GB (keywords) for Notes."},
    };
    for (const Case& c : cases) {
        client_.clearCalls();
        // The "en-us" entry differs from en-US in case only and must not serve as the source.
        serve({versionLoc("vl-us", "en-US"), versionLoc("vl-au", "en-AU")},
              {infoLoc("il-au", "en-AU", "Notes AU"), infoLoc("il-x", "en-us")});
        const JSON result = run(R"({"app":"Notes")" + c.fields + "}");
        EXPECT_EQ(result["summary"], c.summary) << c.fields;
        EXPECT_EQ(result["results"], rows({"updated", "created", "created"}));

        // Nothing blanks en-AU's name; the missing targets are still created, with their locale only.
        std::vector<JSON> infoWrites;
        // Version writes change with the selected fields, so only the app info writes are
        // compared; they are the same in all three cases.
        for (const JSON& write : writes(client_)) {
            if (write.contains("updateAppInfoLocalization") || write.contains("createAppInfoLocalization"))
                infoWrites.push_back(write);
        }
        // The update of en-AU carries null and not "", so "Notes AU" stays in place.
        EXPECT_EQ(infoWrites, (std::vector<JSON>{infoUpdate("il-au", std::nullopt, std::nullopt),
                                                 infoCreate("en-CA", std::nullopt, std::nullopt),
                                                 infoCreate("en-GB", std::nullopt, std::nullopt)}))
            << c.fields;
    }
}

TEST_F(ExpandEnglishToolTest, WithoutAnAppInfoHandlesOnlyTheVersionLocalizations) {
    // With no editable app info there is nothing to attach a name or subtitle to, so the tool
    // neither reads nor writes that level.
    client_.setHandler<std::optional<AppInfo>>("getEditableAppInfo",
                                               [](const JSON&) { return std::nullopt; });
    // This app has no name. It is looked up by its id, and the summary calls it "(unknown)".
    client_.setHandler<Apps>("getApps", [](const JSON&) { return Apps{testing::app("100", std::nullopt)}; });
    // Queued by hand instead of through serve(), because the app info read is not expected to
    // happen.
    client_.enqueueAnswer("getAppStoreVersionLocalizations",
                          VersionLocs{versionLoc("vl-us", "en-US"), versionLoc("vl-ca", "en-CA")});
    const JSON result = run(R"({"app":"100"})");

    EXPECT_EQ(result["results"], rows({"created", "updated", "created"}));
    EXPECT_EQ(
        result["summary"],
        "Expanded en-US into en-AU, en-CA, en-GB (description, keywords, name, promotionalText, subtitle) "
        "for (unknown).");
    EXPECT_EQ(writes(client_),
              (std::vector<JSON>{versionCreate("en-AU", "D", "K", "P"), versionUpdate("vl-ca", "D", "K", "P"),
                                 versionCreate("en-GB", "D", "K", "P")}));
    EXPECT_EQ(client_.callCount("getAppInfoLocalizations"), 0u);
}

TEST_F(ExpandEnglishToolTest, RefusesBeforeWritingWhenTheArgumentsOrTheSourceAreMissing) {
    // A missing, empty or blank app and arguments that are no object at all get the same message.
    // A value of the wrong type, further down, gets its own.
    for (const char* arguments : {R"({})", R"({"app":""})", R"({"app":" \t"})", "[]"}) {
        EXPECT_EQ(errorText([&] { run(arguments); }), "Invalid argument: missing required string 'app'")
            << arguments;
    }
    EXPECT_EQ(errorText([&] { run(R"({"app":42})"); }), "Invalid argument: app must be a string");
    // An unknown field would be copied as nothing, a lone string read as the default fields.
    EXPECT_EQ(errorText([&] { run(R"({"app":"Notes","fields":["promotionalText","title"]})"); }),
              "Invalid argument: fields[1] 'title' is not one of name / subtitle / description / keywords / "
              "promotionalText");
    EXPECT_EQ(errorText([&] { run(R"({"app":"Notes","fields":"keywords"})"); }),
              "Invalid argument: fields must be an array of strings");
    // The argument checks come before the first client call, so even the app lookup has not
    // happened. The cases below get past them and fail on what the client returns.
    EXPECT_TRUE(client_.calls().empty());

    EXPECT_EQ(errorText([&] { run(R"({"app":"Nothing"})"); }),
              "Could not find an ASC app matching 'Nothing'.");

    // No editable iOS version: the other platforms are not consulted.
    client_.enqueueAnswer("getEditableAppStoreVersion", std::optional<Version>());
    EXPECT_EQ(errorText([&] { run(R"({"app":"Notes"})"); }),
              "No editable App Store version for this app — there's nothing to read or write.");
    // The plural name is a different operation from the singular read queued above.
    EXPECT_EQ(client_.callCount("getEditableAppStoreVersions"), 0u);

    // An en-AU localization is there to be written, but "en-us" is not accepted as the source, so
    // the tool has nothing to copy.
    client_.enqueueAnswer("getAppStoreVersionLocalizations",
                          VersionLocs{versionLoc("vl-x", "en-us"), versionLoc("vl-au", "en-AU")});
    EXPECT_EQ(errorText([&] { run(R"({"app":"Notes"})"); }),
              "Source locale unavailable: the app has no en-US App Store version localization");
    // The missing source is noticed right after the version localizations are read, before the app
    // info is looked up. The log is not cleared in this test, so the count covers the cases above
    // as well.
    EXPECT_EQ(client_.callCount("getEditableAppInfo"), 0u);
    EXPECT_TRUE(writes(client_).empty());
}

// A "dry_run" the tool would ignore must not let it write.
TEST_F(ExpandEnglishToolTest, AnUndeclaredArgumentWritesNothing) {
    EXPECT_EQ(errorText([&] { run(R"({"app":"Notes","dry_run":true})"); }),
              "Invalid argument: unknown argument 'dry_run'");
    // The refusal comes before the reads too, not just before the writes.
    EXPECT_TRUE(client_.calls().empty());
}

TEST_F(ExpandEnglishToolTest, ASourceTextOverItsLimitWritesNothing) {
    // The subtitle has 45 characters and the limit is 30. The description and keywords are within
    // bounds and en-AU could be updated first, so an empty write log shows that the lengths are
    // checked before anything is sent.
    serve({versionLoc("vl-us", "en-US"), versionLoc("vl-au", "en-AU")},
          {infoLoc("il-us", "en-US", "Notes", "A calm notebook for ideas, lists and journals")});
    // One message names all the targets, since the same source text would go to each of them.
    EXPECT_EQ(errorText([&] { run(R"({"app":"Notes"})"); }),
              "Invalid argument: subtitle for en-AU, en-CA, en-GB is 45 characters, over its App Store limit "
              "of 30. Nothing was sent.");
    EXPECT_TRUE(writes(client_).empty());
}

TEST_F(ExpandEnglishToolTest, AnAppStoreConnectErrorEndsTheCallAndKeepsEarlierWrites) {
    serve({versionLoc("vl-us", "en-US"), versionLoc("vl-au", "en-AU")}, {infoLoc("il-us", "en-US")});
    // Version localizations are created only for missing targets. en-AU exists and is updated, so
    // the failure strikes at en-CA, after both en-AU writes have gone through.
    client_.enqueueFailure("createAppStoreVersionLocalization", ASCError::httpStatus(409, "duplicate"));
    try {
        ExpandEnglishTool::run(client_, JSONValue::parse(R"({"app":"Notes"})"));
        FAIL() << "expected the App Store Connect error";
    } catch (const ASCError& error) {
        // The error must reach the caller unchanged, with its status and detail, so the exception
        // itself is compared and not a text made from it.
        EXPECT_EQ(error, ASCError::httpStatus(409, "duplicate"));
    }
    // The third call is the one that failed, since the fake logs calls before they succeed or not.
    // Nothing is rolled back, en-CA gets no app info localization, and en-GB is not reached.
    EXPECT_EQ(writes(client_),
              (std::vector<JSON>{versionUpdate("vl-au", "D", "K", "P"), infoCreate("en-AU", "N", "S"),
                                 versionCreate("en-CA", "D", "K", "P")}));
}

// The whole road: registry, real client, stand-in App Store Connect.
TEST(ExpandEnglishRegistryTest, WritesTheTargetsThroughTheRegistry) {
    // Declared before the registry that is built on it, so that it is destroyed after it.
    vantrel::testing::StandInASC standIn;
    ToolRegistry registry = testing::standInRegistry(standIn);
    standIn.serveDocument("GET", "/v1/apps", resourceList("apps", {{"100", {{"name", "Notes"}}}}));
    standIn.serveDocument("GET", "/v1/apps/100/appStoreVersions",
                          resourceList("appStoreVersions", {{"v1", {{"platform", "IOS"}}}}));
    // en-AU exists only on this level and en-GB, further down, only on the app info level, while
    // en-CA exists on neither. Update and create are therefore both needed on each level.
    standIn.serveDocument(
        "GET", "/v1/appStoreVersions/v1/appStoreVersionLocalizations",
        resourceList(
            "appStoreVersionLocalizations",
            {{"vl-us", {{"locale", "en-US"}, {"description", "Take notes."}, {"keywords", "notes,memo"}}},
             {"vl-au", {{"locale", "en-AU"}}}}));
    standIn.serveDocument("GET", "/v1/apps/100/appInfos", resourceList("appInfos", {{"info-1"}}));
    standIn.serveDocument(
        "GET", "/v1/appInfos/info-1/appInfoLocalizations",
        resourceList("appInfoLocalizations", {{"il-us", {{"locale", "en-US"}, {"name", "Notes"}}},
                                              {"il-gb", {{"locale", "en-GB"}}}}));
    // The answers to the updates hold no resource, and the call is still expected to succeed.
    standIn.serveDocument("PATCH", "/v1/appStoreVersionLocalizations/vl-au", JSON::object());
    standIn.serveDocument("PATCH", "/v1/appInfoLocalizations/il-gb", JSON::object());
    // This one answer serves both creations, en-CA and en-GB, and names en-CA each time. The en-GB
    // row expected in the results must therefore come from the tool's own list of targets.
    standIn.serveDocument("POST", "/v1/appStoreVersionLocalizations",
                          resourceDocument("appStoreVersionLocalizations", "vl-new", {{"locale", "en-CA"}}),
                          201);
    standIn.serveDocument("POST", "/v1/appInfoLocalizations",
                          resourceDocument("appInfoLocalizations", "il-new", {{"locale", "en-AU"}}), 201);

    // Goes in by the registered tool name, as a client would. Only one field per level is
    // selected, so the request bodies can show what is left out.
    const auto outcome = registry.invoke("vantrel_expand_english",
                                         JSONValue::parse(R"({"app":"Notes","fields":["keywords","name"]})"));
    ASSERT_FALSE(outcome.isError()) << outcome.text;
    EXPECT_EQ(JSON::parse(outcome.text),
              (JSON{{"results", rows({"updated", "created", "created"})},
                    {"summary", "Expanded en-US into en-AU, en-CA, en-GB (keywords, name) for Notes."}}));
    EXPECT_TRUE(standIn.tokenFaults().empty());

    const std::vector<JSON> sent = testing::standInWrites(standIn);
    // Fields that are not selected are missing from the body altogether. They are not sent as
    // null, which is how the fake client logs them. The parent version is named under
    // relationships, not among the attributes.
    auto versionCreated = [](const char* locale) {
        return JSON{
            {"POST /v1/appStoreVersionLocalizations",
             {{"data",
               {{"type", "appStoreVersionLocalizations"},
                {"attributes", {{"locale", locale}, {"keywords", "notes,memo"}}},
                {"relationships",
                 {{"appStoreVersion", {{"data", {{"type", "appStoreVersions"}, {"id", "v1"}}}}}}}}}}}};
    };
    // The same shape one level over: the parent is the app info, and name is the only text sent.
    auto infoCreated = [](const char* locale) {
        return JSON{
            {"POST /v1/appInfoLocalizations",
             {{"data",
               {{"type", "appInfoLocalizations"},
                {"attributes", {{"locale", locale}, {"name", "Notes"}}},
                {"relationships", {{"appInfo", {{"data", {{"type", "appInfos"}, {"id", "info-1"}}}}}}}}}}}};
    };
    // The order is the same as with the fake client: for each locale the version level first, then
    // the app info level. Updates carry the id and the one selected field, without the locale.
    EXPECT_EQ(sent, (std::vector<JSON>{
                        JSON{{"PATCH /v1/appStoreVersionLocalizations/vl-au",
                              {{"data",
                                {{"type", "appStoreVersionLocalizations"},
                                 {"id", "vl-au"},
                                 {"attributes", {{"keywords", "notes,memo"}}}}}}}},
                        infoCreated("en-AU"),
                        versionCreated("en-CA"),
                        infoCreated("en-CA"),
                        versionCreated("en-GB"),
                        JSON{{"PATCH /v1/appInfoLocalizations/il-gb",
                              {{"data",
                                {{"type", "appInfoLocalizations"},
                                 {"id", "il-gb"},
                                 {"attributes", {{"name", "Notes"}}}}}}}},
                    }));
}

}  // namespace
}  // namespace vantrel::mcp
