// The comparison's and the stacked view's loads: what is requested in which storefront, and what each
// failure leaves.
#include <fstream>

#include <gtest/gtest.h>

#include "Core/Stores/BookmarkResolver.hpp"
#include "Vantrel/Competitors/ComparisonModel.hpp"
#include "Vantrel/Competitors/StackedComparisonModel.hpp"
#include "tests/Vantrel/Competitors/CompetitorsWorld.hpp"

namespace vantrel::app {
namespace {

using namespace std::chrono;
using vantrel::testing::ScriptedAnswer;

// Fixed, because the stacked model's rivalScreenshots() is asked by the competitor's id.
const std::string rivalID = "00000000-0000-4000-8000-0000000000c1";

// Lists the given number of https screenshots and then one file address that must never be loaded:
// 2 gives 0.png, 1.png and the file entry. The file entry follows a comma, so shots has to be at
// least 1 for valid JSON.
std::string lookupWithShots(const std::string& id, int shots) {
    std::string urls;
    for (int n = 0; n < shots; ++n)
        urls +=
            std::string(n ? "," : "") + "\"https://cdn.example/" + id + "/" + std::to_string(n) + ".png\"";
    return R"({"resultCount":1,"results":[{"trackId":)" + id + R"(,"trackName":"App )" + id +
           R"(","description":"Ours","screenshotUrls":[)" + urls + R"(,"file:///etc/passwd"]}]})";
}

TEST(ComparisonModel, WithoutAnAppStoreIdNothingIsRequested) {
    // A world made without an argument has an app with no App Store id.
    app::testing::CompetitorsWorld world;
    auto controller = world.makeController();
    ComparisonModel model(*controller, world.track(rivalID, "200", "Rival", TimePoint(seconds(1))));
    model.load();
    world.settle();
    EXPECT_EQ(model.fetchError(), ComparisonModel::noAppStoreIdMessage);
    EXPECT_FALSE(model.isLoading());
    // The check comes before any traffic: neither the lookup nor the product page is tried, and
    // the message is set without a loading state left behind.
    EXPECT_TRUE(world.itunes.requests().empty());
    EXPECT_TRUE(world.web.requests().empty());
}

TEST(ComparisonModel, AFailedLookupIsReportedAndThePageStillTriedInTheCompetitorsStorefront) {
    app::testing::CompetitorsWorld world("100");
    // An id the store doesn't know is a normal 200 answer with no results, so the failure has to
    // be read from the body, not from the status.
    world.itunes.on("GET", "/lookup", {200, {}, R"({"resultCount":0,"results":[]})"});
    world.web.on("GET", "/us/app/id100",
                 {200, {}, R"(<html><p class="subtitle">Jot</p></html>)", "text/html"});
    auto controller = world.makeController();
    ComparisonModel model(*controller, world.track(rivalID, "200", "Rival", TimePoint(seconds(1))));
    model.load();
    EXPECT_TRUE(model.isLoading());
    world.settle();
    EXPECT_EQ(model.fetchError(), "Couldn't fetch our app: App with id 100 was not found on the App Store.");
    EXPECT_FALSE(model.ourLookup());
    // The lookup and the page are separate sources: the failed lookup leaves ourLookup() empty,
    // yet the page alone is enough for a snapshot.
    ASSERT_TRUE(model.ourSnapshot());
    EXPECT_FALSE(model.isLoading());
    // The lookup asks for the same storefront as the page path /us/ above.
    EXPECT_NE(world.itunes.requests().at(0).query.find("country=us"), std::string::npos);
}

TEST(StackedComparisonModel, LocalScreenshotsWinAndEachRivalGetsItsOwnLoadableScreenshots) {
    app::testing::CompetitorsWorld world("100");
    // The screenshots are found below the bookmarked metadata folder, under screenshots/manual and
    // a locale. The app's source locale is left empty here, and en-US is still the folder read.
    const auto folder = world.home.home() / "metadata" / "screenshots" / "manual" / "en-US";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "01.png") << "png";
    world.app.metadataFolderBookmark = BookmarkResolver::makeBookmark(world.home.home() / "metadata");
    world.app.sourceLocale = "";
    // The bookmark is set on the world's copy of the app, so it has to be saved before the
    // controller and model read the store.
    world.store->save(world.app);
    world.itunes.on("GET", "/lookup", [](const vantrel::testing::RecordedRequest& request) {
        const bool ours = request.query.find("id=100") != std::string::npos;
        // The counts differ on purpose: 2 for ours against 1 local file shows which source won,
        // and 11 for the rival is one more than the tiles shown.
        return ScriptedAnswer{200, {}, lookupWithShots(ours ? "100" : "200", ours ? 2 : 11)};
    });
    world.track(rivalID, "200", "Rival", TimePoint(seconds(1)));
    auto controller = world.makeController();
    StackedComparisonModel model(*controller);
    model.load();
    world.settle();
    ASSERT_EQ(model.ourScreenshots().size(), 1u);
    EXPECT_EQ(model.ourScreenshots()[0], (folder / "01.png").string());
    // Local files replace only the screenshots; our lookup is still made and kept.
    ASSERT_TRUE(model.ourLookup());
    EXPECT_EQ(model.rivalScreenshots(rivalID).size(), 11u);  // the file address is dropped
    EXPECT_EQ(competitors::overflowTileText(model.rivalScreenshots(rivalID).size()), "+1");
    // Our product page is fetched once for the whole view.
    EXPECT_EQ(world.requestsTo(world.web, "/us/app/id100"), 1u);
}

TEST(StackedComparisonModel, WithoutAnAppStoreIdOnlyTheRivalsAreLookedUp) {
    app::testing::CompetitorsWorld world;
    world.itunes.on("GET", "/lookup", {200, {}, lookupWithShots("200", 1)});
    world.track(rivalID, "200", "Rival", TimePoint(seconds(1)));
    auto controller = world.makeController();
    StackedComparisonModel model(*controller);
    model.load();
    world.settle();
    // The single lookup is the rival's. A missing id on our side skips our lookup and page but
    // doesn't stop the rivals from loading.
    EXPECT_EQ(world.itunes.requests().size(), 1u);
    EXPECT_TRUE(world.web.requests().empty());
    EXPECT_FALSE(model.ourLookup());
    // With neither local files nor a lookup there is nothing to fall back on, so the list is empty
    // rather than an error.
    EXPECT_TRUE(model.ourScreenshots().empty());
    EXPECT_EQ(model.rivalScreenshots(rivalID).size(), 1u);
}

}  // namespace
}  // namespace vantrel::app
