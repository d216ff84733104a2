/*
 * Checks how a keyword is measured: its popularity from the search hints and the app's rank from
 * one store search. The probes are tested alone first, then through a refresh, which asks for
 * hints, runs the search, and saves a snapshot together with the keyword's new update time. Failed
 * hints cost only the popularity values, whereas a failed search or save is thrown and leaves no
 * snapshot. A run object shared by several refreshes remembers that the hints host could not be
 * reached.
 */
#include "Core/Tracking/KeywordTrackerService.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "Core/Client/ASCError.hpp"
#include "Core/Foundation/Crypto.hpp"
#include "tests/PublicStore/PublicStoreTesting.hpp"
#include "tests/Tracking/TrackingTestSupport.hpp"
#include "tests/support/ScriptedHTTPClient.hpp"

namespace vantrel {
namespace {

using testing::hintsFrom;
using testing::hintTerms;
using testing::kHintsPath;
using testing::ok;
using testing::searchBody;
using Popularity = KeywordTrackerService::PopularityResult;

class KeywordTrackerTest : public ::testing::Test {
protected:
    testing::PublicStoreStandIn standIn;

    KeywordTrackerService service(std::int64_t maxPrefixLength = 3) const {
        return KeywordTrackerService(AppleSearchHintsClient(standIn.http, "UA", standIn.base()),
                                     ITunesSearchClient(standIn.http, standIn.base()), maxPrefixLength);
    }
    void hints(std::map<std::string, std::vector<std::string>> table) {
        standIn.server.on("GET", kHintsPath, hintsFrom(std::move(table)));
    }
    void results(const std::vector<testing::ResultRow>& rows) {
        standIn.server.on("GET", "/search", ok(searchBody(rows)));
    }
};

// The term is trimmed and compared without regard to case. "p" has no match; under "ph" it is at
// index 2 of 4 hints, which gives {2, 4, "ph"}. "photo-editor" is a different term and does not
// match.
TEST_F(KeywordTrackerTest, PopularityStopsAtTheFirstPrefixWhoseHintsHoldTheTerm) {
    hints({{"p", {"photos", "pinterest"}}, {"ph", {"photo", "phone", "Photo Editor", "photo-editor"}}});
    EXPECT_EQ(service().probePopularity("  Photo Editor ", "us"), (Popularity{2, 4, "ph"}));
    EXPECT_EQ(hintTerms(standIn.server), (std::vector<std::string>{"p", "ph"}));
}

struct PrefixCase {
    std::string term;
    std::map<std::string, std::vector<std::string>> hints;  // missing entries fail with 500
    // Terms in the order the server received them, so a request too many fails the case as surely
    // as a missing one.
    std::vector<std::string> asked;
    // A default value stands for a term that no hint list held.
    Popularity expected;
};

class PopularityProbe : public KeywordTrackerTest, public ::testing::WithParamInterface<PrefixCase> {};

TEST_P(PopularityProbe, AsksPrefixesUpToTheLimitThenTheWholeTermOnce) {
    hints(GetParam().hints);
    EXPECT_EQ(service(3).probePopularity(GetParam().term, "us"), GetParam().expected);
    EXPECT_EQ(hintTerms(standIn.server), GetParam().asked);
}

// With a limit of 3, "yoga" is asked as "y", "yo", "yog" and then whole, where it is at index 1 of
// 2. "go" and "a b" are already whole at their last prefix, so no extra request follows. A blank
// term sends nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, PopularityProbe,
    ::testing::Values(
        // A two-character term is never asked a third time.
        PrefixCase{"go", {{"g", {"gmail"}}, {"go", {"google"}}}, {"g", "go"}, {}},
        // A longer term is asked whole after its prefixes; the match there records the whole term.
        PrefixCase{"Yoga",
                   {{"y", {}}, {"yo", {}}, {"yog", {}}, {"yoga", {"yoga app", "yoga"}}},
                   {"y", "yo", "yog", "yoga"},
                   {1, 2, "yoga"}},
        PrefixCase{"yoga", {{"y", {}}, {"yo", {}}, {"yog", {}}}, {"y", "yo", "yog", "yoga"}, {}},
        // A failed prefix is skipped.
        PrefixCase{"tv", {{"tv", {"tv"}}}, {"t", "tv"}, {0, 1, "tv"}},
        // Prefixes cross the space of a two-word term (the client trims "a " to "a") and count
        // characters, not bytes.
        PrefixCase{"a b", {{"a", {}}, {"a b", {"a b"}}}, {"a", "a", "a b"}, {0, 1, "a b"}},
        PrefixCase{"éclair", {{"é", {"Éclair"}}}, {"é"}, {0, 1, "é"}}, PrefixCase{" \n ", {}, {}, {}}));

// Each app's share is its rating times log10 of its rating count. The first gives 4.5 × 4 = 18;
// the others lack a rating or a count and give 0, but still divide the sum: 18 / 3 = 6. The id
// "+42" is read as the number 42.
TEST_F(KeywordTrackerTest, RankFindsOurAppAndMeasuresTheLeadingTen) {
    results({{11, 4.5, 10000}, {22, std::nullopt, 500}, {42, 4, std::nullopt}});
    const auto rank = service().probeRankAndCompetitors("Photo Editor", "US", std::string("+42"));
    EXPECT_EQ(rank.ourRank, 3);
    EXPECT_EQ(rank.total, 3);
    ASSERT_TRUE(rank.top10Authority);
    EXPECT_DOUBLE_EQ(*rank.top10Authority, 6);
    EXPECT_EQ(rank.top10Ids, "11,22,42");
    EXPECT_EQ(standIn.server.requests().back().query,
              "term=Photo%20Editor&country=us&entity=software&limit=200");
}

TEST_F(KeywordTrackerTest, RankWithoutOurAppOrWithAnIdThatIsNoNumber) {
    std::vector<testing::ResultRow> rows;
    // Ids equal their positions, so the expected rank of an app is its own id.
    for (std::int64_t id = 1; id <= 150; ++id)
        rows.push_back({id});
    results(rows);
    EXPECT_EQ(service().probeRankAndCompetitors("x", "us", std::string("7")).ourRank, 7);
    // A leading space or trailing letter makes an id unusable, although a plus sign is accepted
    // above. "999" is a proper number that is not among the results. None of these disturbs the
    // other values.
    for (const auto& id : std::vector<std::optional<std::string>>{std::nullopt, "", " 7", "7a", "999"}) {
        const auto rank = service().probeRankAndCompetitors("x", "us", id);
        EXPECT_EQ(rank.ourRank, std::nullopt);
        EXPECT_EQ(rank.total, 150);
        EXPECT_EQ(rank.top10Ids, "1,2,3,4,5,6,7,8,9,10");
        EXPECT_EQ(rank.top10Authority, 0.0);
    }
    results({});
    // With no results the authority is absent, whereas the unrated apps above give 0.0: nothing to
    // measure differs from a measured zero.
    EXPECT_EQ(service().probeRankAndCompetitors("x", "us", std::string("7")),
              (KeywordTrackerService::RankResult{std::nullopt, 0, std::nullopt, ""}));
}

TEST_F(KeywordTrackerTest, OnlyTheFirst200ResultsCountHoweverManyComeBack) {
    std::vector<testing::ResultRow> rows;
    for (std::int64_t id = 1; id <= 1000; ++id)
        rows.push_back({id});
    // Sends more rows than the 200 the search asks for, so the service has to cut the list itself.
    // Position 200 still counts, and 700 is treated as not found.
    results(rows);
    const auto beyond = service().probeRankAndCompetitors("x", "us", std::string("700"));
    EXPECT_EQ(beyond.ourRank, std::nullopt);
    EXPECT_EQ(beyond.total, 200);
    EXPECT_EQ(service().probeRankAndCompetitors("x", "us", std::string("200")).ourRank, 200);
}

struct AuthorityCase {
    std::string results;  // the "results" array as the store sends it
    double expected;
};

class HostileAuthority : public KeywordTrackerTest, public ::testing::WithParamInterface<AuthorityCase> {};

TEST_P(HostileAuthority, TheMeanStaysFiniteAndANonFiniteShareCountsAsMissing) {
    standIn.server.on("GET", "/search", ok(R"({"resultCount":2,"results":)" + GetParam().results + "}"));
    const auto rank = service().probeRankAndCompetitors("x", "us", std::nullopt);
    ASSERT_TRUE(rank.top10Authority);
    // Checked apart from the value, because an infinite or undefined mean is the failure these
    // cases are about.
    EXPECT_TRUE(std::isfinite(*rank.top10Authority));
    EXPECT_DOUBLE_EQ(*rank.top10Authority, GetParam().expected);
}

// In the first case 1e308 × 4 exceeds the largest double, about 1.8e308, and that share becomes 0.
// In the second each share is 1e308 × 1; adding them first would overflow, while adding the
// halves, 5e307 + 5e307, gives 1e308.
INSTANTIATE_TEST_SUITE_P(
    Cases, HostileAuthority,
    ::testing::Values(
        // 4.5 × log10(10000) = 18 beside a share that overflows to infinity: (18 + 0) / 2.
        AuthorityCase{R"([{"trackId":1,"trackName":"a","averageUserRating":4.5,"userRatingCount":10000},
                          {"trackId":2,"trackName":"b","averageUserRating":1e308,"userRatingCount":10000}])",
                      9},
        // Two shares each near the largest double: their sum would overflow, their mean does not.
        AuthorityCase{R"([{"trackId":1,"trackName":"a","averageUserRating":1e308,"userRatingCount":10},
                          {"trackId":2,"trackName":"b","averageUserRating":1e308,"userRatingCount":10}])",
                      1e308}));

class KeywordRefreshTest : public KeywordTrackerTest, protected testing::TrackingStore {
protected:
    // Both times start at 0, so a changed updatedAt shows that a refresh was saved, and an
    // unchanged one that it was not.
    TrackedKeyword keyword{crypto::uuidV4(), "Photo Editor", "US",           "",
                           testing::at(0),   testing::at(0), testing::kAppID};
    // The refresh updates an existing row, so the keyword has to be stored before each test.
    void SetUp() override { TrackedKeyword::insert(store, keyword); }
};

// The hint for "p" already holds the term at index 0 of 1, which ends the hint requests after one.
// App 42 is second in the search, behind app 5.
TEST_F(KeywordRefreshTest, StoresOneSnapshotAndMovesUpdatedAt) {
    hints({{"p", {"photo editor"}}});
    results({{5, 5, 100}, {42}});
    const auto refreshed = service().refresh(keyword, std::string("42"), store, testing::at(3));
    ASSERT_TRUE(refreshed);
    const auto& snapshot = *refreshed;

    EXPECT_EQ(snapshot.capturedAt, testing::at(3));
    EXPECT_EQ(snapshot.prefixUsed, "p");
    EXPECT_EQ(snapshot.autocompleteRank, 0);
    EXPECT_EQ(snapshot.autocompleteTotal, 1);
    EXPECT_EQ(snapshot.ourRank, 2);
    EXPECT_EQ(snapshot.totalSearchResults, 2);
    EXPECT_EQ(snapshot.top10AppIds, "5,42");
    EXPECT_EQ(keyword.updatedAt, testing::at(3));
    // The caller's object and the stored row must move together, so both are checked.
    EXPECT_EQ(TrackedKeyword::find(store, keyword.id)->updatedAt, testing::at(3));
    EXPECT_EQ(keyword.snapshots(store), std::vector<KeywordSnapshot>{snapshot});
    // The mean, (5 × log10(100) + 0) / 2 = 5, is compared without tolerance: it has to come back
    // from the store unchanged.
    EXPECT_EQ(keyword.snapshots(store).at(0).top10AuthorityMean, snapshot.top10AuthorityMean);
    // Hints first, then the one search.
    const auto requests = standIn.server.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].path, kHintsPath);
    EXPECT_EQ(requests[1].path, "/search");
}

TEST_F(KeywordRefreshTest, ATransportFailureSkipsTheTermsRemainingHintRequests) {
    // The exchanges are used in order, one for each request. The last field is a function run
    // while the request is served; throwing there imitates a connection that fails without any
    // HTTP status.
    auto http = std::make_shared<testing::ScriptedHTTPClient>(std::vector<testing::ScriptedExchange>{
        {0, "", {}, [] { throw ASCError::networkFailure("Timeout was reached"); }},
        {200, searchBody({{5, 4.0, 100}, {42}}), {}, {}}});
    // Two host names over one shared client let the checks tell from the URL which service was
    // asked.
    const KeywordTrackerService tracker(AppleSearchHintsClient(http, "UA", "https://hints.example"),
                                        ITunesSearchClient(http, "https://search.example"), 3);
    // A status such as 500 only skips one prefix, but a transport failure ends the hints for the
    // term: "ph", "pho" and the whole term are not tried. value() throws, and so fails the test,
    // if there is no snapshot.
    const auto snapshot = tracker.refresh(keyword, std::string("42"), store, testing::at(3)).value();
    // One hint request of the four, then the search, which still ranks the app.
    const auto requests = http->requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_NE(requests[1].url.find("search.example/search?"), std::string::npos);
    EXPECT_EQ(snapshot.autocompleteRank, std::nullopt);
    EXPECT_EQ(snapshot.ourRank, 2);
    EXPECT_EQ(keyword.snapshots(store).size(), 1u);
}

// A hints host that never answers while the search does: within one run only the first keyword waits
// for it; the others are ranked without asking it. A new run asks again.
TEST_F(KeywordRefreshTest, AHintsTransportFailureSkipsTheHintsForTheRestOfTheRun) {
    const auto unreachable = [] { throw ASCError::networkFailure("Timeout was reached"); };
    const testing::ScriptedExchange found{200, searchBody({{5, 4.0, 100}, {42}}), {}, {}};
    // Holds a single hint answer. A second hint request would use up an answer meant for a search
    // and shift all that follow.
    auto http = std::make_shared<testing::ScriptedHTTPClient>(
        std::vector<testing::ScriptedExchange>{{0, "", {}, unreachable}, found, found, found});
    const KeywordTrackerService tracker(AppleSearchHintsClient(http, "UA", "https://hints.example"),
                                        ITunesSearchClient(http, "https://search.example"), 3);
    // Passed by pointer to each refresh below, it carries the failure from the first to the other
    // two. The service is const and shared by both runs, so the memory belongs to the run.
    KeywordTrackerService::Run run;
    for (int hour = 3; hour <= 5; ++hour) {
        const auto snapshot = tracker.refresh(keyword, std::string("42"), store, testing::at(hour), {}, &run);
        ASSERT_TRUE(snapshot);
        EXPECT_EQ(snapshot->ourRank, 2);
        EXPECT_EQ(snapshot->autocompleteRank, std::nullopt);
    }
    EXPECT_TRUE(run.hintsUnreachable());
    const auto requests = http->requests();
    // Stops the test here if the count is wrong, since the loop below would otherwise judge the
    // wrong requests.
    ASSERT_EQ(requests.size(), 4u);  // one hint request, then three searches
    for (std::size_t i = 1; i < requests.size(); ++i)
        EXPECT_NE(requests[i].url.find("search.example/search?"), std::string::npos) << i;

    // A new script replaces the answers but not the recorded requests, so index 4 below is the
    // first request of the second run, after the four of the first.
    http->setScript({{0, "", {}, unreachable}, found});
    KeywordTrackerService::Run next;
    tracker.refresh(keyword, std::string("42"), store, testing::at(6), {}, &next);
    EXPECT_NE(http->requests().at(4).url.find("hints.example"), std::string::npos);
    EXPECT_TRUE(next.hintsUnreachable());
}

// The failed hints are passed over, so the error that arrives is the search's 503. It is thrown
// before anything is saved: the object and its row keep their time of 0.
TEST_F(KeywordRefreshTest, AFailedSearchStoresNothingAndThrows) {
    hints({});  // every hint request fails
    standIn.server.on("GET", "/search", testing::status(503));
    const auto error = testing::errorOf<ASOError>(
        [&] { service().refresh(keyword, std::string("42"), store, testing::at(3)); });
    EXPECT_EQ(error, ASOError::httpError(503));
    EXPECT_TRUE(keyword.snapshots(store).empty());
    EXPECT_EQ(keyword.updatedAt, testing::at(0));
    EXPECT_EQ(TrackedKeyword::find(store, keyword.id)->updatedAt, testing::at(0));
}

// Deleted (here with its app) after the search and before the save: no snapshot and no error, where the
// save once failed on the missing keyword.
TEST_F(KeywordRefreshTest, AKeywordDeletedWhileItIsMeasuredGivesNoSnapshot) {
    // The function on the second exchange deletes the app, and its keyword with it, while the
    // search is being answered. The search itself succeeds, so the refresh has full results but no
    // row left to attach them to.
    auto http = std::make_shared<testing::ScriptedHTTPClient>(std::vector<testing::ScriptedExchange>{
        {200, testing::hintsPlist({"photo editor"}), {}, {}},
        {200, searchBody({{42}}), {}, [&] { store.deleteApp(testing::kAppID); }}});
    const KeywordTrackerService tracker(AppleSearchHintsClient(http, "UA", "https://hints.example"),
                                        ITunesSearchClient(http, "https://search.example"), 3);
    EXPECT_EQ(tracker.refresh(keyword, std::string("42"), store, testing::at(3)), std::nullopt);
    // Both requests were made, so the missing keyword was noticed after the measurement and not
    // before it.
    EXPECT_EQ(http->requests().size(), 2u);
    EXPECT_TRUE(keyword.snapshots(store).empty());
    // The caller's object must not claim an update that was never saved.
    EXPECT_EQ(keyword.updatedAt, testing::at(0));
}

TEST_F(KeywordRefreshTest, AStoreFailureIsThrown) {
    // Failed hints and an empty search still make a snapshot worth saving, so the refresh gets as
    // far as the store.
    hints({});
    results({});
    // Makes the database refuse the update of the keyword while its row stays in place, which
    // separates a failing store from the deleted keyword of the test before.
    store.connection().exec(
        "CREATE TRIGGER refuse BEFORE UPDATE ON TrackedKeyword BEGIN SELECT RAISE(ABORT, 'disk is full'); "
        "END");
    EXPECT_THROW(service().refresh(keyword, std::nullopt, store, testing::at(3)), StoreError);
    // The row is still there, so the refusal must not be taken for a deletion and answered with an
    // empty result.
    EXPECT_TRUE(TrackedKeyword::find(store, keyword.id));
    EXPECT_TRUE(keyword.snapshots(store).empty());  // the snapshot went with the failed transaction
}

}  // namespace
}  // namespace vantrel
