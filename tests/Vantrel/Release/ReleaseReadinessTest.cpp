// The release readiness over a real metadata controller and a fake App Store Connect: what the build
// check reads, when it reads again, the reading a pull makes along, and its stop.
#include "Vantrel/Release/ReleaseReadiness.hpp"

#include "Core/Client/ASCError.hpp"
#include "Core/Stores/ContextsStore.hpp"
#include "tests/Vantrel/Release/ReviewSubmissionSupport.hpp"
#include "tests/support/StoreNews.hpp"

namespace vantrel::app::testing {
namespace {

using vantrel::testing::FakeASCClient;
using Builds = std::vector<ASCResource<BuildAttributes>>;

// Every test but the pull one gets its objects from selecting(). settle() makes a read of its own,
// as the notice test counts, so an expected number of reads has to allow for one per settle().
class BuildStatusTest : public ReviewSubmissionFixture {
protected:
    // The two contexts differ in version, 2.1 against 2.0, so the marketingVersion of a request
    // tells which of them was read for.
    const PlatformContext next{ASCPlatform::iOS, AppStoreVersionStateClass::editable, "2.1",
                               "PREPARE_FOR_SUBMISSION", "v1"};
    const PlatformContext live{ASCPlatform::iOS, AppStoreVersionStateClass::live, "2.0", "READY_FOR_SALE",
                               "v0"};

    // The readiness is declared last and so destroyed first, while the controller it was made from
    // is still held here.
    struct Selected {
        std::shared_ptr<MetadataController> controller;
        std::unique_ptr<ReleaseReadiness> readiness;
    };

    // An absent encryption value stands for a question nobody has answered. An explicit false is
    // an answer, and the compliance cases depend on that difference.
    static ASCResource<BuildAttributes> build(std::string id, std::optional<std::string> state,
                                              std::optional<bool> encryption = std::nullopt) {
        ASCResource<BuildAttributes> resource{std::move(id), "builds", {}};
        resource.attributes.processingState = std::move(state);
        resource.attributes.usesNonExemptEncryption = encryption;
        return resource;
    }
    // The fake is replaced first, so call counts start from zero. The contexts are saved before
    // the controller is made, because the saved selection decides which context the test starts
    // in.
    Selected selecting(const PlatformContext& context) {
        fake = std::make_shared<FakeASCClient>();
        const ManagedApp app = makeApp();
        ContextsStore(root).save({next, live}, context.id());
        std::shared_ptr<MetadataController> controller = makeController(app);
        auto readiness = makeReadiness(controller);
        return {std::move(controller), std::move(readiness)};
    }
};

// Readiness and compliance look at different builds. In the first case b3 is still processing, b2
// is valid and its false counts as answered: true, true. In the second, b2 is the newest valid
// build and has no answer, so the older b1's true doesn't help: true, false. In the third nothing
// is valid, so readiness is false and compliance has no build to speak of: nullopt.
TEST_F(BuildStatusTest, ReadyFromAnyValidBuildAndComplianceFromTheNewestValid) {
    struct Case {
        Builds builds;
        std::optional<bool> ready;
        std::optional<bool> compliance;
    };
    for (const auto& c :
         {Case{{build("b3", "PROCESSING"), build("b2", "VALID", false), build("b1", "VALID")}, true, true},
          Case{{build("b2", "VALID"), build("b1", "VALID", true)}, true, false},
          Case{{build("b2", "PROCESSING"), build("b1", "FAILED"), build("b0", std::nullopt)},
               false,
               std::nullopt}}) {
        auto [controller, readiness] = selecting(next);
        // The case is captured by copy, so the handler the fake keeps doesn't depend on the loop's
        // reference.
        fake->setHandler<Builds>("getRecentBuilds", [c](const JSON&) { return c.builds; });
        settle(*readiness);
        EXPECT_EQ(readiness->editableBuildIsReady(), c.ready);
        EXPECT_EQ(readiness->editableBuildComplianceAnswered(), c.compliance);
        ASSERT_TRUE(readiness->reviewInfo());
        EXPECT_EQ(readiness->reviewInfo()->missingContactFields.size(), 4u);  // no detail on record
        const auto call = fake->calls("getRecentBuilds").back().arguments;
        EXPECT_EQ(call["platform"], "IOS");
        EXPECT_EQ(call["marketingVersion"], "2.1");
        EXPECT_EQ(call["limit"], 10);
        // The readiness goes before the controller and both before the stored app, so the next
        // round starts afresh without live objects on a deleted app.
        readiness.reset();
        controller.reset();
        store->deleteApp("00000000-0000-4000-8000-000000000027");
    }
}

// The build is still read for a live version. Only the review detail is left out, which shows both
// as an empty reviewInfo() and as no request at all.
TEST_F(BuildStatusTest, ALiveContextAsksForNoReviewDetail) {
    auto [controller, readiness] = selecting(live);
    fake->setHandler<Builds>("getRecentBuilds",
                             [this](const JSON&) { return Builds{build("b1", "VALID", true)}; });
    settle(*readiness);
    EXPECT_EQ(readiness->editableBuildIsReady(), true);
    EXPECT_FALSE(readiness->reviewInfo());
    EXPECT_EQ(fake->callCount("getAppStoreReviewDetail"), 0u);
}

TEST_F(BuildStatusTest, AFailedReviewDetailClearsEverything) {
    auto [controller, readiness] = selecting(next);
    fake->setHandler<Builds>("getRecentBuilds",
                             [this](const JSON&) { return Builds{build("b1", "VALID", true)}; });
    settle(*readiness);
    // The values have to be there first, otherwise the checks for empty ones below would pass
    // without anything having been cleared.
    ASSERT_EQ(readiness->editableBuildIsReady(), true);
    // Only the detail request fails; the builds handler still answers with a valid build. The
    // build values go all the same, so no half of an older reading stays on show.
    fake->setFailure("getAppStoreReviewDetail", ASCError::httpStatus(500, std::nullopt));
    settle(*readiness);
    EXPECT_FALSE(readiness->editableBuildIsReady());
    EXPECT_FALSE(readiness->editableBuildComplianceAnswered());
    EXPECT_FALSE(readiness->reviewInfo());
}

TEST_F(BuildStatusTest, TheBuildAttachedNoticeOfThisAppRefreshes) {
    auto [controller, readiness] = selecting(next);
    settle(*readiness);
    const auto before = fake->callCount("getRecentBuilds");
    // Neither another app's ID nor an empty notice may cause a read.
    storeChanges.announceBuildAttached({"999", "v1", "IOS"});
    storeChanges.announceBuildAttached({});
    settle(*readiness);
    EXPECT_EQ(fake->callCount("getRecentBuilds"), before + 1);  // only the settle's own
    storeChanges.announceBuildAttached({"100", "v1", "IOS"});
    settle(*readiness);
    EXPECT_GE(fake->callCount("getRecentBuilds"), before + 2);

    auto app = *store->app(controller->app().id);  // an ID set after start-up is the one compared
    app.appStoreId = "200";
    store->save(app);
    storeChanges.committed(vantrel::testing::batchOf("ManagedApp"));
    // The new ID reaches the controller through the event loop, so the notice for 200 must wait
    // until the controller holds it.
    ASSERT_TRUE(processUntil([&] { return controller->app().appStoreId == "200"; }));
    const auto afterChange = fake->callCount("getRecentBuilds");
    storeChanges.announceBuildAttached({"200", "v1", "IOS"});
    settle(*readiness);
    // One read is settle()'s own, so the count has to rise by at least one more.
    EXPECT_GE(fake->callCount("getRecentBuilds"), afterChange + 2);
}

TEST_F(BuildStatusTest, SelectingAnotherContextClearsTheBuildStateAndReadsItAgain) {
    auto [controller, readiness] = selecting(next);
    fake->setHandler<Builds>("getRecentBuilds",
                             [this](const JSON&) { return Builds{build("b1", "VALID", true)}; });
    settle(*readiness);
    ASSERT_EQ(readiness->editableBuildIsReady(), true);
    const auto before = fake->callCount("getRecentBuilds");

    controller->selectContext("IOS-live");
    // No events have run since the selection, so the old values are cleared inside selectContext()
    // itself. Otherwise the live version would show the editable one's state until the new read
    // came back.
    EXPECT_FALSE(readiness->editableBuildIsReady());
    EXPECT_FALSE(readiness->reviewInfo());
    ASSERT_TRUE(processUntil([&] { return readiness->editableBuildIsReady().has_value(); }));
    // Exactly one read follows the selection; settle() isn't used here because it would add its
    // own.
    EXPECT_EQ(fake->callCount("getRecentBuilds"), before + 1);
    EXPECT_EQ(fake->calls("getRecentBuilds").back().arguments["marketingVersion"], "2.0");
}

TEST_F(BuildStatusTest, APullReadsTheBuildStateAlongWithItsOwnClient) {
    // The stand-in lists iOS 2.1 (editable, selected first) with no build.
    std::shared_ptr<MetadataController> controller = makeController(makeApp());
    const auto readiness = makeReadiness(controller);
    // Taken after both objects exist, so the difference at the end counts the pull alone.
    const int clientsBefore = clientsMade;

    ASSERT_TRUE(pullAndWait(*controller));
    EXPECT_EQ(controller->selectedContext()->id(), "IOS-editable");
    // False and not empty: the builds were read and none was valid.
    EXPECT_EQ(readiness->editableBuildIsReady(), false);
    ASSERT_TRUE(readiness->reviewInfo());
    // The pull and the build reading share one client; a second one would make this two.
    EXPECT_EQ(clientsMade, clientsBefore + 1);
}

TEST_F(BuildStatusTest, AStoppedControllerEndsItsWorkAndStartsNoMore) {
    auto [controller, readiness] = selecting(next);
    int ended = 0;
    controller->stop([&] { ++ended; });
    readiness->stop([&] { ++ended; });
    EXPECT_EQ(ended, 0);  // never from inside stop()
    ASSERT_TRUE(processUntil([&] { return ended == 2; }));
    // Counted only after both stops have reported their end, so work that was still finishing
    // isn't taken for new work.
    const auto calls = fake->calls().size();
    // A stopped controller refuses the pull by its return value, and its status stays idle.
    EXPECT_FALSE(controller->pull(std::function<void()>{}));
    settle(*readiness);
    EXPECT_EQ(fake->calls().size(), calls);
    EXPECT_EQ(controller->status(), Status::idle());
}

}  // namespace
}  // namespace vantrel::app::testing
