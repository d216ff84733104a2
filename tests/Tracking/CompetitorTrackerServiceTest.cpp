#include "Core/Tracking/CompetitorTrackerService.hpp"

#include <gtest/gtest.h>

#include "tests/PublicStore/PublicStoreTesting.hpp"
#include "tests/Tracking/TrackingTestSupport.hpp"
#include "tests/support/ManualClock.hpp"

namespace vantrel {
namespace {

using testing::at;
using testing::kAppID;
using testing::ok;

// The review count is text here and has to arrive as the number 830. It differs from the lookup's
// 1200, so a mix-up of the two sources would show.
constexpr const char* kPage = R"(<html><script id="software-application" type="application/ld+json">
{"aggregateRating":{"ratingValue":4.2,"reviewCount":"830"}}</script><p class="subtitle">Plan your day</p></html>)";

// Without a seller the answer still has artistName, which the snapshot then uses as the seller's
// name.
std::string lookupBody(const std::string& name, bool withSeller = true) {
    JSON app{{"trackId", 42},
             {"trackName", name},
             {"artistName", "Rival Labs"},
             {"primaryGenreName", "Productivity"},
             {"averageUserRating", 4.5},
             {"userRatingCount", 1200},
             {"description", "Lists."},
             {"releaseNotes", "Fixes."},
             {"version", "3.2"},
             {"releaseDate", "2020-01-01T00:00:00Z"},
             {"currentVersionReleaseDate", "2026-03-04T05:06:07Z"},
             {"price", 2.99},
             {"currency", "EUR"}};
    if (withSeller)
        app["sellerName"] = "Rival GmbH";
    return JSON{{"resultCount", 1}, {"results", JSON::array({app})}}.dump();
}

class CompetitorTrackerTest : public ::testing::Test, protected testing::TrackingStore {
protected:
    testing::PublicStoreStandIn standIn;
    // Gives add its creation time, 7. A refresh is passed its own time, 9, so the tests can tell
    // which of the two was used.
    std::shared_ptr<testing::ManualClock> clock = std::make_shared<testing::ManualClock>(at(7));
    CompetitorTrackerService service{ITunesSearchClient(standIn.http, standIn.base()),
                                     AppStoreHTMLScraper(standIn.http, "UA", standIn.base()), clock};
    ManagedApp app = testing::trackingApp(kAppID);

    // The lookup answer stays in place on the server, so a later refresh gets the same listing
    // unless the test replaces it.
    TrackedCompetitor added() {
        standIn.server.on("GET", "/lookup", ok(lookupBody("Rival")));
        return service.add("42", "GB", "", app, store);
    }
};

TEST_F(CompetitorTrackerTest, AddLooksTheTrimmedIdUpAndStoresTheStoresName) {
    standIn.server.on("GET", "/lookup", ok(lookupBody("Rival")));
    const auto competitor = service.add(" 42\n", "GB", "watch pricing", app, store);
    // The id is trimmed and the country lower-cased before the request, not merely before saving.
    EXPECT_EQ(standIn.server.requests().at(0).query, "id=42&country=gb");
    EXPECT_EQ(competitor.appStoreId, "42");
    EXPECT_EQ(competitor.country, "gb");
    EXPECT_EQ(competitor.displayName, "Rival");
    EXPECT_EQ(competitor.notes, "watch pricing");
    EXPECT_EQ(competitor.createdAt, at(7));
    // Compares the whole record read back from the store with the returned one, so each compared
    // field has to survive saving.
    EXPECT_EQ(TrackedCompetitor::forApp(store, kAppID), std::vector<TrackedCompetitor>{competitor});
    // Adding uses the lookup for the name only; the first snapshot comes with the first refresh.
    EXPECT_TRUE(competitor.snapshots(store).empty());

    service.add("42", "gb", "", app, store);  // no check for an existing one
    EXPECT_EQ(TrackedCompetitor::forApp(store, kAppID).size(), 2u);
}

TEST_F(CompetitorTrackerTest, AddThrowsLookupAndStoreFailuresAndStoresNothing) {
    standIn.server.on("GET", "/lookup", ok(R"({"resultCount":0,"results":[]})"));
    EXPECT_EQ(testing::errorOf<ASOError>([&] { service.add("7", "us", "", app, store); }),
              ASOError::appNotFound("7"));
    EXPECT_TRUE(TrackedCompetitor::forApp(store, kAppID).empty());

    standIn.server.on("GET", "/lookup", ok(lookupBody("Rival")));
    // The store does not hold this app. The lookup succeeds, so the error can only come from
    // saving the competitor.
    const auto unknownApp = testing::trackingApp("3f1e2d3c-4b5a-4968-8776-655443322111");
    EXPECT_THROW(service.add("42", "us", "", unknownApp, store), StoreError);
}

TEST_F(CompetitorTrackerTest, RefreshCombinesTheLookupWithTheProductPage) {
    auto competitor = added();
    // Replaces the name given when the competitor was added, so the checks below can see that a
    // refresh updates it.
    standIn.server.on("GET", "/lookup", ok(lookupBody("Rival Pro")));
    standIn.server.on("GET", "/gb/app/id42", ok(kPage, "text/html"));
    const auto snapshot = service.refresh(competitor, store, at(9));
    ASSERT_TRUE(snapshot);
    EXPECT_EQ(snapshot->capturedAt, at(9));
    EXPECT_EQ(snapshot->name, "Rival Pro");
    EXPECT_EQ(snapshot->sellerName, "Rival GmbH");
    EXPECT_EQ(snapshot->primaryGenre, "Productivity");
    EXPECT_EQ(snapshot->averageRating, 4.5);
    EXPECT_EQ(snapshot->ratingCount, 1200);
    EXPECT_EQ(snapshot->appDescription, "Lists.");
    EXPECT_EQ(snapshot->releaseNotes, "Fixes.");
    EXPECT_EQ(snapshot->version, "3.2");
    EXPECT_EQ(snapshot->lastUpdateDate, "2026-03-04T05:06:07Z");
    EXPECT_EQ(snapshot->price, 2.99);
    EXPECT_EQ(snapshot->currency, "EUR");
    EXPECT_EQ(snapshot->subtitle, "Plan your day");
    EXPECT_EQ(snapshot->aggregateRatingCount, 830);
    EXPECT_FALSE(snapshot->htmlFetchFailed);
    EXPECT_EQ(competitor.displayName, "Rival Pro");
    // The new name has to reach both the caller's object and the stored row, or the two would
    // disagree until the next load.
    EXPECT_EQ(TrackedCompetitor::find(store, competitor.id)->displayName, "Rival Pro");
    EXPECT_EQ(competitor.latestSnapshot(store), snapshot);
}

TEST_F(CompetitorTrackerTest, APageFailureStillGivesASnapshot) {
    auto competitor = added();
    // Drops the seller as well, so this case covers both the failed page and the fallback to
    // "Rival Labs".
    standIn.server.on("GET", "/lookup", ok(lookupBody("Rival", false)));
    standIn.server.on("GET", "/gb/app/id42", testing::status(500));
    const auto snapshot = service.refresh(competitor, store, at(9));
    ASSERT_TRUE(snapshot);
    EXPECT_TRUE(snapshot->htmlFetchFailed);
    EXPECT_EQ(snapshot->subtitle, std::nullopt);
    EXPECT_EQ(snapshot->aggregateRatingCount, std::nullopt);
    EXPECT_EQ(snapshot->sellerName, "Rival Labs");
    EXPECT_EQ(snapshot->version, "3.2");
    // The incomplete snapshot is stored like a full one; the flag is what tells a failed page from
    // a page without a subtitle.
    EXPECT_EQ(competitor.snapshots(store).size(), 1u);
}

TEST_F(CompetitorTrackerTest, ALookupFailureChangesNothing) {
    auto competitor = added();
    // Two ways to have no listing: an HTTP error, and a successful answer with no app in it.
    // Unlike add, refresh reports both as an empty result instead of throwing.
    for (auto answer : {testing::status(503), ok(R"({"resultCount":0,"results":[]})")}) {
        standIn.server.on("GET", "/lookup", answer);
        EXPECT_EQ(service.refresh(competitor, store, at(9)), std::nullopt);
    }
    EXPECT_EQ(competitor.displayName, "Rival");
    EXPECT_TRUE(competitor.snapshots(store).empty());
    for (const auto& request : standIn.server.requests())
        EXPECT_NE(request.path, "/gb/app/id42");  // no page fetch without a listing
}

TEST_F(CompetitorTrackerTest, RefreshThrowsStoreFailures) {
    auto competitor = added();
    // Removes the row while the caller's object keeps its id. The lookup and the page both
    // succeed, so what fails is the save, and that is thrown rather than turned into an empty
    // result.
    TrackedCompetitor::remove(store, competitor.id);
    standIn.server.on("GET", "/gb/app/id42", ok(kPage, "text/html"));
    EXPECT_THROW(service.refresh(competitor, store, at(9)), StoreError);
}

}  // namespace
}  // namespace vantrel
