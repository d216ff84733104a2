#include <gtest/gtest.h>

#include "Server/Tools/ListingTools.hpp"
#include "tests/Server/ServerTestSupport.hpp"
#include "tests/support/FakeASCClient.hpp"

namespace vantrel::mcp {
namespace {

using vantrel::testing::FakeASCClient;
using Apps = std::vector<ASCResource<ASCAppAttributes>>;
using Purchases = std::vector<ASCResource<InAppPurchaseAttributes>>;
using Events = std::vector<ASCResource<AppEventAttributes>>;
using testing::app;
using testing::errorText;

JSON result(const ToolOutcome& outcome) {
    EXPECT_FALSE(outcome.isError());
    return JSON::parse(outcome.text);
}

Apps appsNamed(int count) {
    Apps apps;
    for (int i = 1; i <= count; ++i)
        apps.push_back(app(std::to_string(i), "App" + std::to_string(i), "com.x.a" + std::to_string(i)));
    return apps;
}

struct SummaryCase {
    int apps;
    const char* summary;
};

class ListAppsSummaryTest : public ::testing::TestWithParam<SummaryCase> {};

TEST_P(ListAppsSummaryTest, NamesAtMostFiveSamples) {
    FakeASCClient client;
    client.enqueueAnswer("getApps", appsNamed(GetParam().apps));
    const JSON document = result(ListAppsTool::run(client, JSONValue::emptyObject()));
    EXPECT_EQ(document["summary"], GetParam().summary);
    EXPECT_EQ(document["count"], GetParam().apps);
    // The request is the same for each case: no bundle filter and a limit of 200, whatever number
    // of apps comes back.
    EXPECT_EQ(client.calls("getApps").front().arguments, (JSON{{"filterBundleId", nullptr}, {"limit", 200}}));
}

// One app takes the singular and two the plural. With six, five are named and the ellipsis stands
// for the rest, while `count` still says 6.
INSTANTIATE_TEST_SUITE_P(
    Counts, ListAppsSummaryTest,
    ::testing::Values(SummaryCase{1, "Found 1 app. Sample: App1 (com.x.a1)."},
                      SummaryCase{2, "Found 2 apps. Sample: App1 (com.x.a1), App2 (com.x.a2)."},
                      SummaryCase{6,
                                  "Found 6 apps. Sample: App1 (com.x.a1), App2 (com.x.a2), App3 (com.x.a3), "
                                  "App4 (com.x.a4), App5 (com.x.a5) …."}));

TEST(ListAppsTest, RowsHoldEmptyTextsForMissingAttributesAndNoAppsExplainsWhy) {
    FakeASCClient client;
    auto unnamed = app("9", std::nullopt, std::nullopt);
    client.enqueueAnswer("getApps", Apps{unnamed});
    const JSON document = result(ListAppsTool::run(client, JSONValue::emptyObject()));
    EXPECT_EQ(document["apps"], JSON::parse(R"([{"id":"9","name":"","bundleId":"","sku":""}])"));
    // Rows use an empty text for a missing name or bundle id, but the summary shows a question
    // mark.
    EXPECT_EQ(document["summary"], "Found 1 app. Sample: ? (?).");

    // The one queued answer was used up above, so this run gets no apps. That is a success with an
    // explanation, not an error.
    const JSON empty = result(ListAppsTool::run(client, JSONValue::emptyObject()));
    EXPECT_EQ(empty["count"], 0);
    EXPECT_EQ(empty["apps"], JSON::array());
    EXPECT_TRUE(empty["summary"].get<std::string>().starts_with(
        "No apps returned for the configured ASC API key. Either\nthe key has no roles"));
}

struct LimitCase {
    const char* limit;  // JSON text, or "" for none
    std::int64_t purchases;
    std::int64_t events;
};

class ListingLimitTest : public ::testing::TestWithParam<LimitCase> {};

TEST_P(ListingLimitTest, ClampsToEachToolsRange) {
    FakeASCClient client;
    client.setHandler<Apps>("getApps", [](const JSON&) { return Apps{app("100", "Notes", "com.x.notes")}; });
    const std::string limit = GetParam().limit;
    // The limit is pasted in as raw JSON so that a case can choose its type: 7.9 gives
    // `{"app":"Notes","limit":7.9}`, a quoted 9 gives a string, and an empty text leaves the key
    // out. The parentheses keep the conditional whole; its result is a `std::string`, which lets
    // the literals be joined to it.
    const auto arguments =
        JSONValue::parse(R"({"app":"Notes")" + (limit.empty() ? "" : R"(,"limit":)" + limit) + "}");
    ListIAPsTool::run(client, arguments);
    ListAppEventsTool::run(client, arguments);
    EXPECT_EQ(client.calls("getInAppPurchases").front().arguments["limit"], GetParam().purchases);
    EXPECT_EQ(client.calls("getAppEvents").front().arguments["limit"], GetParam().events);
}

// Both tools default to 50 and raise 0 and -4 to 1, but 500 is cut to 200 for purchases and to 50
// for events. A fraction is cut, so 7.9 gives 7, and a string counts as no limit.
INSTANTIATE_TEST_SUITE_P(Limits, ListingLimitTest,
                         ::testing::Values(LimitCase{"", 50, 50}, LimitCase{"0", 1, 1}, LimitCase{"-4", 1, 1},
                                           LimitCase{"500", 200, 50}, LimitCase{"7.9", 7, 7},
                                           LimitCase{"\"9\"", 50, 50}));

TEST(ListPurchasesAndEventsTest, RowsAndSummariesNameTheAppAsWrittenWhenUnnamed) {
    FakeASCClient client;
    // A standing handler rather than a queued answer, because each of the two tools resolves the
    // app anew.
    client.setHandler<Apps>("getApps",
                            [](const JSON&) { return Apps{app("100", std::nullopt, "com.x.notes")}; });
    ASCResource<InAppPurchaseAttributes> purchase;
    purchase.id = "p1";
    purchase.attributes.productId = "pro";
    purchase.attributes.inAppPurchaseType = "NON_CONSUMABLE";
    client.enqueueAnswer("getInAppPurchases", Purchases{purchase});
    ASCResource<AppEventAttributes> event;
    event.id = "e1";
    event.attributes.referenceName = "Launch";
    event.attributes.eventStart = "2026-02-01T00:00:00Z";
    client.enqueueAnswer("getAppEvents", Events{event});

    const JSON purchases = result(ListIAPsTool::run(client, JSONValue::parse(R"({"app":"com.x.notes"})")));
    EXPECT_EQ(purchases["app"], (JSON{{"name", ""}, {"bundleId", "com.x.notes"}}));
    EXPECT_EQ(purchases["iaps"], JSON::parse(R"([{"id":"p1","referenceName":"","productId":"pro",
                                                  "type":"NON_CONSUMABLE","state":""}])"));
    // The app has no name, so the summary falls back to the text given as `app`, while the `name`
    // field stays empty.
    EXPECT_EQ(
        purchases["summary"],
        "Found 1 in-app purchase(s) for com.x.notes. (Auto-renewing subscriptions are a separate resource "
        "family — not listed here.)");

    const JSON events = result(ListAppEventsTool::run(client, JSONValue::parse(R"({"app":"com.x.notes"})")));
    EXPECT_EQ(events["events"], JSON::parse(R"([{"id":"e1","referenceName":"Launch","badge":"","priority":"",
        "eventState":"","primaryLocale":"","deepLinkUrl":"","purchaseRequirement":"",
        "eventStart":"2026-02-01T00:00:00Z","eventEnd":"","publishStart":"","publishEnd":""}])"));
    EXPECT_EQ(events["count"], 1);
    EXPECT_EQ(events["summary"], "Found 1 in-app event(s) for com.x.notes.");
}

TEST(ListPurchasesAndEventsTest, ABlankAppFailsBeforeAnyRequest) {
    FakeASCClient client;
    EXPECT_EQ(errorText([&] { ListIAPsTool::run(client, JSONValue::parse(R"({"app":"  "})")); }),
              "Invalid argument: missing required string 'app'");
    EXPECT_EQ(errorText([&] { ListAppEventsTool::run(client, JSONValue::emptyObject()); }),
              "Invalid argument: missing required string 'app'");
    // The argument is checked before the app is looked up, so neither tool may have reached the
    // client. Blanks count as missing.
    EXPECT_TRUE(client.calls().empty());
}

}  // namespace
}  // namespace vantrel::mcp
