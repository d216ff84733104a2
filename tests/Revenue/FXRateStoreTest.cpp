/*
 * Runs the exchange-rate store mainly against a loopback HTTP server, with preferences kept in
 * memory and a clock moved by hand. A test scripts the answers, makes a store, starts a refresh
 * and waits for it to go idle, then checks the table, the error, the cached data or the number of
 * requests sent. Fetches finish in the background, so their results may be read only after the
 * wait. A cached table is put into the preferences before the store is made, because it is
 * expected there without a refresh.
 */
#include "Core/Revenue/FXRateStore.hpp"

#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "Core/Client/ASCError.hpp"
#include "Core/Client/CurlHTTPClient.hpp"
#include "tests/support/InMemoryPreferences.hpp"
#include "tests/support/LoopbackServer.hpp"
#include "tests/support/ManualClock.hpp"
#include "tests/support/ScopedEnvironment.hpp"
#include "tests/support/ScriptedHTTPClient.hpp"

namespace vantrel {
namespace {

using namespace std::chrono_literals;
using testing::InMemoryPreferences;
using testing::LoopbackServer;
using testing::ManualClock;
using testing::ScopedEnvironment;
using testing::ScriptedAnswer;

// The rate service's reply: `count` rates, the base "EUR" among them unless left out.
std::string reply(int count, bool withBase = true) {
    JSON rates = JSON::object();
    if (withBase) {
        rates["EUR"] = 1.0;
        // The base takes one of the places, so reply(11) is EUR plus C10 to C19, while reply(30,
        // false) holds C10 to C39 and no EUR.
        --count;
    }
    for (int i = 0; i < count; ++i)
        rates["C" + std::to_string(10 + i)] = 1.5 + i;
    return compactJSON({{"base", "EUR"}, {"date", "2024-03-01"}, {"rates", rates}});
}

// Bounded at a minute, which a loaded machine needs at most; an idle store ends the wait at once.
void waitUntilIdle(const FXRateStore& store) {
    for (int i = 0; i < 6000 && store.isRefreshing(); ++i)
        std::this_thread::sleep_for(10ms);
    // A failed ASSERT leaves only this helper, not the calling test, which goes on with its own
    // checks.
    ASSERT_FALSE(store.isRefreshing());
}

class FXRateStoreTest : public ::testing::Test {
protected:
    // Uses whatever preferences holds at the time of the call, so a test can swap or fill them
    // first, and a second store shares the first one's cache.
    std::shared_ptr<FXRateStore> makeStore() {
        return FXRateStore::make(preferences, CurlHTTPClient::shared(), clock);
    }

    LoopbackServer server;
    // Declared after server because it reads server.baseURL(), and members are set up in order of
    // declaration. With the slash at the end of the base, the request must still arrive as /fx,
    // not //fx.
    ScopedEnvironment base{"VANTREL_FX_BASE_URL", server.baseURL() + "/"};
    std::shared_ptr<InMemoryPreferences> preferences = std::make_shared<InMemoryPreferences>();
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
};

struct ReplyCase {
    const char* name;
    int status;
    std::string body;
    bool accepted;
};

// A table needs more than ten rates and must list its own base: eleven with EUR are accepted, ten
// with EUR are too few, and thirty without EUR fail as well.
TEST_F(FXRateStoreTest, AcceptsOnlyCompleteTablesThatHoldTheirBase) {
    const ReplyCase cases[] = {
        {"eleven rates with the base", 200, reply(11), true},
        {"ten rates", 200, reply(10), false},
        {"thirty rates without the base", 200, reply(30, false), false},
        {"bad status", 503, reply(11), false},
        {"not JSON", 200, "<html>", false},
    };
    for (const auto& entry : cases) {
        server.enqueue("GET", "/fx", ScriptedAnswer{entry.status, {}, entry.body});
        preferences = std::make_shared<InMemoryPreferences>();  // no cached table from the case before
        const auto store = makeStore();
        store->refresh();
        waitUntilIdle(*store);
        EXPECT_EQ(store->rates().has_value(), entry.accepted) << entry.name;
        EXPECT_EQ(store->lastError().has_value(), !entry.accepted) << entry.name;
        if (store->lastError()) {
            EXPECT_FALSE(store->lastError()->empty()) << entry.name;
        }
    }
    const auto request = server.requests().front();
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.path, "/fx");
    EXPECT_EQ(request.query, "");
}

TEST_F(FXRateStoreTest, AGoodRefreshIsCachedAndANewStoreStartsFromTheCache) {
    server.on("GET", "/fx", ScriptedAnswer{200, {}, reply(11)});
    const auto store = makeStore();
    int rateChanges = 0;
    store->addObserver([&](FXRateStore::Property property) {
        if (property == FXRateStore::Property::rates)
            ++rateChanges;
    });
    store->refresh();
    waitUntilIdle(*store);
    ASSERT_TRUE(store->rates());
    EXPECT_EQ(store->fetchedAt(), clock->now());
    EXPECT_EQ(rateChanges, 1);

    const auto cached = preferences->data("FXRates.cache.v1");
    ASSERT_TRUE(cached);
    const JSON cache = parseJSON(*cached);
    // Seconds since 2001-01-01 UTC.
    EXPECT_DOUBLE_EQ(cache.at("fetchedAt").get<double>(), 1'800'000'000.0 - 978'307'200.0);
    // Shares the preferences and never refreshes, so its table and time can only come from the
    // cache.
    const auto restarted = makeStore();
    EXPECT_EQ(restarted->rates(), store->rates());
    EXPECT_EQ(restarted->fetchedAt(), store->fetchedAt());
    EXPECT_EQ(restarted->lastError(), std::nullopt);
}

TEST_F(FXRateStoreTest, AFailureKeepsTheTableAndTheNextSuccessClearsTheError) {
    server.enqueue("GET", "/fx", ScriptedAnswer{200, {}, reply(12)});
    server.enqueue("GET", "/fx", ScriptedAnswer{500, {}, ""});
    server.enqueue("GET", "/fx", ScriptedAnswer{200, {}, reply(11)});
    const auto store = makeStore();
    store->refresh();
    waitUntilIdle(*store);
    const auto first = store->rates();
    store->refresh();
    waitUntilIdle(*store);
    EXPECT_EQ(store->rates(), first);
    EXPECT_TRUE(store->lastError());
    // The failed fetch must not overwrite the cache either, or a restart would lose the table that
    // memory still holds.
    EXPECT_EQ(JSONReader(parseJSON(*preferences->data("FXRates.cache.v1"))).get<FXRates>("rates"), *first);
    store->refresh();
    waitUntilIdle(*store);
    EXPECT_EQ(store->lastError(), std::nullopt);
    EXPECT_EQ(store->rates()->rates.size(), 11u);
}

TEST_F(FXRateStoreTest, StalenessDecidesWhetherToFetch) {
    server.on("GET", "/fx", ScriptedAnswer{200, {}, reply(11)});
    const auto store = makeStore();
    store->refreshIfStale();  // nothing at hand yet
    waitUntilIdle(*store);
    ASSERT_EQ(server.requests().size(), 1u);
    // One second short of 21,600 s, or six hours: still fresh. The next second reaches the limit,
    // and the limit itself counts as stale.
    clock->advance(21599s);
    store->refreshIfStale();
    waitUntilIdle(*store);
    EXPECT_EQ(server.requests().size(), 1u);
    clock->advance(1s);
    store->refreshIfStale();
    waitUntilIdle(*store);
    EXPECT_EQ(server.requests().size(), 2u);
    clock->advance(-10h);  // a fetch time in the future counts as fresh
    store->refreshIfStale();
    waitUntilIdle(*store);
    EXPECT_EQ(server.requests().size(), 2u);
}

TEST_F(FXRateStoreTest, ACachedTimeWithoutATableStillFetches) {
    // The table lacks its date and its rates, so it can't be decoded although the time beside it
    // can.
    preferences->setData("FXRates.cache.v1", R"({"fetchedAt": 1, "rates": {"base": "EUR"}})");
    server.on("GET", "/fx", ScriptedAnswer{200, {}, reply(11)});
    const auto store = makeStore();
    EXPECT_EQ(store->rates(), std::nullopt);  // unreadable cache: ignored, left in place
    EXPECT_TRUE(preferences->data("FXRates.cache.v1"));
    store->refreshIfStale();
    waitUntilIdle(*store);
    EXPECT_EQ(server.requests().size(), 1u);
}

TEST_F(FXRateStoreTest, TwoRefreshesInARowSendOneRequest) {
    // The 200 ms delay keeps the first fetch in flight while refresh is called again and
    // isRefreshing is checked.
    server.on("GET", "/fx", ScriptedAnswer{200, {}, reply(11), "application/json", 200ms});
    const auto store = makeStore();
    store->refresh();
    store->refresh();
    EXPECT_TRUE(store->isRefreshing());
    waitUntilIdle(*store);
    EXPECT_EQ(server.requests().size(), 1u);
}

TEST_F(FXRateStoreTest, AStoreReleasedMidFetchStillCachesAGoodTable) {
    server.on("GET", "/fx", ScriptedAnswer{200, {}, reply(11), "application/json", 100ms});
    // The test keeps no pointer to the store: the temporary is gone at the end of this statement,
    // and the fetch has to finish all the same. With no store left to ask, the loop watches the
    // preferences instead.
    makeStore()->refresh();
    for (int i = 0; i < 6000 && !preferences->data("FXRates.cache.v1"); ++i)
        std::this_thread::sleep_for(10ms);
    EXPECT_TRUE(preferences->data("FXRates.cache.v1"));
}

TEST_F(FXRateStoreTest, WithoutAConfiguredServiceNothingIsSentAndTheErrorSaysWhy) {
    ScopedEnvironment unset("VANTREL_FX_BASE_URL", std::nullopt);
    const auto store = makeStore();
    store->refresh();
    // No wait is needed: without an address the refresh ends inside the call.
    EXPECT_FALSE(store->isRefreshing());
    ASSERT_TRUE(store->lastError());
    EXPECT_NE(store->lastError()->find("VANTREL_FX_BASE_URL"), std::string::npos);
    EXPECT_TRUE(server.requests().empty());
    EXPECT_EQ(FXRateStore::endpoint(), std::nullopt);
}

TEST_F(FXRateStoreTest, AnAnswerPastTheBoundSaysSoWithoutConnectionAdvice) {
    const auto tooLarge =
        std::make_shared<testing::ScriptedHTTPClient>(std::vector<testing::ScriptedExchange>{
            {200, "", {}, [] { throw ASCError::answerTooLarge(HTTPRequest::kDefaultMaxResponseBytes); }}});
    const auto store = FXRateStore::make(preferences, tooLarge, clock);
    store->refreshIfStale();
    waitUntilIdle(*store);
    EXPECT_EQ(store->lastError(), "The exchange-rate service sent an answer too large to read (over 64 MB).");
}

TEST_F(FXRateStoreTest, NoNetworkKeepsTheCachedTable) {
    // A single rate is too few for a fetched table, yet it is taken from the cache, so the size
    // rule applies to fetched replies only.
    const FXRates cachedTable{"EUR", "2024-01-01", {{"EUR", 1}}};
    // Time 0.0 is the start of 2001, far behind the clock, so refreshIfStale does try the network.
    JSON cache = {{"fetchedAt", 0.0}, {"rates", toJSON(cachedTable)}};
    preferences->setData("FXRates.cache.v1", compactJSON(cache));
    ScopedEnvironment unreachable("VANTREL_FX_BASE_URL", "http://127.0.0.1:9");
    const auto store = makeStore();
    EXPECT_EQ(store->rates(), cachedTable);
    store->refreshIfStale();
    waitUntilIdle(*store);
    EXPECT_EQ(store->rates(), cachedTable);
    ASSERT_TRUE(store->lastError());
    EXPECT_NE(store->lastError()->find("Couldn't reach"), std::string::npos);
}

}  // namespace
}  // namespace vantrel
