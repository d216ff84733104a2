#include <gtest/gtest.h>

#include <fstream>

#include "Core/Client/ASCClient.hpp"
#include "Core/Foundation/Cancellation.hpp"
#include "Core/Foundation/Files.hpp"
#include "Core/Foundation/URL.hpp"
#include "tests/support/ScriptedHTTPClient.hpp"
#include "tests/support/TemporaryHome.hpp"

namespace vantrel {
namespace {

using namespace std::chrono_literals;
using testing::ScriptedExchange;
using testing::ScriptedHTTPClient;

const std::string kBase = "https://asc.test";

// A client with no retries over a scripted transport; every answer is 200 unless scripted otherwise.
class EndpointFixture {
public:
    EndpointFixture()
        : http_(std::make_shared<ScriptedHTTPClient>()),
          tokens_(std::make_shared<ASCTokenProvider>(
              [this](TimePoint now) {
                  ++mints_;
                  return ASCToken{"tok" + std::to_string(mints_), now + 1200s};
              },
              [] { return TimePoint{} + 5000000s; })),
          client_(
              kBase, http_, tokens_, 0, [](std::int64_t) { return Seconds(0); },
              [](Seconds, std::stop_token) {}) {}

    void answer(int status, std::string body, HTTPHeaders headers = {}) {
        http_->setScript({ScriptedExchange{status, std::move(body), std::move(headers), {}}});
    }
    void script(std::vector<ScriptedExchange> exchanges) { http_->setScript(std::move(exchanges)); }
    std::vector<HTTPRequest> requests() const { return http_->requests(); }

    std::shared_ptr<ScriptedHTTPClient> http_;
    int mints_ = 0;
    std::shared_ptr<ASCTokenProvider> tokens_;
    ASCClient client_;
};

std::string pathOf(const std::string& address) {
    std::string rest = address.substr(kBase.size());
    return rest.substr(0, rest.find('?'));
}

url::QueryItems queryOf(const std::string& address) {
    url::QueryItems items;
    const auto question = address.find('?');
    if (question == std::string::npos)
        return items;
    std::string_view query(address);
    query.remove_prefix(question + 1);
    while (!query.empty()) {
        const auto amp = query.find('&');
        const auto pair = query.substr(0, amp);
        const auto eq = pair.find('=');
        items.emplace_back(url::percentDecoded(pair.substr(0, eq)),
                           eq == std::string_view::npos ? "" : url::percentDecoded(pair.substr(eq + 1)));
        if (amp == std::string_view::npos)
            break;
        query.remove_prefix(amp + 1);
    }
    return items;
}

JSON ref(const std::string& type, const std::string& id) {
    return {{"type", type}, {"id", id}};
}
JSON linked(const std::string& type, const std::string& id) {
    return {{"data", ref(type, id)}};
}

std::string resource(const std::string& type, const JSON& attributes = JSON::object()) {
    return JSON{{"data", {{"id", "new-1"}, {"type", type}, {"attributes", attributes}}}}.dump();
}
const std::string kEmptyList = R"({"data":[]})";
const std::string kEditableStates =
    "PREPARE_FOR_SUBMISSION,DEVELOPER_REJECTED,METADATA_REJECTED,INVALID_BINARY,WAITING_FOR_REVIEW,REJECTED";

struct WireCase {
    std::string name;
    std::function<void(const ASCClient&)> call;
    std::string answer;  // the 2xx body served
    std::string method;
    std::string path;  // as sent, after the base address
    url::QueryItems query;
    std::optional<JSON> body;  // absent: no body and no Content-Type
};

class EndpointWireTest : public ::testing::TestWithParam<WireCase> {};

TEST_P(EndpointWireTest, SendsMethodEscapedPathQueryInOrderAndBody) {
    const WireCase& c = GetParam();
    EndpointFixture fixture;
    fixture.answer(200, c.answer);
    c.call(fixture.client_);
    const auto requests = fixture.requests();
    ASSERT_EQ(requests.size(), 1u);
    const HTTPRequest& sent = requests[0];
    EXPECT_EQ(sent.method, c.method);
    EXPECT_EQ(pathOf(sent.url), c.path);
    EXPECT_EQ(queryOf(sent.url), c.query);
    EXPECT_EQ(sent.url.find('?') != std::string::npos, !c.query.empty()) << "no bare \"?\"";
    EXPECT_EQ(sent.header("Authorization"), "Bearer tok1");
    EXPECT_EQ(sent.timeout, 60s);
    if (c.body) {
        EXPECT_EQ(sent.header("Content-Type"), "application/json");
        EXPECT_EQ(parseJSON(sent.body), *c.body) << sent.body;
    } else {
        EXPECT_FALSE(sent.header("Content-Type"));
        EXPECT_TRUE(sent.body.empty());
    }
}

using Q = url::QueryItems;
const OptionalText none = std::nullopt;

INSTANTIATE_TEST_SUITE_P(
    Apps, EndpointWireTest,
    ::testing::Values(
        WireCase{"apps_bare", [](const ASCClient& c) { c.getApps(none, std::nullopt); }, kEmptyList, "GET",
                 "/v1/apps", {}, std::nullopt},
        WireCase{"apps_empty_bundle_id", [](const ASCClient& c) { c.getApps("", std::nullopt); }, kEmptyList, "GET",
                 "/v1/apps", {}, std::nullopt},
        WireCase{"apps_both", [](const ASCClient& c) { c.getApps(" com.x ", 5); }, kEmptyList, "GET", "/v1/apps",
                 Q{{"filter[bundleId]", " com.x "}, {"limit", "5"}}, std::nullopt},
        WireCase{"editable_version_escapes_the_id",
                 [](const ASCClient& c) { c.getEditableAppStoreVersion("a/b?c", ASCPlatform::macOS); }, kEmptyList,
                 "GET", "/v1/apps/a%2Fb%3Fc/appStoreVersions",
                 Q{{"filter[appStoreState]", kEditableStates}, {"filter[platform]", "MAC_OS"}, {"limit", "1"}},
                 std::nullopt},
        WireCase{"editable_ios_version", [](const ASCClient& c) { c.getEditableAppStoreVersion(".."); }, kEmptyList,
                 "GET", "/v1/apps/%2E%2E/appStoreVersions",
                 Q{{"filter[appStoreState]", kEditableStates}, {"filter[platform]", "IOS"}, {"limit", "1"}},
                 std::nullopt},
        WireCase{"editable_versions", [](const ASCClient& c) { c.getEditableAppStoreVersions("app"); }, kEmptyList,
                 "GET", "/v1/apps/app/appStoreVersions", Q{{"filter[appStoreState]", kEditableStates}, {"limit", "20"}},
                 std::nullopt},
        WireCase{"recent_versions", [](const ASCClient& c) { c.getRecentAppStoreVersions("app"); }, kEmptyList, "GET",
                 "/v1/apps/app/appStoreVersions", Q{{"limit", "30"}}, std::nullopt},
        WireCase{"version_localizations", [](const ASCClient& c) { c.getAppStoreVersionLocalizations("v 1"); },
                 kEmptyList, "GET", "/v1/appStoreVersions/v%201/appStoreVersionLocalizations", Q{{"limit", "200"}},
                 std::nullopt},
        WireCase{"app_infos", [](const ASCClient& c) { c.getEditableAppInfo("app"); }, kEmptyList, "GET",
                 "/v1/apps/app/appInfos", {}, std::nullopt},
        WireCase{"app_info_localizations", [](const ASCClient& c) { c.getAppInfoLocalizations("info"); }, kEmptyList,
                 "GET", "/v1/appInfos/info/appInfoLocalizations", Q{{"limit", "200"}}, std::nullopt},
        WireCase{"patch_keywords_only",
                 [](const ASCClient& c) {
                     c.updateAppStoreVersionLocalization("loc", {.keywords = "k1,k2"});
                 },
                 "", "PATCH", "/v1/appStoreVersionLocalizations/loc", {},
                 JSON{{"data",
                       {{"type", "appStoreVersionLocalizations"}, {"id", "loc"}, {"attributes", {{"keywords", "k1,k2"}}}}}}},
        WireCase{"patch_empty_name_is_a_value",
                 [](const ASCClient& c) { c.updateAppInfoLocalization("l/1", {.name = ""}); }, "", "PATCH",
                 "/v1/appInfoLocalizations/l%2F1", {},
                 JSON{{"data", {{"type", "appInfoLocalizations"}, {"id", "l/1"}, {"attributes", {{"name", ""}}}}}}},
        WireCase{"create_version_localization",
                 [](const ASCClient& c) {
                     c.createAppStoreVersionLocalization(
                         "ver", {.locale = "de-DE", .description = "Text", .marketingUrl = "https://m"});
                 },
                 resource("appStoreVersionLocalizations", {{"locale", "de-DE"}}), "POST",
                 "/v1/appStoreVersionLocalizations", {},
                 JSON{{"data",
                       {{"type", "appStoreVersionLocalizations"},
                        {"attributes", {{"locale", "de-DE"}, {"description", "Text"}, {"marketingUrl", "https://m"}}},
                        {"relationships", {{"appStoreVersion", linked("appStoreVersions", "ver")}}}}}}},
        WireCase{"create_app_info_localization_locale_only",
                 [](const ASCClient& c) { c.createAppInfoLocalization("info", {.locale = "fr-FR"}); },
                 resource("appInfoLocalizations", {{"locale", "fr-FR"}}), "POST", "/v1/appInfoLocalizations", {},
                 JSON{{"data",
                       {{"type", "appInfoLocalizations"},
                        {"attributes", {{"locale", "fr-FR"}}},
                        {"relationships", {{"appInfo", linked("appInfos", "info")}}}}}}}),
    [](const auto& info) { return info.param.name; });

INSTANTIATE_TEST_SUITE_P(
    Screenshots, EndpointWireTest,
    ::testing::Values(
        WireCase{"screenshot_sets", [](const ASCClient& c) { c.getAppScreenshotSets("loc"); }, kEmptyList,
                 "GET", "/v1/appStoreVersionLocalizations/loc/appScreenshotSets", Q{{"limit", "200"}},
                 std::nullopt},
        WireCase{"screenshots", [](const ASCClient& c) { c.getAppScreenshots("set"); }, kEmptyList, "GET",
                 "/v1/appScreenshotSets/set/appScreenshots", Q{{"limit", "200"}}, std::nullopt},
        WireCase{
            "create_set",
            [](const ASCClient& c) { c.createAppScreenshotSet("loc", "APP_IPHONE_67"); },
            resource("appScreenshotSets", {{"screenshotDisplayType", "APP_IPHONE_67"}}),
            "POST",
            "/v1/appScreenshotSets",
            {},
            JSON{{"data",
                  {{"type", "appScreenshotSets"},
                   {"attributes", {{"screenshotDisplayType", "APP_IPHONE_67"}}},
                   {"relationships",
                    {{"appStoreVersionLocalization", linked("appStoreVersionLocalizations", "loc")}}}}}}},
        WireCase{"reserve",
                 [](const ASCClient& c) { c.reserveAppScreenshot("set", "home.png", 1234); },
                 resource("appScreenshots"),
                 "POST",
                 "/v1/appScreenshots",
                 {},
                 JSON{{"data",
                       {{"type", "appScreenshots"},
                        {"attributes", {{"fileSize", 1234}, {"fileName", "home.png"}}},
                        {"relationships", {{"appScreenshotSet", linked("appScreenshotSets", "set")}}}}}}},
        WireCase{"commit",
                 [](const ASCClient& c) { c.commitAppScreenshot("shot", "D41D8CD9"); },
                 "",
                 "PATCH",
                 "/v1/appScreenshots/shot",
                 {},
                 JSON{{"data",
                       {{"type", "appScreenshots"},
                        {"id", "shot"},
                        {"attributes", {{"uploaded", true}, {"sourceFileChecksum", "D41D8CD9"}}}}}}},
        WireCase{"delete_screenshot",
                 [](const ASCClient& c) { c.deleteAppScreenshot("shot"); },
                 "",
                 "DELETE",
                 "/v1/appScreenshots/shot",
                 {},
                 std::nullopt},
        WireCase{
            "reorder",
            [](const ASCClient& c) {
                c.reorderAppScreenshots("set", {"c", "a", "a"});
            },
            "",
            "PATCH",
            "/v1/appScreenshotSets/set/relationships/appScreenshots",
            {},
            JSON{{"data",
                  {ref("appScreenshots", "c"), ref("appScreenshots", "a"), ref("appScreenshots", "a")}}}},
        WireCase{"reorder_nothing",
                 [](const ASCClient& c) { c.reorderAppScreenshots("set", {}); },
                 "",
                 "PATCH",
                 "/v1/appScreenshotSets/set/relationships/appScreenshots",
                 {},
                 JSON{{"data", JSON::array()}}}),
    [](const auto& info) { return info.param.name; });

INSTANTIATE_TEST_SUITE_P(
    Release, EndpointWireTest,
    ::testing::Values(
        WireCase{"draft_submission", [](const ASCClient& c) { c.getDraftReviewSubmission("app&1", "IOS"); },
                 kEmptyList, "GET", "/v1/reviewSubmissions",
                 Q{{"filter[app]", "app&1"},
                   {"filter[platform]", "IOS"},
                   {"filter[state]", "READY_FOR_REVIEW"},
                   {"limit", "1"}},
                 std::nullopt},
        WireCase{"create_submission",
                 [](const ASCClient& c) { c.createReviewSubmission("app", "MAC_OS"); },
                 resource("reviewSubmissions"),
                 "POST",
                 "/v1/reviewSubmissions",
                 {},
                 JSON{{"data",
                       {{"type", "reviewSubmissions"},
                        {"attributes", {{"platform", "MAC_OS"}}},
                        {"relationships", {{"app", linked("apps", "app")}}}}}}},
        WireCase{"add_submission_item",
                 [](const ASCClient& c) { c.addReviewSubmissionItem("sub", "ver"); },
                 resource("reviewSubmissionItems"),
                 "POST",
                 "/v1/reviewSubmissionItems",
                 {},
                 JSON{{"data",
                       {{"type", "reviewSubmissionItems"},
                        {"relationships",
                         {{"appStoreVersion", linked("appStoreVersions", "ver")},
                          {"reviewSubmission", linked("reviewSubmissions", "sub")}}}}}}},
        WireCase{
            "submit",
            [](const ASCClient& c) { c.submitReviewSubmission("sub"); },
            "",
            "PATCH",
            "/v1/reviewSubmissions/sub",
            {},
            JSON{{"data",
                  {{"type", "reviewSubmissions"}, {"id", "sub"}, {"attributes", {{"submitted", true}}}}}}},
        WireCase{"submissions_in_a_state",
                 [](const ASCClient& c) { c.getReviewSubmissions("app", "IOS", "UNRESOLVED_ISSUES"); },
                 kEmptyList, "GET", "/v1/reviewSubmissions",
                 Q{{"filter[app]", "app"},
                   {"filter[platform]", "IOS"},
                   {"filter[state]", "UNRESOLVED_ISSUES"},
                   {"limit", "200"}},
                 std::nullopt},
        WireCase{"submission_items", [](const ASCClient& c) { c.getReviewSubmissionItems("s/1"); },
                 kEmptyList, "GET", "/v1/reviewSubmissions/s%2F1/items",
                 Q{{"include", "appStoreVersion"}, {"limit", "200"}}, std::nullopt},
        WireCase{
            "resolve_item",
            [](const ASCClient& c) { c.resolveReviewSubmissionItem("item"); },
            "",
            "PATCH",
            "/v1/reviewSubmissionItems/item",
            {},
            JSON{
                {"data",
                 {{"type", "reviewSubmissionItems"}, {"id", "item"}, {"attributes", {{"resolved", true}}}}}}},
        WireCase{
            "cancel_submission",
            [](const ASCClient& c) { c.cancelReviewSubmission("sub"); },
            "",
            "PATCH",
            "/v1/reviewSubmissions/sub",
            {},
            JSON{{"data",
                  {{"type", "reviewSubmissions"}, {"id", "sub"}, {"attributes", {{"canceled", true}}}}}}},
        WireCase{"review_detail",
                 [](const ASCClient& c) { c.getAppStoreReviewDetail("ver"); },
                 R"({"data":null})",
                 "GET",
                 "/v1/appStoreVersions/ver/appStoreReviewDetail",
                 {},
                 std::nullopt},
        WireCase{"create_version",
                 [](const ASCClient& c) { c.createAppStoreVersion("app", "IOS", "2.1"); },
                 resource("appStoreVersions"),
                 "POST",
                 "/v1/appStoreVersions",
                 {},
                 JSON{{"data",
                       {{"type", "appStoreVersions"},
                        {"attributes", {{"platform", "IOS"}, {"versionString", "2.1"}}},
                        {"relationships", {{"app", linked("apps", "app")}}}}}}},
        WireCase{"release_type_alone",
                 [](const ASCClient& c) { c.updateAppStoreVersionReleaseType("ver", "MANUAL", none); },
                 "",
                 "PATCH",
                 "/v1/appStoreVersions/ver",
                 {},
                 JSON{{"data",
                       {{"type", "appStoreVersions"},
                        {"id", "ver"},
                        {"attributes", {{"releaseType", "MANUAL"}}}}}}},
        WireCase{
            "release_type_with_date",
            [](const ASCClient&
                   c) { c.updateAppStoreVersionReleaseType("ver", "SCHEDULED", "2026-03-01T09:00:00Z"); },
            "",
            "PATCH",
            "/v1/appStoreVersions/ver",
            {},
            JSON{{"data",
                  {{"type", "appStoreVersions"},
                   {"id", "ver"},
                   {"attributes",
                    {{"releaseType", "SCHEDULED"}, {"earliestReleaseDate", "2026-03-01T09:00:00Z"}}}}}}},
        WireCase{"request_release",
                 [](const ASCClient& c) { c.requestReleaseForVersion("ver"); },
                 "",
                 "POST",
                 "/v1/appStoreVersionReleaseRequests",
                 {},
                 JSON{{"data",
                       {{"type", "appStoreVersionReleaseRequests"},
                        {"relationships", {{"appStoreVersion", linked("appStoreVersions", "ver")}}}}}}},
        WireCase{"phased_release",
                 [](const ASCClient& c) { c.getPhasedRelease("ver"); },
                 resource("appStoreVersionPhasedReleases"),
                 "GET",
                 "/v1/appStoreVersions/ver/appStoreVersionPhasedRelease",
                 {},
                 std::nullopt},
        WireCase{"create_phased_release",
                 [](const ASCClient& c) { c.createPhasedRelease("ver", "INACTIVE"); },
                 resource("appStoreVersionPhasedReleases"),
                 "POST",
                 "/v1/appStoreVersionPhasedReleases",
                 {},
                 JSON{{"data",
                       {{"type", "appStoreVersionPhasedReleases"},
                        {"attributes", {{"phasedReleaseState", "INACTIVE"}}},
                        {"relationships", {{"appStoreVersion", linked("appStoreVersions", "ver")}}}}}}},
        WireCase{"update_phased_release",
                 [](const ASCClient& c) { c.updatePhasedRelease("pr", "PAUSED"); },
                 "",
                 "PATCH",
                 "/v1/appStoreVersionPhasedReleases/pr",
                 {},
                 JSON{{"data",
                       {{"type", "appStoreVersionPhasedReleases"},
                        {"id", "pr"},
                        {"attributes", {{"phasedReleaseState", "PAUSED"}}}}}}},
        WireCase{"delete_phased_release",
                 [](const ASCClient& c) { c.deletePhasedRelease("pr"); },
                 "",
                 "DELETE",
                 "/v1/appStoreVersionPhasedReleases/pr",
                 {},
                 std::nullopt}),
    [](const auto& info) { return info.param.name; });

INSTANTIATE_TEST_SUITE_P(
    Builds, EndpointWireTest,
    ::testing::Values(
        WireCase{
            "encryption_exempt",
            [](const ASCClient& c) { c.setBuildEncryptionExempt("b1"); },
            "",
            "PATCH",
            "/v1/builds/b1",
            {},
            JSON{{"data",
                  {{"type", "builds"}, {"id", "b1"}, {"attributes", {{"usesNonExemptEncryption", false}}}}}}},
        WireCase{"attach_build_to_version",
                 [](const ASCClient& c) { c.attachBuildToAppStoreVersion("ver", "b1"); },
                 "",
                 "PATCH",
                 "/v1/appStoreVersions/ver/relationships/build",
                 {},
                 JSON{{"data", ref("builds", "b1")}}},
        WireCase{"recent_builds_without_filters",
                 [](const ASCClient& c) { c.getRecentBuilds("app", "", "", 0); }, kEmptyList, "GET",
                 "/v1/builds",
                 Q{{"filter[app]", "app"},
                   {"sort", "-uploadedDate"},
                   {"limit", "0"},
                   {"include", "preReleaseVersion"}},
                 std::nullopt},
        WireCase{"recent_builds_with_filters",
                 [](const ASCClient& c) { c.getRecentBuilds("app", "IOS", "2.0", -3); }, kEmptyList, "GET",
                 "/v1/builds",
                 Q{{"filter[app]", "app"},
                   {"sort", "-uploadedDate"},
                   {"limit", "-3"},
                   {"filter[preReleaseVersion.platform]", "IOS"},
                   {"filter[preReleaseVersion.version]", "2.0"},
                   {"include", "preReleaseVersion"}},
                 std::nullopt},
        WireCase{"build_summaries_platform_last",
                 [](const ASCClient& c) { c.getRecentBuildSummaries("app", "TV_OS", 10); }, kEmptyList, "GET",
                 "/v1/builds",
                 Q{{"filter[app]", "app"},
                   {"sort", "-uploadedDate"},
                   {"limit", "10"},
                   {"include", "preReleaseVersion"},
                   {"filter[preReleaseVersion.platform]", "TV_OS"}},
                 std::nullopt},
        WireCase{"beta_groups", [](const ASCClient& c) { c.listBetaGroups("app"); }, kEmptyList, "GET",
                 "/v1/apps/app/betaGroups", Q{{"limit", "200"}}, std::nullopt},
        WireCase{"beta_localizations", [](const ASCClient& c) { c.getBetaBuildLocalizations("b1"); },
                 kEmptyList, "GET", "/v1/builds/b1/betaBuildLocalizations", Q{{"limit", "200"}},
                 std::nullopt},
        WireCase{"create_beta_localization_without_text",
                 [](const ASCClient& c) { c.createBetaBuildLocalization("b1", "en-US", none); },
                 resource("betaBuildLocalizations"),
                 "POST",
                 "/v1/betaBuildLocalizations",
                 {},
                 JSON{{"data",
                       {{"type", "betaBuildLocalizations"},
                        {"attributes", {{"locale", "en-US"}}},
                        {"relationships", {{"build", linked("builds", "b1")}}}}}}},
        WireCase{"update_beta_localization_without_text",
                 [](const ASCClient& c) { c.updateBetaBuildLocalization("bl", none); },
                 "",
                 "PATCH",
                 "/v1/betaBuildLocalizations/bl",
                 {},
                 JSON{{"data",
                       {{"type", "betaBuildLocalizations"}, {"id", "bl"}, {"attributes", JSON::object()}}}}},
        WireCase{"attach_build_to_group",
                 [](const ASCClient& c) { c.attachBuildToBetaGroup("g", "b1"); },
                 "",
                 "POST",
                 "/v1/betaGroups/g/relationships/builds",
                 {},
                 JSON{{"data", {ref("builds", "b1")}}}},
        WireCase{"beta_review",
                 [](const ASCClient& c) { c.submitBuildForBetaReview("b1"); },
                 resource("betaAppReviewSubmissions"),
                 "POST",
                 "/v1/betaAppReviewSubmissions",
                 {},
                 JSON{{"data",
                       {{"type", "betaAppReviewSubmissions"},
                        {"relationships", {{"build", linked("builds", "b1")}}}}}}}),
    [](const auto& info) { return info.param.name; });

INSTANTIATE_TEST_SUITE_P(
    ReviewsInfoReports, EndpointWireTest,
    ::testing::Values(
        WireCase{"reviews_limit_raised", [](const ASCClient& c) { c.getCustomerReviews("app", 0, ""); },
                 kEmptyList, "GET", "/v1/apps/app/customerReviews",
                 Q{{"sort", "-createdDate"}, {"limit", "1"}}, std::nullopt},
        WireCase{"reviews_limit_lowered_territory_last",
                 [](const ASCClient& c) { c.getCustomerReviews("app", 250, "USA"); }, kEmptyList, "GET",
                 "/v1/apps/app/customerReviews",
                 Q{{"sort", "-createdDate"}, {"limit", "200"}, {"filter[territory]", "USA"}}, std::nullopt},
        WireCase{"reviews_with_responses",
                 [](const ASCClient& c) { c.getCustomerReviewsWithResponses("app", 20, none); }, kEmptyList,
                 "GET", "/v1/apps/app/customerReviews",
                 Q{{"sort", "-createdDate"}, {"limit", "20"}, {"include", "response"}}, std::nullopt},
        WireCase{"respond",
                 [](const ASCClient& c) { c.createCustomerReviewResponse("rev", " Thanks! "); },
                 resource("customerReviewResponses"),
                 "POST",
                 "/v1/customerReviewResponses",
                 {},
                 JSON{{"data",
                       {{"type", "customerReviewResponses"},
                        {"attributes", {{"responseBody", " Thanks! "}}},
                        {"relationships", {{"review", linked("customerReviews", "rev")}}}}}}},
        WireCase{"categories_primary_only",
                 [](const ASCClient& c) { c.updateAppInfoCategories("info", "GAMES", none); },
                 "",
                 "PATCH",
                 "/v1/appInfos/info",
                 {},
                 JSON{{"data",
                       {{"type", "appInfos"},
                        {"id", "info"},
                        {"relationships", {{"primaryCategory", linked("appCategories", "GAMES")}}}}}}},
        WireCase{"categories_none",
                 [](const ASCClient& c) { c.updateAppInfoCategories("info", none, none); },
                 "",
                 "PATCH",
                 "/v1/appInfos/info",
                 {},
                 JSON{{"data", {{"type", "appInfos"}, {"id", "info"}, {"relationships", JSON::object()}}}}},
        WireCase{"categories_secondary_space",
                 [](const ASCClient& c) { c.updateAppInfoCategories("info", none, " "); },
                 "",
                 "PATCH",
                 "/v1/appInfos/info",
                 {},
                 JSON{{"data",
                       {{"type", "appInfos"},
                        {"id", "info"},
                        {"relationships", {{"secondaryCategory", linked("appCategories", " ")}}}}}}},
        WireCase{"privacy_choices_only",
                 [](const ASCClient&
                        c) { c.updateAppInfoLocalizationPrivacy("l", {.privacyChoicesUrl = "https://c"}); },
                 "",
                 "PATCH",
                 "/v1/appInfoLocalizations/l",
                 {},
                 JSON{{"data",
                       {{"type", "appInfoLocalizations"},
                        {"id", "l"},
                        {"attributes", {{"privacyChoicesUrl", "https://c"}}}}}}},
        WireCase{"purchases_limit_raised", [](const ASCClient& c) { c.getInAppPurchases("app", 0); },
                 kEmptyList, "GET", "/v1/apps/app/inAppPurchasesV2", Q{{"limit", "1"}}, std::nullopt},
        WireCase{"purchases_limit_lowered", [](const ASCClient& c) { c.getInAppPurchases("app", 500); },
                 kEmptyList, "GET", "/v1/apps/app/inAppPurchasesV2", Q{{"limit", "200"}}, std::nullopt},
        WireCase{"events_limit_lowered", [](const ASCClient& c) { c.getAppEvents("app", 500); }, kEmptyList,
                 "GET", "/v1/apps/app/appEvents", Q{{"limit", "50"}}, std::nullopt},
        WireCase{"events_limit_kept", [](const ASCClient& c) { c.getAppEvents("app", 20); }, kEmptyList,
                 "GET", "/v1/apps/app/appEvents", Q{{"limit", "20"}}, std::nullopt},
        WireCase{"sales_report",
                 [](const ASCClient& c) { c.getSalesReport("8", "SALES", "SUMMARY", "DAILY", "", "1_0"); },
                 "gzip-bytes", "GET", "/v1/salesReports",
                 Q{{"filter[vendorNumber]", "8"},
                   {"filter[reportType]", "SALES"},
                   {"filter[reportSubType]", "SUMMARY"},
                   {"filter[frequency]", "DAILY"},
                   {"filter[reportDate]", ""},
                   {"filter[version]", "1_0"}},
                 std::nullopt},
        WireCase{"report_requests", [](const ASCClient& c) { c.getAnalyticsReportRequests("app"); },
                 kEmptyList, "GET", "/v1/apps/app/analyticsReportRequests", Q{{"limit", "200"}},
                 std::nullopt},
        WireCase{"create_report_request",
                 [](const ASCClient& c) { c.createAnalyticsReportRequest("app", "ONGOING"); },
                 resource("analyticsReportRequests"),
                 "POST",
                 "/v1/analyticsReportRequests",
                 {},
                 JSON{{"data",
                       {{"type", "analyticsReportRequests"},
                        {"attributes", {{"accessType", "ONGOING"}}},
                        {"relationships", {{"app", linked("apps", "app")}}}}}}},
        WireCase{"reports_without_category", [](const ASCClient& c) { c.getAnalyticsReports("req", none); },
                 kEmptyList, "GET", "/v1/analyticsReportRequests/req/reports", Q{{"limit", "200"}},
                 std::nullopt},
        WireCase{"reports_with_empty_category", [](const ASCClient& c) { c.getAnalyticsReports("req", ""); },
                 kEmptyList, "GET", "/v1/analyticsReportRequests/req/reports",
                 Q{{"limit", "200"}, {"filter[category]", ""}}, std::nullopt},
        WireCase{
            "instances_both_filters",
            [](const ASCClient& c) { c.getAnalyticsReportInstances("rep", "DAILY", "2026-01-02"); },
            kEmptyList, "GET", "/v1/analyticsReports/rep/instances",
            Q{{"limit", "200"}, {"filter[granularity]", "DAILY"}, {"filter[processingDate]", "2026-01-02"}},
            std::nullopt},
        WireCase{"instances_no_filters",
                 [](const ASCClient& c) { c.getAnalyticsReportInstances("rep", none, none); }, kEmptyList,
                 "GET", "/v1/analyticsReports/rep/instances", Q{{"limit", "200"}}, std::nullopt},
        WireCase{"segments", [](const ASCClient& c) { c.getAnalyticsReportSegments("inst"); }, kEmptyList,
                 "GET", "/v1/analyticsReportInstances/inst/segments", Q{{"limit", "200"}}, std::nullopt}),
    [](const auto& info) { return info.param.name; });

// Reading answers.

std::string versionsDocument() {
    return R"({"data":[
      {"id":"v2023","type":"appStoreVersions","attributes":{"platform":"IOS","createdDate":"2023-05-01T00:00:00Z"}},
      {"id":"undated","type":"appStoreVersions","attributes":{"platform":"MAC_OS"}},
      {"id":"v2024","type":"appStoreVersions","attributes":{"platform":"IOS","createdDate":"2024-01-01T00:00:00Z"}},
      {"id":"noplatform","type":"appStoreVersions","attributes":{}},
      {"id":"v2024b","type":"appStoreVersions","attributes":{"platform":"IOS","createdDate":"2024-01-01T00:00:00Z"}}
    ]})";
}

std::vector<std::string> ids(const auto& resources) {
    std::vector<std::string> out;
    for (const auto& item : resources)
        out.push_back(item.id);
    return out;
}

TEST(EndpointReadTest, RecentVersionsComeNewestFirstWithUndatedLastAndTiesInServedOrder) {
    EndpointFixture fixture;
    fixture.answer(200, versionsDocument());
    EXPECT_EQ(ids(fixture.client_.getRecentAppStoreVersions("app")),
              (std::vector<std::string>{"v2024", "v2024b", "v2023", "undated", "noplatform"}));
}

TEST(EndpointReadTest, EditableVersionsKeepTheFirstPerPlatformAndDropPlatformless) {
    EndpointFixture fixture;
    fixture.answer(200, versionsDocument());
    auto chosen = ids(fixture.client_.getEditableAppStoreVersions("app"));
    std::sort(chosen.begin(), chosen.end());
    EXPECT_EQ(chosen, (std::vector<std::string>{"undated", "v2023"}));
    fixture.answer(200, kEmptyList);
    EXPECT_TRUE(fixture.client_.getEditableAppStoreVersions("app").empty());
    EXPECT_FALSE(fixture.client_.getEditableAppStoreVersion("app", ASCPlatform::iOS));
}

TEST(EndpointReadTest, EditableAppInfoPrefersAnEditableStateThenTheFirst) {
    EndpointFixture fixture;
    fixture.answer(
        200,
        R"({"data":[{"id":"live","type":"appInfos","attributes":{"appStoreState":"READY_FOR_DISTRIBUTION"}},
                                    {"id":"none","type":"appInfos","attributes":{}},
                                    {"id":"next","type":"appInfos","attributes":{"appStoreState":"PREPARE_FOR_SUBMISSION"}}]})");
    EXPECT_EQ(fixture.client_.getEditableAppInfo("app")->id, "next");
    fixture.answer(
        200,
        R"({"data":[{"id":"live","type":"appInfos","attributes":{"appStoreState":"READY_FOR_DISTRIBUTION"}}]})");
    EXPECT_EQ(fixture.client_.getEditableAppInfo("app")->id, "live");
    fixture.answer(200, kEmptyList);
    EXPECT_FALSE(fixture.client_.getEditableAppInfo("app"));
}

TEST(EndpointReadTest, PatchesWithNothingToChangeSendNothing) {
    EndpointFixture fixture;
    fixture.client_.updateAppStoreVersionLocalization("loc", {});
    fixture.client_.updateAppInfoLocalization("loc", {});
    fixture.client_.updateAppInfoLocalizationPrivacy("loc", {});
    EXPECT_TRUE(fixture.requests().empty());
    EXPECT_EQ(fixture.mints_, 0) << "no token is fetched either";
}

TEST(EndpointReadTest, CreateReturnsTheResourceTheServerMade) {
    EndpointFixture fixture;
    fixture.answer(
        201, R"({"data":{"id":"loc-9","type":"appStoreVersionLocalizations","attributes":{"locale":"it"}},
                            "links":{"self":"x"}})");
    const auto created = fixture.client_.createAppStoreVersionLocalization("v", {.locale = "it"});
    EXPECT_EQ(created.id, "loc-9");
    EXPECT_EQ(created.attributes.locale, "it");
    fixture.answer(201, R"({"data":{"id":"loc-9","type":"appStoreVersionLocalizations","attributes":{}}})");
    try {
        fixture.client_.createAppStoreVersionLocalization("v", {.locale = "it"});
        FAIL();
    } catch (const ASCError& error) {
        EXPECT_EQ(error.kind(), ASCError::Kind::decodingFailed);
    }
}

TEST(EndpointReadTest, EmptySecondaryCategoryIsRefusedBeforeAnyToken) {
    EndpointFixture fixture;
    try {
        fixture.client_.updateAppInfoCategories("info", "GAMES", "");
        FAIL();
    } catch (const ASCError& error) {
        EXPECT_EQ(error,
                  ASCError::networkFailure("Clearing secondaryCategory via empty string is not implemented; "
                                           "pick a category id instead."));
    }
    EXPECT_TRUE(fixture.requests().empty());
    EXPECT_EQ(fixture.mints_, 0);
}

TEST(EndpointReadTest, AnEmptyIdIsRefusedBeforeAnyTokenOrRequest) {
    // Each would otherwise address a whole collection ("DELETE .../v1/appScreenshots/") or filter nothing.
    const std::vector<std::function<void(const ASCClient&)>> calls = {
        [](const ASCClient& c) { c.deleteAppScreenshot(""); },
        [](const ASCClient& c) { c.updateAppStoreVersionLocalization("", {.description = "d"}); },
        [](const ASCClient& c) { c.updateAppInfoLocalization("", {.name = "n"}); },
        [](const ASCClient& c) { c.getAppScreenshots(""); },
        [](const ASCClient& c) { c.getRecentBuilds("", std::nullopt, std::nullopt, 5); },
        [](const ASCClient& c) { c.getAppStoreReviewDetail(""); },
    };
    for (std::size_t i = 0; i < calls.size(); ++i) {
        EndpointFixture fixture;
        fixture.answer(200, R"({"data":[]})");
        try {
            calls[i](fixture.client_);
            ADD_FAILURE() << "call " << i << " was sent";
        } catch (const ASCError& error) {
            EXPECT_EQ(error, ASCError::networkFailure("An empty id names no App Store Connect resource."));
        }
        EXPECT_TRUE(fixture.requests().empty()) << i;
        EXPECT_EQ(fixture.mints_, 0) << i;
    }
}

TEST(EndpointReadTest, LocalFailuresAndStopsReachTheCallerAsTheClientsOwnErrors) {
    EndpointFixture fixture;
    // A text that cannot travel in a JSON body.
    try {
        fixture.client_.updateAppInfoLocalization("loc", {.name = std::string("\xFF")});
        FAIL();
    } catch (const ASCError& error) {
        EXPECT_EQ(error.kind(), ASCError::Kind::networkFailure);
    }
    EXPECT_TRUE(fixture.requests().empty());
    // A stop inside the transfer is the same error as a stop between attempts.
    fixture.script({ScriptedExchange{0, "", {}, [] { throw ASCError::cancelled(); }}});
    EXPECT_THROW(fixture.client_.getApps(std::nullopt, std::nullopt), OperationCancelled);
    fixture.script({ScriptedExchange{0, "", {}, [] { throw ASCError::cancelled(); }}});
    EXPECT_THROW(fixture.client_.getSalesReport("8", "SALES", "SUMMARY", "DAILY", "2026-01-01", "1_0"),
                 OperationCancelled);
    fixture.script({ScriptedExchange{0, "", {}, [] { throw std::runtime_error("reset by peer"); }}});
    try {
        fixture.client_.downloadAnalyticsSegment("https://cdn.test/s");
        FAIL();
    } catch (const ASCError& error) {
        EXPECT_EQ(error, ASCError::networkFailure("reset by peer"));
    }
}

TEST(EndpointReadTest, ReportsAndSegmentsMayBeLargerThanOtherAnswers) {
    EndpointFixture fixture;
    fixture.script({{200, "a", {}, {}}, {200, "b", {}, {}}, {200, R"({"data":[]})", {}, {}}});
    fixture.client_.getSalesReport("8", "SALES", "SUMMARY", "DAILY", "2026-01-01", "1_0");
    fixture.client_.downloadAnalyticsSegment("https://cdn.test/s");
    fixture.client_.getApps(std::nullopt, std::nullopt);
    const auto sent = fixture.requests();
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0].maxResponseBytes, HTTPRequest::kMaxDownloadBytes);
    EXPECT_EQ(sent[1].maxResponseBytes, HTTPRequest::kMaxDownloadBytes);
    EXPECT_EQ(sent[2].maxResponseBytes, HTTPRequest::kDefaultMaxResponseBytes);
}

TEST(EndpointReadTest, AnAnswerPastTheBoundIsTooLargeAndNotRetried) {
    EndpointFixture fixture;
    fixture.script({ScriptedExchange{
        0, "", {}, [] { throw ASCError::answerTooLarge(HTTPRequest::kDefaultMaxResponseBytes); }}});
    try {
        fixture.client_.getRecentBuildSummaries("app", none, 10);
        FAIL();
    } catch (const ASCError& error) {
        EXPECT_EQ(error.description(), "App Store Connect sent an answer too large to read (over 64 MB).");
    }
    EXPECT_EQ(fixture.requests().size(), 1u);
}

TEST(EndpointReadTest, BuildSummariesPairBuildsWithIncludedMarketingVersions) {
    EndpointFixture fixture;
    fixture.answer(200, R"({"data":[
        {"id":"b1","type":"builds","attributes":{"version":"10"},
         "relationships":{"preReleaseVersion":{"data":{"type":"preReleaseVersions","id":"p1"}}}},
        {"id":"b2","type":"builds","attributes":{"version":"11"},
         "relationships":{"preReleaseVersion":{"data":{"type":"preReleaseVersions","id":"p1"}}}},
        {"id":"b3","type":"builds","attributes":{},
         "relationships":{"preReleaseVersion":{"data":{"type":"preReleaseVersions","id":"other"}}}},
        {"id":"b4","type":"builds","attributes":{},"relationships":{"preReleaseVersion":{"data":null}}},
        {"id":"b5","type":"builds","attributes":{},
         "relationships":{"preReleaseVersion":{"data":{"type":"preReleaseVersions","id":"p2"}}}},
        {"id":"b6","type":"builds","attributes":{}}],
      "included":[
        {"id":"bb","type":"buildBundles","attributes":{"bundleId":"com.pond.app","version":42}},
        {"id":"p1","type":"preReleaseVersions","attributes":{"version":"2.0","platform":"IOS"}},
        {"id":"other","type":"betaGroups","attributes":{"version":"9.9"}},
        {"id":"icon","type":"buildIcons"},
        {"id":"p2","type":"preReleaseVersions","attributes":{}}]})");
    const auto summaries = fixture.client_.getRecentBuildSummaries("app", none, 10);
    ASSERT_EQ(summaries.size(), 6u);
    std::vector<std::optional<std::string>> versions;
    for (const auto& summary : summaries)
        versions.push_back(summary.marketingVersion);
    EXPECT_EQ(versions, (std::vector<std::optional<std::string>>{"2.0", "2.0", std::nullopt, std::nullopt,
                                                                 std::nullopt, std::nullopt}));
    EXPECT_EQ(summaries[1].build.id, "b2");
    EXPECT_EQ(summaries[1].build.attributes.version, "11");

    fixture.answer(200, R"({"data":[{"id":"b1","type":"builds","attributes":{},
        "relationships":{"preReleaseVersion":{"data":{"type":"preReleaseVersions"}}}}]})");
    EXPECT_THROW(fixture.client_.getRecentBuildSummaries("app", none, 10), ASCError)
        << "a linkage needs its id";
}

TEST(EndpointReadTest, ReviewResponsesAreKeyedByReviewAndTheFirstIncludedWins) {
    EndpointFixture fixture;
    fixture.answer(200, R"({"data":[
        {"id":"r3","type":"customerReviews","attributes":{"rating":5},
         "relationships":{"response":{"data":{"type":"customerReviewResponses","id":"resp1"}}}},
        {"id":"r1","type":"customerReviews","attributes":{"rating":1},"relationships":{"response":{"data":null}}},
        {"id":"r2","type":"customerReviews","attributes":{},
         "relationships":{"response":{"data":{"type":"customerReviewResponses","id":"missing"}}}}],
      "included":[
        {"id":"resp1","type":"apps","attributes":{"responseBody":7}},
        {"id":"resp1","type":"customerReviewResponses","attributes":{"responseBody":"first"}},
        {"id":"resp1","type":"customerReviewResponses","attributes":{"responseBody":"second"}}]})");
    const auto result = fixture.client_.getCustomerReviewsWithResponses("app", 20, none);
    EXPECT_EQ(ids(result.reviews), (std::vector<std::string>{"r3", "r1", "r2"}));
    ASSERT_EQ(result.responses.size(), 1u);
    EXPECT_EQ(result.responses.at("r3").responseBody, "first");

    fixture.answer(200, R"({"data":[{"id":"r1","type":"customerReviews","attributes":{}}]})");
    EXPECT_TRUE(fixture.client_.getCustomerReviewsWithResponses("app", 20, none).responses.empty());
}

TEST(EndpointReadTest, SubmissionItemsCarryTheirVersions) {
    EndpointFixture fixture;
    fixture.answer(200, R"({"data":[
        {"id":"i1","type":"reviewSubmissionItems","attributes":{"state":"REJECTED"},
         "relationships":{"appStoreVersion":{"data":{"type":"appStoreVersions","id":"v1"}}}},
        {"id":"i2","type":"reviewSubmissionItems","attributes":{"state":"READY_FOR_REVIEW"},
         "relationships":{"appEvent":{"data":{"type":"appEvents","id":"e1"}},"appStoreVersion":{"data":null}}}],
      "included":[{"id":"v1","type":"appStoreVersions","attributes":{"versionString":"2.1"}}]})");
    const auto items = fixture.client_.getReviewSubmissionItems("sub");
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0], (ReviewSubmissionItem{"i1", {"REJECTED", std::nullopt, std::nullopt}, "v1"}));
    EXPECT_EQ(items[1].appStoreVersionId, std::nullopt);
    EXPECT_EQ(items[1].attributes.state, "READY_FOR_REVIEW");
}

TEST(EndpointReadTest, NotFoundReadsAsAbsentOnlyForReviewDetailAndPhasedRelease) {
    EndpointFixture fixture;
    fixture.answer(404, R"({"errors":[{"status":"409"},{"status":"404","code":"NOT_FOUND"}]})");
    EXPECT_FALSE(fixture.client_.getAppStoreReviewDetail("v"));
    EXPECT_FALSE(fixture.client_.getPhasedRelease("v"));
    fixture.answer(404, "<html>gone</html>");
    EXPECT_FALSE(fixture.client_.getAppStoreReviewDetail("v"));
    EXPECT_FALSE(fixture.client_.getPhasedRelease("v"));
    // The error list decides, not the status line.
    fixture.answer(400, R"({"errors":[{"status":"404"}]})");
    EXPECT_FALSE(fixture.client_.getPhasedRelease("v"));

    fixture.answer(200, R"({"data":null})");
    EXPECT_FALSE(fixture.client_.getAppStoreReviewDetail("v"));
    EXPECT_THROW(fixture.client_.getPhasedRelease("v"), ASCError);  // "data" is required here

    fixture.answer(403, R"({"errors":[{"status":"403","code":"FORBIDDEN_ERROR"}]})");
    EXPECT_THROW(fixture.client_.getAppStoreReviewDetail("v"), ASCError);
    fixture.answer(404, R"({"errors":[{"status":"404"}]})");
    EXPECT_THROW(fixture.client_.getEditableAppInfo("app"), ASCError) << "elsewhere 404 is an error";

    fixture.answer(
        200, R"({"data":{"id":"d","type":"appStoreReviewDetails","attributes":{"contactFirstName":"Ada"}}})");
    EXPECT_EQ(fixture.client_.getAppStoreReviewDetail("v")->attributes.contactFirstName, "Ada");
}

// Sales reports and segments: one exchange each, no waits.

const std::string kStale = R"({"errors":[{"status":"400","title":"no detail here"},
    {"status":"400","detail":"Invalid version. THE LATEST VERSION FOR THIS REPORT IS 1_3."}]})";

TEST(SalesReportTest, RetriesOnceWithTheVersionAppStoreConnectNames) {
    EndpointFixture fixture;
    fixture.script({{400, kStale, {}, {}}, {200, "\x1f\x8b report", {}, {}}});
    EXPECT_EQ(fixture.client_.getSalesReport("8", "SALES", "SUMMARY", "DAILY", "2026-01-01", "1_0"),
              "\x1f\x8b report");
    const auto requests = fixture.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].header("Accept"), "application/a-gzip");
    auto first = queryOf(requests[0].url);
    auto second = queryOf(requests[1].url);
    EXPECT_EQ(second.back(), (std::pair<std::string, std::string>{"filter[version]", "1_3"}));
    first.pop_back();
    second.pop_back();
    EXPECT_EQ(first, second);

    // Through the protocol, the same single retry; a second stale answer fails.
    fixture.script({{400, kStale, {}, {}}});
    const ASCClientProtocol& protocol = fixture.client_;
    try {
        protocol.getSalesReport("8", "SALES", "SUMMARY", "DAILY", "2026-01-01", "1_0");
        FAIL();
    } catch (const ASCError& error) {
        EXPECT_EQ(error, ASCError::httpStatus(400, kStale));
    }
    EXPECT_EQ(fixture.requests().size(), 4u);
}

TEST(SalesReportTest, FailsWithoutRetryForTheSameVersionAndForEveryOtherStatus) {
    struct Case {
        int status;
        std::string body;
        ASCError expected;
    };
    const std::vector<Case> cases = {
        {400, kStale, ASCError::httpStatus(400, kStale)},  // asks for 1_3, and 1_3 was sent
        {404, "not json", ASCError::apiErrors({})},
        {404, R"({"errors":[{"status":"404","code":"NOT_FOUND"}]})",
         ASCError::apiErrors({{"404", "NOT_FOUND", std::nullopt, std::nullopt}})},
        {429, "", ASCError::httpStatus(429, "")},
        {503, "down", ASCError::httpStatus(503, "down")},
        {401, "", ASCError::apiErrors({})},
    };
    for (const auto& c : cases) {
        EndpointFixture fixture;
        fixture.answer(c.status, c.body, {{"Retry-After", "1"}});
        try {
            fixture.client_.getSalesReport("8", "SALES", "SUMMARY", "DAILY", "2026-01-01", "1_3");
            ADD_FAILURE() << c.status;
        } catch (const ASCError& error) {
            EXPECT_EQ(error, c.expected) << c.status;
        }
        EXPECT_EQ(fixture.requests().size(), 1u) << c.status;
        fixture.answer(200, kEmptyList);
        fixture.client_.getApps(none, std::nullopt);
        EXPECT_EQ(fixture.mints_, c.status == 401 ? 2 : 1) << "a 401 drops the token";
    }
}

TEST(SegmentDownloadTest, SendsNoTokenAndCutsALongRefusalTo512Bytes) {
    EndpointFixture fixture;
    fixture.answer(200, "segment-bytes");
    EXPECT_EQ(fixture.client_.downloadAnalyticsSegment("https://cdn.test/s?sig=1"), "segment-bytes");
    const HTTPRequest sent = fixture.requests().at(0);
    EXPECT_EQ(sent.url, "https://cdn.test/s?sig=1");
    EXPECT_EQ(sent.method, "GET");
    EXPECT_EQ(sent.timeout, 30s);
    EXPECT_TRUE(sent.headers.empty());
    EXPECT_EQ(fixture.mints_, 0);

    const std::string page(2000, 'x');
    fixture.answer(403, page);
    try {
        fixture.client_.downloadAnalyticsSegment("https://cdn.test/s");
        FAIL();
    } catch (const ASCError& error) {
        EXPECT_EQ(error, ASCError::httpStatus(403, page.substr(0, 512)));
    }
    // A multi-byte character cut by the limit leaves no text.
    fixture.answer(500, std::string(511, 'a') + "\xC3\xA9");
    try {
        fixture.client_.downloadAnalyticsSegment("https://cdn.test/s");
        FAIL();
    } catch (const ASCError& error) {
        EXPECT_EQ(error, ASCError::httpStatus(500, std::nullopt));
    }
    for (const std::string bad : {"file:///etc/passwd", "http://cdn.test/s", "not a url"}) {
        EXPECT_THROW(fixture.client_.downloadAnalyticsSegment(bad), ASCError) << bad;
    }
    EXPECT_EQ(fixture.requests().size(), 3u) << "refused addresses are never requested";
}

// Screenshot upload.

class UploadTest : public ::testing::Test {
protected:
    void SetUp() override {
        file_ = folder_.path() / "shot.png";
        std::ofstream(file_, std::ios::binary) << "0123456789";
        fixture_.answer(200, "");
    }
    ASCUploadOperation operation(std::int64_t offset, std::int64_t length,
                                 std::string url = "https://up.test/p") {
        ASCUploadOperation op;
        op.method = "PUT";
        op.url = std::move(url);
        op.offset = offset;
        op.length = length;
        return op;
    }
    ASCError uploadError(const std::vector<ASCUploadOperation>& operations,
                         std::optional<std::filesystem::path> file = std::nullopt) {
        try {
            fixture_.client_.uploadAppScreenshotBytes(operations, file.value_or(file_));
        } catch (const ASCError& error) {
            return error;
        }
        ADD_FAILURE() << "upload succeeded";
        return ASCError::cancelled();
    }

    testing::TemporaryFolder folder_;
    std::filesystem::path file_;
    EndpointFixture fixture_;
};

TEST_F(UploadTest, SendsPartsInListOrderWithTheirHeadersAndNoToken) {
    auto second = operation(6, 4, "https://up.test/b");
    second.requestHeaders = std::vector<ASCUploadHeader>{
        {"Content-Type", "image/png"}, {"x-part", "1"}, {"content-type", "image/jpeg"}};
    auto empty = operation(10, 0, "https://up.test/c");
    fixture_.answer(200, "ignored");
    fixture_.client_.uploadAppScreenshotBytes({second, operation(0, 6, "https://up.test/a"), empty}, file_);
    const auto sent = fixture_.requests();
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0].url, "https://up.test/b");
    EXPECT_EQ(sent[0].body, "6789");
    EXPECT_EQ(sent[0].method, "PUT");
    EXPECT_EQ(sent[0].headers.size(), 2u);
    EXPECT_EQ(sent[0].header("Content-Type"), "image/jpeg");  // the later entry replaced the earlier
    EXPECT_EQ(sent[0].header("x-part"), "1");
    EXPECT_EQ(sent[1].body, "012345");
    EXPECT_TRUE(sent[1].headers.empty());
    EXPECT_EQ(sent[2].body, "");
    EXPECT_EQ(sent[0].timeout, 60s);
    EXPECT_EQ(fixture_.mints_, 0);
}

TEST_F(UploadTest, FailsOnZeroOperationsShortReadsAndRefusedAddresses) {
    EXPECT_EQ(uploadError({}), ASCError::networkFailure("ASC returned zero upload operations."));
    try {
        fixture_.client_.uploadAppScreenshotBytes({}, folder_.path() / "missing.png");
        FAIL();
    } catch (const ASCError& error) {
        EXPECT_EQ(error.text(), "ASC returned zero upload operations.") << "the file is not touched";
    }
    EXPECT_EQ(uploadError({operation(0, 4), operation(8, 5), operation(0, 1)}),
              ASCError::networkFailure("Could not read 5 bytes at offset 8 \u2014 got 2."));
    EXPECT_EQ(fixture_.requests().size(), 1u) << "the first part was sent, the third never";

    // A short read is reported before a bad address.
    EXPECT_EQ(uploadError({operation(20, 1, "::bad::")}),
              ASCError::networkFailure("Could not read 1 bytes at offset 20 \u2014 got 0."));
    for (const std::string bad : {"::bad::", "http://up.test/p", "file:///tmp/x", "ftp://up.test/p"}) {
        EXPECT_EQ(uploadError({operation(0, 1, bad)}),
                  ASCError::networkFailure("ASC returned invalid upload URL: " + bad));
    }
    EXPECT_EQ(uploadError({operation(-1, 1)}).kind(), ASCError::Kind::networkFailure);
    EXPECT_EQ(fixture_.requests().size(), 1u);
}

TEST_F(UploadTest, MissingFileAndStopRequestAreReportedAsSuch) {
    EXPECT_EQ(uploadError({operation(0, 1)}, folder_.path() / "missing.png").kind(),
              ASCError::Kind::networkFailure);
    std::stop_source stop;
    stop.request_stop();
    EXPECT_THROW(fixture_.client_.uploadAppScreenshotBytes({operation(0, 1)}, file_, stop.get_token()),
                 OperationCancelled);
    EXPECT_TRUE(fixture_.requests().empty());
}

}  // namespace
}  // namespace vantrel
