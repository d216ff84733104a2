/*
 * Drives the tools that track, list, untrack, refresh and rank keywords, with the App Store
 * Connect client and the search endpoint replaced by fakes and the clock set by hand. A tool
 * resolves the app through `client_`, probes ranks through the scripted `http_` and keeps entries
 * and snapshots in a store inside a temporary folder. Tests check both the JSON reply and what the
 * store holds afterwards, since a failed probe must show in the first and leave no snapshot in the
 * second. Scripts are consumed in the order of the probes, so they have to be set before the call
 * and listed in keyword order.
 */
#include <gtest/gtest.h>

#include "Core/Client/ASCError.hpp"
#include "Server/Registry/ToolRegistry.hpp"
#include "Server/Tools/KeywordTrackingTools.hpp"
#include "tests/Server/ServerTestSupport.hpp"
#include "tests/support/FakeASCClient.hpp"
#include "tests/support/ScriptedHTTPClient.hpp"
#include "tests/support/TemporaryHome.hpp"

namespace vantrel::mcp {
namespace {

using vantrel::testing::FakeASCClient;
using vantrel::testing::ScriptedExchange;
using vantrel::testing::ScriptedHTTPClient;
using vantrel::testing::TemporaryFolder;
using Apps = std::vector<ASCResource<ASCAppAttributes>>;
using testing::app;
using testing::errorText;

// A search answer where the app of `id` stands at `rank` (1-based), or not at all with 0.
ScriptedExchange searchWith(std::int64_t id, int rank) {
    JSON results = JSON::array();
    // At least three rows are built, so rank 0 gives a filled answer without the app: 9001, 9002,
    // 9003. Rank 4 gives 9001, 9002, 9003 and then `id`; rank 2 puts `id` between 9001 and 9003.
    for (int i = 1; i <= std::max(rank, 3); ++i)
        results.push_back(JSON{{"trackId", i == rank ? id : 9000 + i}, {"trackName", "App"}});
    return ScriptedExchange{200, JSON{{"resultCount", results.size()}, {"results", results}}.dump(), {}, {}};
}

class KeywordToolsTest : public ::testing::Test {
protected:
    // The handler looks at nothing but the bundle filter: `com.x.gone` is unknown and any other
    // request finds Notes. Its id 100 is the one the scripted searches place, so the two must stay
    // equal for a rank to be found.
    void SetUp() override {
        client_.setHandler<Apps>("getApps", [](const JSON& arguments) {
            if (arguments["filterBundleId"] == "com.x.gone")
                return Apps{};
            return Apps{app("100", "Notes", "com.x.notes")};
        });
    }
    // Meant for runs that should succeed. An exception from the tool passes through, which lets
    // `errorText` catch it; a run that returns an error outcome is tested by calling the tool
    // directly.
    JSON call(ToolOutcome (*run)(const KeywordToolContext&, const ASCClientProtocol&, const JSONValue&),
              const std::string& arguments) {
        const ToolOutcome outcome = run(context_, client_, JSONValue::parse(arguments));
        EXPECT_FALSE(outcome.isError());
        return JSON::parse(outcome.text);
    }

    FakeASCClient client_;
    TemporaryFolder folder_;
    std::shared_ptr<ScriptedHTTPClient> http_ = std::make_shared<ScriptedHTTPClient>();
    std::shared_ptr<testing::ManualClock> clock_ = std::make_shared<testing::ManualClock>();
    // Has to come after `folder_`, `http_` and `clock_`, because its initializer reads them. The
    // store and the context share one clock, so advancing `clock_` moves the time for both.
    KeywordToolContext context_{KeywordTrackingStore(folder_.path(), clock_),
                                std::make_shared<ITunesSearchClient>(http_, "https://itunes.example"),
                                clock_};
};

TEST_F(KeywordToolsTest, TrackTrimsMergesByIdentityAndStoresTheFirstSpelling) {
    http_->setScript({searchWith(100, 4), searchWith(100, 0), searchWith(100, 2)});
    const JSON d =
        call(TrackKeywordTool::run, R"({"app":"Notes","keyword":" Habit ","keywords":["todo","  ","habit"],
                                                   "country":"GB"})");
    EXPECT_EQ(d["tracked"], JSON::parse(R"([
        {"keyword":"Habit","country":"gb","newlyAdded":true,"rank":4},
        {"keyword":"todo","country":"gb","newlyAdded":true,"rank":null},
        {"keyword":"habit","country":"gb","newlyAdded":false,"rank":2}])"));
    EXPECT_EQ(d["summary"], "Tracking 3 keyword(s) in GB for Notes — 2 newly added, 1 snapshot-only.");
    const auto entries = context_.store.loadAll().entries;
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].keyword, "Habit");
    EXPECT_EQ(entries[0].snapshots.size(), 2u);
    EXPECT_EQ(entries[1].snapshots[0].rank, std::nullopt);  // searched, not in the results
    EXPECT_EQ(http_->requests().size(), 3u);
}

TEST_F(KeywordToolsTest, AFailedProbeStoresNoSnapshotAndSaysSo) {
    http_->setScript({ScriptedExchange{503, "busy", {}, {}}});
    const JSON d = call(TrackKeywordTool::run, R"({"app":"Notes","keyword":"habit"})");
    // A null rank alone would also mean that the search worked and the app wasn't in it; the
    // `error` key tells the two apart. The keyword itself stays tracked.
    EXPECT_EQ(d["tracked"][0]["rank"], nullptr);
    EXPECT_TRUE(d["tracked"][0]["error"].get<std::string>().starts_with("rank check failed: "));
    EXPECT_TRUE(context_.store.loadAll().entries[0].snapshots.empty());

    // The refresh's only probe fails too: nothing appended, and an error rather than a success.
    EXPECT_TRUE(RefreshTrackedRanksTool::run(context_, client_, JSONValue::parse("{}")).isError());
    EXPECT_TRUE(context_.store.loadAll().entries[0].snapshots.empty());
}

TEST_F(KeywordToolsTest, TrackRejectsMissingKeywordsAndAppsWithoutBundleId) {
    EXPECT_EQ(errorText([&] { call(TrackKeywordTool::run, R"({"app":"Notes","keywords":[" ", "\t"]})"); }),
              "Invalid argument: Provide `keyword` or `keywords[]`.");
    // A blank is skipped, but a value of another type is refused and named by its zero-based
    // position in the list.
    EXPECT_EQ(errorText([&] { call(TrackKeywordTool::run, R"({"app":"Notes","keywords":[" ", 3]})"); }),
              "Invalid argument: keywords[1] must be a string");
    client_.setHandler<Apps>("getApps", [](const JSON&) { return Apps{app("100", "Notes", std::nullopt)}; });
    // Switching the snapshot off shows that the bundle id is needed even when no rank is to be
    // probed, as entries are stored under it.
    EXPECT_EQ(
        errorText([&] { call(TrackKeywordTool::run, R"({"app":"Notes","keyword":"a","snapshot":false})"); }),
        "Invalid argument: App resolved but has no bundleId on ASC.");
    EXPECT_EQ(errorText([&] { call(UntrackKeywordTool::run, R"({"app":"Notes","keyword":"a"})"); }),
              "Invalid argument: App resolved but has no bundleId on ASC.");
}

TEST_F(KeywordToolsTest, ListShowsLatestRanksAndHistoryAndUntrackMatchesWithoutCase) {
    call(TrackKeywordTool::run, R"({"app":"Notes","keyword":"habit","snapshot":false})");
    http_->setScript({searchWith(100, 7)});
    // The clock starts at 00:00:00, so 90.5 seconds later is 00:01:30.5, which the replies show
    // cut to 00:01:30.
    clock_->advance(90.5);
    call(TrackKeywordTool::run, R"({"app":"Notes","keyword":"todo"})");

    const JSON all = call(ListTrackedKeywordsTool::run, R"({"include_history":true})");
    EXPECT_EQ(all["count"], 2);
    EXPECT_EQ(all["summary"], "2 tracked keyword entries.");
    EXPECT_EQ(all["entries"][0], JSON::parse(R"({"bundleId":"com.x.notes","keyword":"habit","country":"us",
        "addedAt":"2026-01-01T00:00:00Z","snapshotCount":0,"latestRank":null,"history":[]})"));
    EXPECT_EQ(all["entries"][1]["latestSnapshotAt"], "2026-01-01T00:01:30Z");
    EXPECT_EQ(all["entries"][1]["history"], JSON::parse(R"([{"ts":"2026-01-01T00:01:30Z","rank":7}])"));

    const JSON one = call(ListTrackedKeywordsTool::run, R"({"app":"Notes","keyword":"TODO","country":"US"})");
    EXPECT_EQ(one["summary"], "1 tracked keyword entry for com.x.notes.");
    EXPECT_FALSE(one["entries"][0].contains("history"));

    // Untracking ignores case but doesn't trim: the leading space makes this another keyword.
    // Finding nothing to remove is still a success, not an error.
    EXPECT_EQ(call(UntrackKeywordTool::run, R"({"app":"Notes","keyword":" todo"})")["summary"],
              "' todo' (US) wasn't being tracked — nothing to do.");
    const JSON removed = call(UntrackKeywordTool::run, R"({"app":"Notes","keyword":"TODO","country":"us"})");
    EXPECT_EQ(removed["removed"], true);
    EXPECT_EQ(removed["summary"], "Stopped tracking 'TODO' (US).");
    EXPECT_EQ(call(ListTrackedKeywordsTool::run, "{}")["count"], 1);
}

TEST_F(KeywordToolsTest, RefreshLooksEachBundleUpOnceAndSkipsUnknownOnes) {
    context_.store.upsert("com.x.notes", "a", "us", std::nullopt);
    context_.store.upsert("com.x.notes", "b", "us", std::nullopt);
    context_.store.upsert("com.x.gone", "c", "us", std::nullopt);
    // Two answers are enough for three entries, because the one under `com.x.gone` is skipped
    // before any search.
    http_->setScript({searchWith(100, 1), searchWith(100, 0)});
    const JSON d = call(RefreshTrackedRanksTool::run, "{}");
    EXPECT_EQ(d["refreshed"], 3);
    EXPECT_EQ(d["results"][0]["rank"], 1);
    EXPECT_EQ(d["results"][1]["rank"], nullptr);
    EXPECT_EQ(d["results"][2]["error"], "Could not resolve bundleId on ASC — keyword skipped.");
    // A search that doesn't find the app still counts as a snapshot, so ranks 1 and null make two;
    // the skipped entry is the failed probe, yet it is included in the 3 refreshed.
    EXPECT_EQ(d["summary"], "Refreshed 3 tracked keyword(s); 2 snapshot(s) appended, 1 probe(s) failed.");
    // Keywords a and b share a bundle, so three entries need two lookups.
    EXPECT_EQ(client_.callCount("getApps"), 2u);
    const auto entries = context_.store.loadAll().entries;
    EXPECT_EQ(entries[0].snapshots.size(), 1u);
    EXPECT_EQ(entries[1].snapshots.size(), 1u);
    // Snapshots from one refresh carry the same time.
    EXPECT_EQ(entries[0].snapshots[0].ts, entries[1].snapshots[0].ts);
    EXPECT_TRUE(entries[2].snapshots.empty());

    EXPECT_EQ(call(RefreshTrackedRanksTool::run, R"({"app":"com.x.notes"})")["refreshed"], 2);
    // The app resolves but has nothing tracked, which gives a short success without a `results`
    // key.
    client_.setHandler<Apps>("getApps", [](const JSON&) { return Apps{app("200", "Other", "com.x.other")}; });
    EXPECT_EQ(
        call(RefreshTrackedRanksTool::run, R"({"app":"Other"})"),
        JSON::parse(
            R"({"refreshed":0,"summary":"No tracked keywords match the filter — nothing to refresh."})"));
}

TEST_F(KeywordToolsTest, ARefreshWhereEveryProbeFailsIsAnError) {
    context_.store.upsert("com.x.notes", "a", "us", std::nullopt);
    context_.store.upsert("com.x.gone", "b", "us", std::nullopt);
    http_->setScript({{503, "", {}, {}}});
    // Called directly because `call` expects success. Both kinds of failure are present: a gets
    // the 503 and b has no app. A single appended snapshot would make the run a success, as in the
    // test before.
    const ToolOutcome outcome = RefreshTrackedRanksTool::run(context_, client_, JSONValue::parse("{}"));
    EXPECT_TRUE(outcome.isError());
    // Searching backwards from position 0 can match at the start only, so this is a prefix check;
    // the wording after it is left open.
    EXPECT_EQ(outcome.text.rfind("Refreshed 2 tracked keyword(s); 0 snapshot(s) appended, 2 probe(s) failed. "
                                 "First failure: rank check failed: ",
                                 0),
              0u)
        << outcome.text;
    for (const auto& entry : context_.store.loadAll().entries)
        EXPECT_TRUE(entry.snapshots.empty());
}

struct BandCase {
    int rank;
    const char* band;
};

// The base fixture is already a gtest `Test`, so the parameter comes in through the interface
// class; `TestWithParam` would bring in a second `Test` base.
class KeywordRankBandTest : public KeywordToolsTest, public ::testing::WithParamInterface<BandCase> {};

TEST_P(KeywordRankBandTest, NamesTheBandOfTheRank) {
    http_->setScript({searchWith(100, GetParam().rank)});
    const JSON d = call(KeywordRankTool::run, R"({"app":"Notes","keyword":"habit","country":"GB"})");
    EXPECT_EQ(d["rank"], GetParam().rank);
    EXPECT_EQ(d["summary"], std::string("Notes ranks #") + std::to_string(GetParam().rank) +
                                " for 'habit' in GB storefront — " + GetParam().band + ".");
}

// The pairs sit on both sides of each limit: 10 and 11, 30 and 31, 100 and 101.
INSTANTIATE_TEST_SUITE_P(
    Bands, KeywordRankBandTest,
    ::testing::Values(BandCase{10, "first page (top 10)"}, BandCase{11, "page 2 territory (top 30)"},
                      BandCase{30, "page 2 territory (top 30)"}, BandCase{31, "findable (top 100)"},
                      BandCase{100, "findable (top 100)"}, BandCase{101, "deep in the tail (101-200)"}));

TEST_F(KeywordToolsTest, KeywordRankOutsideTheTopAndAFailedSearch) {
    http_->setScript({searchWith(100, 0)});
    const JSON d = call(KeywordRankTool::run, R"({"app":"Notes","keyword":"habit","country":"GB"})");
    EXPECT_EQ(d["country"], "gb");
    EXPECT_EQ(d["inTop200"], false);
    EXPECT_EQ(d["summary"],
              "Notes is NOT in the top 200 for 'habit' in GB storefront. Either Apple's index doesn't "
              "surface it for this term, or competition pushed it past page 5+.");
    // The store's failure reads as what it is, never as a bad argument.
    const auto failure = [&] {
        try {
            call(KeywordRankTool::run, R"({"app":"Notes","keyword":"habit"})");
        } catch (...) {
            return describeToolFailure(std::current_exception());
        }
        // Reached when the call didn't throw, so an unexpected success fails the comparison with a
        // readable text.
        return std::string("(no error)");
    };
    http_->setScript({ScriptedExchange{500, "", {}, {}}});
    EXPECT_EQ(failure(), "App Store endpoint returned HTTP 500.");
    // The callback throws in place of an HTTP answer, as a lost connection would, and its message
    // must turn up inside the text for the user.
    http_->setScript(
        {ScriptedExchange{0, "", {}, [] { throw ASCError::networkFailure("Could not resolve host"); }}});
    EXPECT_EQ(failure(),
              "Couldn't reach the App Store (Could not resolve host). Check your connection and try again.");
}

}  // namespace
}  // namespace vantrel::mcp
