// Which of an app's keywords are stale, and in which order they are refreshed.
#include "Vantrel/ASO/KeywordRefreshScheduler.hpp"

#include <gtest/gtest.h>

#include "Core/Client/CurlHTTPClient.hpp"
#include "Core/PublicStore/AppleSearchHintsClient.hpp"
#include "tests/support/LoopbackServer.hpp"
#include "tests/support/RecordingKeywordRefresher.hpp"
#include "tests/support/ScopedEnvironment.hpp"
#include "tests/support/ShellWorld.hpp"

namespace vantrel::app {
namespace {

using namespace vantrel::testing;
using std::chrono::seconds;

// A fixed time from which all ages are counted, so the edge at one day can be tested to the
// second.
const TimePoint now = TimePoint(seconds(1'800'000'000));

class KeywordRefreshSchedulerTest : public ::testing::Test {
protected:
    // A keyword with one snapshot per age in seconds (none: never refreshed).
    void addKeyword(const ManagedApp& app, const std::string& term, const std::string& country,
                    const std::vector<int>& ages) {
        // Keyword ids start at 1001 and snapshot ids at 5001, apart from each other and from the
        // small numbers given to apps.
        const std::string id = testUUID(1000 + ++keywords_);
        TrackedKeyword::insert(*world_.store, TrackedKeyword(id, term, country, "", now, now, app.id));
        for (const int age : ages) {
            KeywordSnapshot snapshot;
            snapshot.id = testUUID(5000 + ++snapshots_);
            snapshot.capturedAt = now - seconds(age);
            snapshot.keyword = id;
            KeywordSnapshot::insert(*world_.store, snapshot);
        }
    }
    std::vector<std::string> staleTerms(const ManagedApp& app) const {
        std::vector<std::string> terms;
        // The country is added as the result returns it, so the tests see both the storefront and
        // its spelling.
        for (const auto& keyword : scheduler_.staleKeywords(*world_.store, app.id, now))
            terms.push_back(keyword.term + "/" + keyword.country);
        return terms;
    }

    ShellWorld world_;
    // This scheduler is used to pick stale keywords. The test that performs a refresh makes
    // another one with a real client.
    KeywordRefreshScheduler scheduler_{std::make_shared<RecordingKeywordRefresher>()};
    int keywords_ = 0;
    int snapshots_ = 0;
};

TEST_F(KeywordRefreshSchedulerTest, ADayOldSnapshotIsFreshAndOneSecondMoreIsStale) {
    const auto app = world_.addApp(1, "Alpha");
    // 86'400 seconds are 24 hours. The limit itself is still fresh; a keyword has to be older than
    // that.
    addKeyword(app, "exactly a day", "us", {86'400});
    addKeyword(app, "a day and a second", "us", {86'401});
    // The newest snapshot decides: 60 seconds old, so the keyword is fresh despite the much older
    // one.
    addKeyword(app, "old and recent", "us", {900'000, 60});

    EXPECT_EQ(staleTerms(app), std::vector<std::string>{"a day and a second/us"});
}

TEST_F(KeywordRefreshSchedulerTest, NeverRefreshedComeFirstInStoreOrderThenTheOldestAcrossStorefronts) {
    const auto app = world_.addApp(1, "Alpha");
    const auto other = world_.addApp(2, "Beta");
    addKeyword(app, "recent stale", "us", {90'000});
    addKeyword(app, "never b", "DE", {});
    // Its newest snapshot is 400'000 seconds old against 90'000 for "recent stale", so it comes
    // first of the two.
    addKeyword(app, "oldest", "gb", {500'000, 400'000});
    addKeyword(other, "someone else's", "us", {});
    addKeyword(app, "never a", "us", {});
    addKeyword(app, "fresh", "fr", {10});

    // "never b" stands before "never a" because it was inserted first, not by name. "DE" comes
    // back in lower case.
    EXPECT_EQ(staleTerms(app),
              (std::vector<std::string>{"never b/de", "never a/us", "oldest/gb", "recent stale/us"}));
    EXPECT_TRUE(staleTerms(world_.addApp(3, "Gamma")).empty());
}

// Only failures in a row count: a refresh that got through, or failed otherwise, starts the streak anew.
TEST(TransportFailureStreakTest, TheSecondTransportFailureInARowEndsTheRun) {
    KeywordRefreshScheduler::TransportFailureStreak streak;
    // The streak runs 1, 0, 1, 0, 0, 1, so three failures have gone by without two in a row. The
    // loop leaves it at 1, and the failure after it is the second.
    for (const bool transportFailure : {true, false, true, false, false, true})
        EXPECT_FALSE(streak.endsRunAfter(transportFailure));
    EXPECT_TRUE(streak.endsRunAfter(true));
}

TEST_F(KeywordRefreshSchedulerTest, TheServiceTypesThreePrefixesWithTheStoreUserAgentAndSearchesTheTerm) {
    LoopbackServer store;
    // The hints answer 404, and the search has to follow all the same.
    store.on("GET", "/WebObjects/MZSearchHints.woa/wa/hints", ScriptedAnswer{404, {}, ""});
    store.on("GET", "/search", ScriptedAnswer{200, {}, R"({"resultCount":0,"results":[]})"});
    const ScopedEnvironment loopback("VANTREL_ALLOW_LOOPBACK_HTTP", "1");
    const ScopedEnvironment hints("VANTREL_SEARCH_HINTS_BASE_URL", store.baseURL());
    const ScopedEnvironment itunes("VANTREL_ITUNES_BASE_URL", store.baseURL());
    const auto app = world_.addApp(1, "Alpha");
    addKeyword(app, "Quill", "us", {});
    auto keyword = scheduler_.staleKeywords(*world_.store, app.id, now).at(0);

    KeywordTrackerService::Run run;
    // The scheduler is a temporary that lives to the end of the statement, long enough for the
    // refresh made through its service.
    KeywordRefreshScheduler(std::make_shared<CurlHTTPClient>())
        .service()
        ->refresh(keyword, "42", *world_.store, now, {}, run);

    std::vector<std::string> hintTerms;
    for (const auto& request : store.requests()) {
        if (request.path != "/WebObjects/MZSearchHints.woa/wa/hints")
            continue;
        EXPECT_EQ(headerValue(request.headers, "User-Agent"), AppleSearchHintsClient::defaultUserAgent);
        // Skips the five characters of "term=". The value ends at the next "&", or at the end of
        // the query if there is none.
        const auto term = request.query.find("term=") + 5;
        hintTerms.push_back(request.query.substr(term, request.query.find('&', term) - term));
    }
    // "Quill" is typed in lower case: its first one, two and three letters, then the whole term.
    EXPECT_EQ(hintTerms, (std::vector<std::string>{"q", "qu", "qui", "quill"}));
    EXPECT_EQ(store.requests().back().path, "/search");
    // Even a search without results leaves a snapshot, so the keyword is no longer stale.
    EXPECT_EQ(staleTerms(app), std::vector<std::string>{});
}

}  // namespace
}  // namespace vantrel::app
