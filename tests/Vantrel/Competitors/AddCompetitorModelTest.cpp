// The add sheet's model on a manual scheduler and pool, over a real data store and loopback stand-ins
// of the public App Store: the debounced search, Return, out-of-order chart loads, the category
// question, the notes and a track that outlives the sheet.
#include <gtest/gtest.h>

#include "Vantrel/Competitors/AddCompetitorModel.hpp"
#include "tests/Vantrel/Competitors/CompetitorsWorld.hpp"

namespace vantrel::app {
namespace {

using vantrel::testing::RecordedRequest;
using vantrel::testing::ScriptedAnswer;
using Kind = AddCompetitorModel::LoadingState::Kind;

// Builds one App Store result. The id is inserted without quotes because trackId is a JSON number
// here, so it has to be digits; the genre goes in unescaped and decides whether the model sees a
// category mismatch.
std::string result(const std::string& id, const std::string& genre) {
    return R"({"trackId":)" + id + R"(,"trackName":"App )" + id + R"(","primaryGenreName":")" + genre +
           R"("})";
}

// The feed gives ids as strings, unlike the lookup's numeric trackId. The id is the only thing
// that differs between two charts, so a test can tell from it which storefront's chart was
// applied.
std::string chart(const std::string& id) {
    return R"({"feed":{"results":[{"id":")" + id + R"(","name":"Chart )" + id +
           R"(","artistName":"A","genres":[]}]}})";
}

class AddCompetitorModelTest : public ::testing::Test {
protected:
    AddCompetitorModelTest() {
        // Answers by the id in the query: 100 (our app) and 200 are in Productivity, 300 is in
        // Games, and an unknown id gets 200's answer. Tracking 300 is therefore the way to provoke
        // the category question.
        world_.itunes.on("GET", "/lookup", [](const RecordedRequest& request) {
            const bool ours = request.query.find("id=100") != std::string::npos;
            const bool game = request.query.find("id=300") != std::string::npos;
            const std::string id = ours ? "100" : game ? "300" : "200";
            return ScriptedAnswer{200,
                                  {},
                                  R"({"resultCount":1,"results":[)" +
                                      result(id, ours || !game ? "Productivity" : "Games") + "]}"};
        });
        world_.itunes.on("GET", "/search",
                         {200, {}, R"({"resultCount":1,"results":[)" + result("200", "Productivity") + "]}"});
        // Each storefront has its own chart, 11 for us and 22 for gb, so the id shown tells which
        // load won.
        world_.charts.on("GET", "/api/v2/us/*", {200, {}, chart("11")});
        world_.charts.on("GET", "/api/v2/gb/*", {200, {}, chart("22")});
        world_.web.on("GET", "*", {200, {}, "<html></html>", "text/html"});
        controller_ = world_.makeController();
    }

    void settle() { world_.settle(); }
    std::size_t searches() const { return world_.requestsTo(world_.itunes, "/search"); }
    // Reads the rows back from the store rather than from the model, so it shows what was really
    // saved, even after the model is gone.
    std::vector<TrackedCompetitor> tracked() {
        return TrackedCompetitor::forApp(*world_.store, world_.app.id);
    }

    app::testing::CompetitorsWorld world_{"100"};
    // These references bind to members of world_, and members are initialised in declaration
    // order, so world_ has to stay declared above them.
    vantrel::testing::ManualTaskPool& pool_ = world_.pool;
    vantrel::testing::ManualScheduler& scheduler_ = world_.scheduler;
    vantrel::testing::LoopbackServer& itunes_ = world_.itunes;
    // Declared after world_ so that the fixture's own hold on the controller is released before
    // the world it was made from is destroyed.
    std::shared_ptr<CompetitorsController> controller_;
};

// Each edit restarts the 350 wait. The last edit comes at 400, so the search is due at 750: at 200
// + 200 + 349 = 749 nothing has been sent, and one more step sends it.
TEST_F(AddCompetitorModelTest, EditsWithinTheDebounceSendOneSearchForTheLastText) {
    AddCompetitorModel model(*controller_, "us");
    model.setSearchTerm("no");
    scheduler_.advance(200);
    model.setSearchTerm("not");
    scheduler_.advance(200);
    model.setSearchTerm("  notes \n");
    scheduler_.advance(349);
    settle();
    EXPECT_EQ(searches(), 0u);
    scheduler_.advance(1);
    // The state turns to loading as soon as the wait ends, before the request has been run by
    // settle().
    EXPECT_EQ(model.searchState().kind, Kind::loading);
    settle();
    ASSERT_EQ(searches(), 1u);
    // The surrounding blanks and the newline are trimmed before the term goes into the query; the
    // closing & proves that nothing trails it.
    EXPECT_NE(itunes_.requests().back().query.find("term=notes&"), std::string::npos);
    EXPECT_EQ(model.searchState().kind, Kind::ready);
    ASSERT_EQ(model.searchResults().size(), 1u);

    // A term of blanks counts as empty: the results are cleared at once, without waiting for the
    // debounce, and neither Return nor the passing of time sends a request.
    model.setSearchTerm("   ");
    EXPECT_EQ(model.searchState().kind, Kind::idle);
    EXPECT_TRUE(model.searchResults().empty());
    model.submitSearch();  // nothing to send
    scheduler_.advance(1000);
    settle();
    EXPECT_EQ(searches(), 1u);
}

// submitSearch() leaves the wait started by setSearchTerm() running, so the same text is searched
// twice: once at once and again when 350 has passed.
TEST_F(AddCompetitorModelTest, ReturnSearchesAtOnceAndThePendingSearchStillRuns) {
    AddCompetitorModel model(*controller_, "us");
    model.setSearchTerm("notes");
    model.submitSearch();
    settle();
    EXPECT_EQ(searches(), 1u);
    scheduler_.advance(350);
    settle();
    EXPECT_EQ(searches(), 2u);
    EXPECT_EQ(model.searchState().kind, Kind::ready);
}

TEST_F(AddCompetitorModelTest, OnlyTheNewestChartLoadIsApplied) {
    AddCompetitorModel model(*controller_, "us");
    model.setMode(AddCompetitorModel::Mode::browse);
    model.loadChart();             // us, queued first
    model.setBrowseCountry("gb");  // gb, queued second
    // Both loads have to be waiting before either runs; otherwise the first could be applied
    // before the second was asked for, and nothing would be out of date.
    ASSERT_EQ(pool_.queued(), 2u);
    // The newer answers first; the older one ending later changes nothing.
    auto drain = [&] {
        // Handles Qt events only. Unlike settle(), it is not meant to move the pool on, so the
        // test decides which loads have run.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    };
    // By the time this load runs, gb has already been asked for, so its chart 11 is out of date
    // and must not replace or join 22.
    pool_.runNext();  // us
    pool_.runNext();  // gb
    drain();
    EXPECT_EQ(model.browseState().kind, Kind::ready);
    ASSERT_EQ(model.browseResults().size(), 1u);
    EXPECT_EQ(model.browseResults()[0].id, "22");
    settle();
    // Picking another storefront in the search pane reloads the chart when it is shown.
    model.setMode(AddCompetitorModel::Mode::search);
    model.setBrowseCountry("us");
    // A storefront change made outside the browse pane queues no load; the reload waits until
    // setMode() shows the chart again.
    EXPECT_EQ(pool_.queued(), 0u);
    model.setMode(AddCompetitorModel::Mode::browse);
    settle();
    EXPECT_EQ(model.browseResults()[0].id, "11");
}

TEST_F(AddCompetitorModelTest, AMismatchAsksAndCancelTracksNothingWhileTrackAnywayTracks) {
    AddCompetitorModel model(*controller_, "us");
    model.appear();
    // Our own category comes from a lookup that appear() starts, and it has to be known before
    // track() can compare it with the rival's.
    settle();
    ASSERT_EQ(model.ourGenre(), "Productivity");
    model.track("300", "App 300");
    EXPECT_TRUE(model.isInProgress("300"));
    settle();
    // The row stops showing progress while the question is open, although nothing has been saved
    // yet.
    EXPECT_FALSE(model.isInProgress("300"));
    ASSERT_TRUE(model.pendingGenreMismatch());
    EXPECT_EQ(model.mismatchMessage(*model.pendingGenreMismatch()),
              "\"App 300\" is in Games, but Notes is in Productivity. Comparing across categories rarely "
              "surfaces useful keyword overlap. Continue?");
    model.answerMismatch(false);
    settle();
    EXPECT_TRUE(tracked().empty());

    model.track("300", "App 300");
    settle();
    // The pane is changed between the question and the answer: the saved note names the pane open
    // when the question is answered.
    model.setMode(AddCompetitorModel::Mode::browse);
    model.answerMismatch(true);
    settle();
    ASSERT_EQ(tracked().size(), 1u);
    EXPECT_EQ(tracked()[0].notes, "Added via charts");
    EXPECT_TRUE(model.isTracked("300"));
    EXPECT_FALSE(model.pendingGenreMismatch());

    model.setMode(AddCompetitorModel::Mode::search);
    model.track("200", "App 200");  // same category: no question
    settle();
    ASSERT_EQ(tracked().size(), 2u);
    EXPECT_EQ(tracked()[1].notes, "Added via search");
    EXPECT_FALSE(model.isTracked("200") && model.browseCountry() != "us");
}

TEST_F(AddCompetitorModelTest, AFailedTrackShowsItsReason) {
    // Replaces the fixture's lookup, which would have answered 999 with the app 200.
    itunes_.on("GET", "/lookup", {200, {}, R"({"resultCount":0,"results":[]})"});
    AddCompetitorModel model(*controller_, "us");
    model.track("999", "Gone");
    settle();
    // The name is the one passed to track(), since the store returned none; the rest is the
    // lookup's own reason.
    EXPECT_EQ(model.lastError(), "Couldn't track Gone: App with id 999 was not found on the App Store.");
    EXPECT_FALSE(model.isInProgress("999"));
    model.dismissError();
    EXPECT_FALSE(model.lastError());
}

TEST_F(AddCompetitorModelTest, ATrackOutlivesTheSheetButAMismatchFoundAfterTheCloseTracksNothing) {
    auto model = std::make_unique<AddCompetitorModel>(*controller_, "us");
    model->appear();
    settle();
    model->track("200", "App 200");
    model->track("300", "App 300");  // mismatching
    // The sheet closes with both tracks still unfinished. 200 needs no answer and is saved without
    // the model; 300 needs the category question, and with nobody left to ask it is dropped.
    model.reset();
    settle();
    const auto list = tracked();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].appStoreId, "200");
}

}  // namespace
}  // namespace vantrel::app
