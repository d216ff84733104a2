// Refresh all over a real data store and loopback stand-ins of the public App Store: the progress and
// the outcome, a competitor whose tracking stops during the run, and an app removed during the run.
#include <gtest/gtest.h>

#include "Core/Tracking/CompetitorSnapshot.hpp"
#include "Vantrel/Session/AppSessionStore.hpp"
#include "tests/Vantrel/Competitors/CompetitorsWorld.hpp"
#include "tests/support/FakeAppSessionFactory.hpp"

namespace vantrel::app {
namespace {

using namespace std::chrono;
using vantrel::testing::RecordedRequest;
using vantrel::testing::ScriptedAnswer;

std::string lookupBody(const std::string& id) {
    return R"({"resultCount":1,"results":[{"trackId":)" + id + R"(,"trackName":"Rival )" + id +
           R"( Live","averageUserRating":4.5}]})";
}

class CompetitorsControllerTest : public ::testing::Test {
protected:
    CompetitorsControllerTest() {
        world_.itunes.on("GET", "/lookup", [](const RecordedRequest& request) {
            if (request.query.find("id=202") != std::string::npos)
                return ScriptedAnswer{200, {}, R"({"resultCount":0,"results":[]})"};
            const auto start = request.query.find("id=") + 3;
            return ScriptedAnswer{200, {}, lookupBody(request.query.substr(start, 3))};
        });
        world_.web.on("GET", "*", {200, {}, "<html></html>", "text/html"});
        // Added oldest first, so the list (never refreshed, newest added first) runs 203, 202, 201.
        for (int n = 1; n <= 3; ++n)
            world_.track("00000000-0000-4000-8000-00000000020" + std::to_string(n), "20" + std::to_string(n),
                         "Rival " + std::to_string(n), TimePoint(seconds(1000 + n)));
    }

    std::size_t lookups() const { return world_.requestsTo(world_.itunes, "/lookup"); }

    app::testing::CompetitorsWorld world_;
};

TEST_F(CompetitorsControllerTest, ShowsEachCompetitorInTurnAndCountsTheFailedLookup) {
    auto controller = world_.makeController();
    std::vector<RefreshState> states;
    QObject::connect(controller.get(), &CompetitorsController::refreshStateChanged, controller.get(),
                     [&] { states.push_back(controller->refreshState()); });
    ASSERT_TRUE(controller->refreshAll());
    EXPECT_FALSE(controller->refreshAll());  // one run at a time
    world_.settle();
    ASSERT_EQ(states.size(), 4u);
    EXPECT_EQ(states[0], RefreshState::running(0, 3, "Rival 3"));
    EXPECT_EQ(states[1], RefreshState::running(1, 3, "Rival 2"));
    EXPECT_EQ(states[2], RefreshState::running(2, 3, "Rival 1"));
    EXPECT_EQ(states[3], RefreshState::finished(2, 1));
    EXPECT_EQ(competitors::bannerText(states[3]), "Refreshed 2, 1 failed.");
    // The refreshed ones took the store's names and moved behind the failed one.
    const auto entries = controller->entries();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].competitor.displayName, "Rival 2");
    EXPECT_FALSE(entries[0].latest);
    EXPECT_TRUE(entries[1].latest);
    EXPECT_EQ(entries[1].competitor.displayName.substr(0, 6), "Rival ");
    EXPECT_TRUE(controller->refreshAll());  // again from finished
    world_.settle();
    controller->dismissBanner();
    EXPECT_EQ(controller->refreshState(), RefreshState{});
}

TEST_F(CompetitorsControllerTest, ACompetitorDeletedDuringTheRunIsSkipped) {
    auto controller = world_.makeController();
    ASSERT_TRUE(controller->refreshAll());
    controller->stopTracking(controller->entries()[1].competitor.id);  // Rival 2, the failing one
    EXPECT_EQ(controller->entries().size(), 2u);
    world_.settle();
    EXPECT_EQ(controller->refreshState(), RefreshState::finished(2, 0));
    EXPECT_EQ(lookups(), 2u);
}

TEST_F(CompetitorsControllerTest, RemovingTheAppStopsTheRunAndReleasesItsSession) {
    vantrel::testing::FakeAppSessionFactory parts;
    parts.competitors = [this](const ManagedApp&) { return world_.makeController(); };
    AppSessionStore sessions(&parts);
    auto session = sessions.session(world_.app);
    std::weak_ptr<CompetitorsController> controller = session->competitors;
    ASSERT_TRUE(session->competitors->refreshAll());
    session.reset();
    sessions.prune({});
    EXPECT_EQ(sessions.stoppingCount(), 1u);
    world_.settle();
    EXPECT_LE(lookups(), 1u);  // the competitor in hand ends; no other starts
    EXPECT_EQ(sessions.stoppingCount(), 0u);
    EXPECT_TRUE(controller.expired());
}

}  // namespace
}  // namespace vantrel::app
