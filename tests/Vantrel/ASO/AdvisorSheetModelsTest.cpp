// The audit and the keyword suggestions over the real advisor on fake AI clients: the hint lines, the
// groups and colours, the summary and the order of suggestions, the already-tracked test, adding, and
// what happens to a run when its sheet closes.
#include <filesystem>
#include <future>

#include <gtest/gtest.h>

#include "Core/AI/CachedClaudeClient.hpp"
#include "Core/AI/ClaudeError.hpp"
#include "Core/AI/ClaudeResponseCache.hpp"
#include "Core/Foundation/Cancellation.hpp"
#include "Core/Foundation/JSON.hpp"
#include "Vantrel/ASO/ASOAuditModel.hpp"
#include "Vantrel/ASO/AdvisorServices.hpp"
#include "Vantrel/ASO/SuggestKeywordsModel.hpp"
#include "Vantrel/Foundation/TaskPool.hpp"
#include "tests/Vantrel/LogicSupport.hpp"
#include "tests/support/FakeClaudeClient.hpp"
#include "tests/support/ScopedEnvironment.hpp"
#include "tests/support/StandInAIService.hpp"
#include "tests/support/TemporaryHome.hpp"

namespace vantrel::app {
namespace {

using vantrel::testing::FakeClaudeClient;
using Audit = ASOAuditModel;
using Suggest = SuggestKeywordsModel;
using Severity = AuditFinding::Severity;

// Fills in only the inputs the hint lines depend on. The last argument goes into autocompleteRank,
// which counts from zero: 0 is the top position, and nullopt means the term was not found there.
KeywordSnapshot probe(std::optional<std::int64_t> ourRank, std::optional<double> authority,
                      std::int64_t results, std::optional<std::int64_t> popularity) {
    KeywordSnapshot snapshot;
    snapshot.id = "s";
    snapshot.ourRank = ourRank;
    snapshot.top10AuthorityMean = authority;
    snapshot.totalSearchResults = results;
    snapshot.autocompleteRank = popularity;
    return snapshot;
}

// The second row is the one that tells truncation from rounding: 10.5 and 47.8 would round to 11
// and 48, while 84.45 and 66.22 give 84 and 66 either way.
TEST(ASOAuditHintsTest, KeywordLinesTruncateScoresAndKeepTheFirstFifty) {
    // Authority 35 (100), 100 results (50), one word (100): 0.55·100 + 0.30·50 + 0.15·100 = 85.
    // Popularity #1 (100), ease 15: 0.6·100 + 0.4·15 = 66.
    // With authority 34.65 the difficulty is 84.45 and the opportunity 66.22: written 84 and 66.
    // "diary app": difficulty 0.15·70 = 10.5, opportunity 0.6·20 + 0.4·89.5 = 47.8: written 10 and 47.
    const std::vector<Audit::KeywordState> keywords{
        {"journal", probe(12, 34.65, 100, 0)},
        {"diary app", probe(std::nullopt, std::nullopt, 0, std::nullopt)},
        {"mood", std::nullopt}};
    const auto hints = Audit::keywordHints(keywords);
    ASSERT_EQ(hints.size(), 3u);
    EXPECT_EQ(hints[0], "\"journal\" — diff 84, opp 66, rank #12");
    EXPECT_EQ(hints[1], "\"diary app\" — diff 10, opp 47, off-chart");
    EXPECT_EQ(hints[2], "\"mood\" — never refreshed");

    // Index 49 is the fiftieth term, so checking the last line shows that the cut keeps the start
    // of the list and not its end.
    std::vector<Audit::KeywordState> sixty;
    for (int i = 0; i < 60; ++i)
        sixty.push_back({"term " + std::to_string(i), std::nullopt});
    const auto fifty = Audit::keywordHints(sixty);
    ASSERT_EQ(fifty.size(), 50u);
    EXPECT_EQ(fifty.back(), "\"term 49\" — never refreshed");
    EXPECT_TRUE(Audit::keywordHints({}).empty());
}

TEST(ASOAuditHintsTest, CompetitorLinesSkipThoseWithoutSubtitleAndKeepFive) {
    // A missing subtitle and an empty one are treated alike. Both come first in the list so that
    // the order of steps shows: if the limit of five were applied before the skipping, only "App
    // 1" to "App 3" would be left.
    std::vector<CompetitorContext> competitors{{"Nosub", "Nosub", std::nullopt, {}, {}},
                                               {"Blank", "Blank", std::string(), {}, {}}};
    // The second field is left empty here, so the name in the expected lines can only come from
    // the first one.
    for (int i = 1; i <= 7; ++i)
        competitors.push_back({"App " + std::to_string(i), "", "Sub " + std::to_string(i), {}, {}});
    const auto lines = Audit::competitorObservations(competitors);
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], "\"App 1\" subtitle: \"Sub 1\"");
    EXPECT_EQ(lines[4], "\"App 5\" subtitle: \"Sub 5\"");
}

TEST(ASOAuditHintsTest, GroupsFollowSeverityAndScoresTheirBands) {
    const std::vector<AuditFinding> findings{{Severity::niceToHave, "n1", "", ""},
                                             {Severity::critical, "c1", "", ""},
                                             {Severity::niceToHave, "n2", "", ""}};
    // Groups come out in order of severity, whatever the order of the findings: "c1" is second in
    // the input but its group is first. Inside a group the input order stays, so "n1" precedes
    // "n2". A severity without findings gets no group at all.
    const auto groups = Audit::findingGroups(findings);
    ASSERT_EQ(groups.size(), 2u);  // no important group
    EXPECT_EQ(groups[0].severity, Severity::critical);
    EXPECT_EQ(groups[1].severity, Severity::niceToHave);
    ASSERT_EQ(groups[1].findings.size(), 2u);
    EXPECT_EQ(groups[1].findings[0].title, "n1");
    EXPECT_TRUE(Audit::findingGroups({}).empty());
    EXPECT_EQ(Audit::severityLabel(Severity::niceToHave), "Nice to have");

    // Each pair sits on an edge: up to 32 is danger, 33 to 65 warning, from 66 success. The scores
    // -1 and 101 show that a value outside 0 to 100 still gets the tone of the nearest band.
    const std::vector<std::pair<std::int64_t, ListingTone>> bands{
        {-1, ListingTone::danger},  {32, ListingTone::danger},  {33, ListingTone::warning},
        {65, ListingTone::warning}, {66, ListingTone::success}, {101, ListingTone::success}};
    for (const auto& [score, tone] : bands)
        EXPECT_EQ(Audit::scoreTone(score), tone) << score;
}

// Writes a reply in the shape the advisor parses, with numbered titles and the same severity
// throughout. Starting from an explicit array makes zero findings come out as an empty list, which
// is still a usable report.
std::string auditReply(std::int64_t score, std::size_t findings) {
    JSON list = JSON::array();
    for (std::size_t i = 0; i < findings; ++i)
        list.push_back({{"severity", "important"},
                        {"title", "Fix " + std::to_string(i)},
                        {"detail", "d"},
                        {"action", "a"}});
    return JSON{{"summary", "Fine."}, {"health_score", score}, {"findings", list}}.dump();
}

// The terms are written exactly as given, blanks and letter case included, so tests can see what
// the model itself does to them.
std::string suggestionsReply(const std::vector<KeywordSuggestion>& suggestions) {
    JSON list = JSON::array();
    for (const auto& s : suggestions)
        list.push_back({{"term", s.term}, {"rationale", s.rationale}, {"relevance", s.relevance}});
    return JSON{{"suggestions", list}}.dump();
}

// An AI client that answers only once the test lets it, or fails when its run is asked to stop.
class HeldClaudeClient final : public ClaudeClientProtocol {
public:
    // Runs on a worker thread while the test steers it through the two futures. The test must
    // assign release before starting a run, since waiting on a shared_future without state is
    // undefined. The method is const, which is why the members it changes are mutable.
    ClaudeResponse send(const ClaudeRequest& request, std::stop_token stop) const override {
        // Tells the test that the run is now inside the call. A promise can be set only once, so a
        // second call needs a fresh promise put in place first, or this line throws.
        sent.set_value();
        // Waits in short slices so that a stop request is noticed within about 5 ms. The stop is
        // looked at only while the call is still held: once release is ready, the answer goes out
        // even if a stop was requested.
        while (release.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready) {
            if (stop.stop_requested()) {
                // Set before the throw, so the flag is already there when the run unwinds.
                sawStop = true;
                throw OperationCancelled();
            }
        }
        // From here the scripted replies and failures of the inner fake decide the outcome, so one
        // client can first hold a call and then fail it.
        return inner.send(request);
    }
    FakeClaudeClient inner;
    mutable std::promise<void> sent;
    std::shared_future<void> release;
    // Written on the worker thread and read on the test's thread, hence atomic.
    mutable std::atomic<bool> sawStop = false;
};

// The services built here capture the fixture and work on its members, so tracked_ plays the
// database for both sheets: what a test changes in it before a load is what the model sees. Models
// and their runs must not outlast the fixture.
class AdvisorSheetModelsTest : public ::testing::Test {
protected:
    AdvisorSheetModelsTest() {
        app_.id = "app";
        app_.displayName = "Quill Journal";
        // One term is in the sheet's country with capitals, the other in a different country.
        // Together they let the tests check that tracking ignores case but not the country.
        tracked_ = {TrackedKeyword("k1", "Daily Journal", "us", "", {}, {}, std::string("app")),
                    TrackedKeyword("k2", "mood", "de", "", {}, {}, std::string("app"))};
    }

    // Both Services types have these two members under the same names, so one template can fill
    // either.
    template <class Services>
    void fill(Services& services, std::shared_ptr<const ClaudeClientProtocol> client) {
        // The client is captured by value, so the shared pointer keeps it alive for as long as the
        // services exist, even if the test drops its own.
        services.makeAIStack = [client] {
            return ASOClaudeStack::Components{client, "fake-model", nullptr, nullptr};
        };
        services.loadContext = [this](std::stop_token) {
            AppContext context;
            context.displayName = app_.displayName;
            context.country = "us";
            context.competitors = {{"Rival", "Rival", "Plan your day", {}, {}}};
            return context;
        };
    }
    Audit::Services auditServices(std::shared_ptr<const ClaudeClientProtocol> client) {
        Audit::Services services{.pool = WorkerPool::shared()};
        fill(services, std::move(client));
        // Reads tracked_ when the model asks, not when the services are built. No keyword gets a
        // snapshot, so each one turns into a "never refreshed" line.
        services.loadKeywords = [this] {
            std::vector<Audit::KeywordState> keywords;
            for (const auto& keyword : tracked_)
                keywords.push_back({keyword.term, std::nullopt});
            return keywords;
        };
        return services;
    }
    Suggest::Services suggestServices(std::shared_ptr<const ClaudeClientProtocol> client) {
        Suggest::Services services{.pool = WorkerPool::shared()};
        fill(services, std::move(client));
        services.loadKeywords = [this] { return tracked_; };
        services.insertKeywords = [this](const std::vector<TrackedKeyword>& keywords) {
            // Counted before the possible throw, so saves_ is the number of attempts and not of
            // successes.
            ++saves_;
            if (saveFails_)
                throw std::runtime_error("database is locked");
            // Reached only when the save does not fail, so a failed save leaves the tracked list
            // as it was.
            tracked_.insert(tracked_.end(), keywords.begin(), keywords.end());
        };
        return services;
    }
    // Waits for either end state, so a caller has to check which one it got. After a retry it
    // relies on the model having already left the failed phase, or it would return at once with
    // the old result. A failed ASSERT here ends only this helper, not the calling test.
    template <class Model>
    static void finish(Model& model) {
        ASSERT_TRUE(testing::processUntil(
            [&] { return model.phase() == Model::Phase::ready || model.phase() == Model::Phase::failed; }));
    }

    ManagedApp app_;
    std::vector<TrackedKeyword> tracked_;
    std::shared_ptr<FakeClaudeClient> claude_ = std::make_shared<FakeClaudeClient>();
    int saves_ = 0;
    bool saveFails_ = false;
};

TEST_F(AdvisorSheetModelsTest, TheAuditSendsItsLinesAndShowsTheReport) {
    claude_->reply(auditReply(72, 1));
    Audit model(app_, auditServices(claude_));
    model.start();
    // Checked before any waiting: start() itself has to enter the preparing phase, without waiting
    // for the worker.
    EXPECT_EQ(model.phase(), Audit::Phase::preparing);
    finish(model);
    ASSERT_EQ(model.phase(), Audit::Phase::ready);
    EXPECT_EQ(model.report()->healthScore, 72);
    EXPECT_EQ(model.findingsText(), "1 finding");
    const auto requests = claude_->requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].maxTokens, 4000);
    const std::string& prompt = requests[0].messages.at(0).content;
    // The indent and dash belong to the prompt, not to the hint: keywordHints() gives only the
    // part from the quote on.
    EXPECT_NE(prompt.find("  - \"Daily Journal\" — never refreshed"), std::string::npos);
    EXPECT_NE(prompt.find("  - \"Rival\" subtitle: \"Plan your day\""), std::string::npos);
}

TEST_F(AdvisorSheetModelsTest, AnAppWithoutKeywordsSendsNoKeywordSection) {
    tracked_.clear();
    claude_->reply(auditReply(10, 0));
    Audit model(app_, auditServices(claude_));
    model.start();
    finish(model);
    EXPECT_EQ(model.findingsText(), "0 findings");
    // Looks for the heading itself, since an empty keyword list must drop the whole section and
    // not leave a heading with nothing under it.
    EXPECT_EQ(
        claude_->requests().at(0).messages.at(0).content.find("Performance signals on tracked keywords:"),
        std::string::npos);
}

TEST_F(AdvisorSheetModelsTest, FailuresShowTheirDescriptionAndTryAgainKeepsTheSheetGoing) {
    // The fake hands these out in order, one to each run. The first fails in the client and the
    // second arrives normally but cannot be parsed, so both ways of failing pass through the same
    // phase and the same retry.
    claude_->fail(ClaudeError::rateLimited(std::nullopt));
    claude_->reply("no json here");
    claude_->reply(auditReply(50, 2));
    Audit model(app_, auditServices(claude_));
    model.start();
    finish(model);
    ASSERT_EQ(model.phase(), Audit::Phase::failed);
    EXPECT_EQ(model.failureMessage(), "Kestrio rate-limited.");
    model.retry();
    finish(model);
    ASSERT_EQ(model.phase(), Audit::Phase::failed);
    EXPECT_EQ(model.failureMessage(), "Claude's response wasn't valid JSON: no JSON object found");
    model.retry();
    finish(model);
    EXPECT_EQ(model.phase(), Audit::Phase::ready);
    EXPECT_EQ(model.findingsText(), "2 findings");
}

TEST_F(AdvisorSheetModelsTest, TheSheetsOwnRunSeesItsStopWhenTheSheetCloses) {
    auto held = std::make_shared<HeldClaudeClient>();
    // Has to outlive the model: a promise destroyed unset makes its future ready with an error,
    // which would end the hold before the stop is seen.
    std::promise<void> never;
    held->release = never.get_future().share();
    auto sent = held->sent.get_future();
    {
        Audit model(app_, auditServices(held));
        model.start();
        // Without this wait the sheet could close before the call had begun, and the client would
        // have no chance to see the stop.
        ASSERT_EQ(sent.wait_for(std::chrono::seconds(10)), std::future_status::ready);
        model.close();
    }  // destroying the model waits for the run
    EXPECT_TRUE(held->sawStop);
}

TEST_F(AdvisorSheetModelsTest, ARetryEndingAfterTheCloseFillsTheCacheAndStoresNothing) {
    vantrel::testing::TemporaryHome home;
    auto cache = std::make_shared<ClaudeResponseCache>(home.home() / "cache", 86400);
    auto held = std::make_shared<HeldClaudeClient>();
    std::promise<void> release;
    held->release = release.get_future().share();
    held->inner.fail(ClaudeError::network("offline"));
    held->inner.reply(suggestionsReply({{"gratitude journal", "Fits.", 80}}));
    // The cache wraps the held client, so a reply that gets through is stored on the way back to
    // the model, whether or not the sheet is still open.
    auto cached = std::make_shared<CachedClaudeClient>(held, cache, nullptr);
    auto first = held->sent.get_future();
    {
        Suggest model(app_, "us", suggestServices(cached));
        model.start();
        ASSERT_EQ(first.wait_for(std::chrono::seconds(10)), std::future_status::ready);
        // Lets the first call through to the scripted network error, which puts the sheet in the
        // phase from which it can retry.
        release.set_value();
        finish(model);
        ASSERT_EQ(model.phase(), Suggest::Phase::failed);
        // A new promise for the second call, because the first has been used up. Replacing it is
        // possible only now, when the first run has ended and no longer touches the client.
        held->sent = std::promise<void>();
        std::promise<void> later;  // holds the retry
        // The old release is ready for good and would let the retry straight through, so the new
        // one must be in place before retry().
        held->release = later.get_future().share();
        auto second = held->sent.get_future();
        model.retry();
        ASSERT_EQ(second.wait_for(std::chrono::seconds(10)), std::future_status::ready);
        // Closing before releasing is the point of the test: the reply can only arrive at a sheet
        // that has already closed.
        model.close();
        later.set_value();
    }  // the retry is not waited for
    // Nothing pending means the retry has taken the second scripted answer. The cache entry is
    // written after that, on the worker, so it needs a wait of its own.
    ASSERT_TRUE(testing::processUntil([&] { return held->inner.pending() == 0; }));
    ASSERT_TRUE(testing::processUntil([&] {
        return std::distance(std::filesystem::directory_iterator(home.home() / "cache"),
                             std::filesystem::directory_iterator()) == 1;
    }));
    EXPECT_EQ(saves_, 0);
}

TEST_F(AdvisorSheetModelsTest, SuggestionsShowByRelevanceAndAddOnlyNewTerms) {
    // Holds ties at 90 and at 60, a term that is already tracked, one tracked only in another
    // country, and two pairs that differ only in case.
    claude_->reply(suggestionsReply({{"gratitude log", "a", 60},
                                     {"daily journal", "b", 90},
                                     {"mood", "c", 90},
                                     {"MOOD", "c2", 90},
                                     {"mood diary", "d", 60},
                                     {"Mood Diary", "e", 55}}));
    Suggest model(app_, "us", suggestServices(claude_));
    model.start();
    finish(model);
    ASSERT_EQ(model.phase(), Suggest::Phase::ready);
    // The count covers tracked keywords of every country, here one in "us" and one in "de", while
    // the country at the end is the sheet's own.
    EXPECT_EQ(model.contextSummary(), "context: 2 tracked keywords · 1 competitor · US");
    std::vector<std::string> order;
    for (const auto& suggestion : model.displayOrder())
        order.push_back(suggestion.term);
    // Relevance decides first. Ties do not follow the reply: at 60 "gratitude log" came first in
    // it but is shown after "mood diary", and at 90 "daily journal" falls behind "mood". Terms
    // that differ only in case, "mood" and "MOOD", do keep their reply order.
    EXPECT_EQ(order, (std::vector<std::string>{"mood", "MOOD", "daily journal", "mood diary", "gratitude log",
                                               "Mood Diary"}));

    EXPECT_TRUE(model.isAlreadyTracked("daily journal"));  // by case, in this country
    EXPECT_FALSE(model.isAlreadyTracked("mood"));          // tracked only in another country
    // Toggling a tracked term does nothing, so it can never get into the selection.
    model.toggle("daily journal");
    EXPECT_TRUE(model.selected().empty());
    for (const auto* term : {"mood", "MOOD", "mood diary", "Mood Diary", "gratitude log"})
        model.toggle(term);
    // A second toggle takes the term out again: five minus one leaves four. The selection tells
    // case apart, so "mood" and "MOOD" count as two here and are merged only when added.
    model.toggle("gratitude log");
    EXPECT_EQ(model.selectedText(), "4 selected");

    saveFails_ = true;
    // A failed save must keep the selection, so the user can try again without ticking everything
    // anew, and must show the text of the exception.
    EXPECT_FALSE(model.addSelected());
    EXPECT_EQ(model.selected().size(), 4u);
    EXPECT_NE(model.saveError().indexOf("database is locked"), -1);

    saveFails_ = false;
    EXPECT_TRUE(model.addSelected());
    // One failed attempt and one successful one: the whole selection goes to the store in a single
    // call, not one call for each term.
    EXPECT_EQ(saves_, 2);
    ASSERT_EQ(tracked_.size(), 4u);  // "mood" and "MOOD" add one, the diaries one
    for (std::size_t i = 2; i < tracked_.size(); ++i) {
        EXPECT_EQ(tracked_[i].country, "us");
        EXPECT_EQ(tracked_[i].notes, "Suggested by Kestrio");
        EXPECT_EQ(tracked_[i].app, "app");
    }
}

// The sheets over the standard AI stack (its day-long reply cache in the application's folder) and a
// stand-in AI service: a reply the advisor cannot use is never kept, so "Try again" asks again.
class AdvisorRetryTest : public AdvisorSheetModelsTest {
protected:
    static constexpr const char* secret = "stand-in-secret";
    vantrel::testing::TemporaryHome home_;
    // Members are built in the order they are declared, so the service must stand above url_,
    // which asks it for its address. The same secret goes to the service and to the environment,
    // so the two agree.
    vantrel::testing::StandInAIService ai_{secret};
    vantrel::testing::ScopedEnvironment loopback_{"VANTREL_ALLOW_LOOPBACK_HTTP", "1"};
    vantrel::testing::ScopedEnvironment url_{"VANTREL_AI_PROXY_URL", ai_.baseURL()};
    vantrel::testing::ScopedEnvironment secret_{"VANTREL_AI_PROXY_SECRET", secret};

    template <class Services>
    Services standardStack(Services services) {
        services.makeAIStack = makeStandardAdvisorStack;
        return services;
    }
};

struct UnusableReply {
    // Names the case in the output when an expectation fails.
    const char* what;
    std::string content;
};

class AuditRetry : public AdvisorRetryTest, public ::testing::WithParamInterface<UnusableReply> {};

TEST_P(AuditRetry, TryAgainReachesTheAIAfterAReplyTheAdvisorCannotUse) {
    ai_.reply(GetParam().content);
    ai_.reply(auditReply(64, 1));
    Audit model(app_, standardStack(auditServices(claude_)));
    model.start();
    finish(model);
    ASSERT_EQ(model.phase(), Audit::Phase::failed) << GetParam().what;
    model.retry();
    finish(model);
    EXPECT_EQ(model.phase(), Audit::Phase::ready) << model.failureMessage().toStdString();
    EXPECT_EQ(model.report()->healthScore, 64);
    // Two arrivals prove that the retry went out. Had the unusable reply been kept, the second run
    // would have read it back, failed again and left the count at one.
    EXPECT_EQ(ai_.arrivals().size(), 2u);
}

// The replies fail at different depths: no JSON at all, only whitespace, an object whose closing
// brace is lost because the full text is longer than 60 characters, and well-formed JSON whose
// score is not a whole number.
INSTANTIATE_TEST_SUITE_P(
    Replies, AuditRetry,
    ::testing::Values(UnusableReply{"prose", "I think the listing is fine overall."},
                      UnusableReply{"blank", "  \n "},
                      UnusableReply{"cut off at the token limit", auditReply(70, 3).substr(0, 60)},
                      UnusableReply{"a fractional score",
                                    R"({"summary":"Fine.","health_score":72.5,"findings":[]})"}));

TEST_F(AdvisorRetryTest, SuggestionsTryAgainReachesTheAIAfterAFractionalRelevance) {
    // Valid JSON with a relevance of 80.5: the run must fail, not round the number or show an
    // empty list.
    ai_.reply(R"({"suggestions":[{"term":"mood log","rationale":"r","relevance":80.5}]})");
    ai_.reply(suggestionsReply({{"mood log", "r", 80}}));
    Suggest model(app_, "us", standardStack(suggestServices(claude_)));
    model.start();
    finish(model);
    ASSERT_EQ(model.phase(), Suggest::Phase::failed);
    model.retry();
    finish(model);
    ASSERT_EQ(model.phase(), Suggest::Phase::ready);
    EXPECT_EQ(model.suggestions().size(), 1u);
    EXPECT_EQ(ai_.arrivals().size(), 2u);
    // The usable reply is kept: the same request is answered from the cache.
    Suggest again(app_, "us", standardStack(suggestServices(claude_)));
    // Nothing was added in between, so the keywords and the context, and with them the request,
    // are the same as before. No third reply is scripted either, so the answer has to come from
    // the cache.
    again.start();
    finish(again);
    EXPECT_EQ(again.phase(), Suggest::Phase::ready);
    EXPECT_EQ(ai_.arrivals().size(), 2u);
}

TEST_F(AdvisorSheetModelsTest, SuggestedTermsAreTrimmedBlankOnesDroppedAndTrackedOnesSeen) {
    // The stored term carries blanks of its own, so the comparison has to trim the tracked side as
    // well as the suggested one.
    tracked_.push_back(TrackedKeyword("k3", " gratitude \n", "us", "", {}, {}, std::string("app")));
    claude_->reply(suggestionsReply({{"   ", "a", 90},
                                     {"", "b", 90},
                                     {" journal \n", "c", 80},
                                     {"daily journal\t", "d", 70},
                                     {"Gratitude", "e", 60}}));
    Suggest model(app_, "us", suggestServices(claude_));
    model.start();
    finish(model);
    ASSERT_EQ(model.phase(), Suggest::Phase::ready);
    std::vector<std::string> terms;
    for (const auto& suggestion : model.suggestions())
        terms.push_back(suggestion.term);
    // Trimming comes before the blank test, so "   " is dropped just like the empty term. Letter
    // case is left alone: "Gratitude" keeps its capital.
    EXPECT_EQ(terms, (std::vector<std::string>{"journal", "daily journal", "Gratitude"}));
    EXPECT_TRUE(model.isAlreadyTracked("daily journal"));
    EXPECT_TRUE(model.isAlreadyTracked("Gratitude"));  // tracked as " gratitude \n"
    for (const auto& term : terms)
        model.toggle(term);
    // All three were toggled, but two are tracked and refuse it.
    EXPECT_EQ(model.selected(), std::set<std::string>{"journal"});
    EXPECT_TRUE(model.addSelected());
    // The trimmed form is what gets stored, not the " journal \n" of the reply.
    EXPECT_EQ(tracked_.back().term, "journal");
}

TEST(SuggestKeywordsTextsTest, SummaryWordsAndRelevanceColours) {
    // Zero takes the plural, only one the singular, and the country code is written in capitals.
    EXPECT_EQ(Suggest::summaryLine(1, 0, "gb"), "context: 1 tracked keyword · 0 competitors · GB");
    EXPECT_EQ(Suggest::summaryLine(0, 1, "us"), "context: 0 tracked keywords · 1 competitor · US");
    // Both sides of each edge: success from 75, warning from 45 to 74, and the secondary tone
    // below that.
    for (const auto& [relevance, tone] :
         std::vector<std::pair<std::int64_t, ListingTone>>{{75, ListingTone::success},
                                                           {74, ListingTone::warning},
                                                           {45, ListingTone::warning},
                                                           {44, ListingTone::secondary}})
        EXPECT_EQ(Suggest::relevanceTone(relevance), tone) << relevance;
    // The fill is the relevance as a percentage of the width, held at 0 from below but not limited
    // above: 150 on a width of 80 gives 80·150/100 = 120.
    EXPECT_EQ(Suggest::relevanceFill(-5, 80), 0);
    EXPECT_EQ(Suggest::relevanceFill(150, 80), 120);
}

}  // namespace
}  // namespace vantrel::app
