/*
 * Exercises the store that hands out one session per app id and retires sessions on request, with
 * fakes in place of the real controllers. The first request for an id builds a session through the
 * factory, and later requests return the same one. Pruning takes a session out of the visible map,
 * asks its parts to stop and counts it as stopping until those parts have reported their end. The
 * fakes keep the callback from that stop request in `ended`, so a test decides when work finishes,
 * and weak pointers show when the store lets go.
 */
#include <memory>
#include <utility>

#include <gtest/gtest.h>

#include <QCoreApplication>

#include "Vantrel/Session/AppSessionStore.hpp"
#include "tests/Vantrel/LogicSupport.hpp"
#include "tests/support/FakeAppSessionFactory.hpp"
#include "tests/support/FakeMetadataController.hpp"
#include "tests/support/FakeReleaseReadiness.hpp"
#include "tests/support/FakeVersionBump.hpp"

namespace vantrel::app {
namespace {

using vantrel::testing::FakeAppSessionFactory;
using vantrel::testing::FakeMetadataController;
using vantrel::testing::FakeReleaseReadiness;
using vantrel::testing::FakeVersionBump;

ManagedApp appNamed(const std::string& id) {
    ManagedApp app;
    app.id = id;
    app.displayName = id;
    return app;
}

// The factory's lambda captures `this` and the store holds the factory's address, so an instance
// must stay where it was built. The factory is declared before the store and so is destroyed after
// it.
struct StoreWorld {
    int built = 0;
    std::weak_ptr<FakeMetadataController> last;
    FakeAppSessionFactory factory = metadataFactory();
    AppSessionStore store{&factory};

    FakeAppSessionFactory metadataFactory() {
        FakeAppSessionFactory made;
        made.metadata = [this](const ManagedApp&) {
            ++built;
            auto controller = std::make_shared<FakeMetadataController>();
            // A weak reference leaves the controller's lifetime to the store, so expired() tells
            // when it was released.
            last = controller;
            return controller;
        };
        return made;
    }
};

TEST(AppSessionStoreTest, AnAppKeepsOneSessionWithOneControllerAndItsTab) {
    StoreWorld world;
    const auto first = world.store.session(appNamed("a"));
    EXPECT_EQ(first->selectedTab, TabKind::metadata);
    first->selectedTab = TabKind::aso;
    // A request for another app in between shows that the lookup goes by app and does not just
    // return the latest session.
    world.store.session(appNamed("b"));
    const auto again = world.store.session(appNamed("a"));
    EXPECT_EQ(again, first);
    EXPECT_EQ(again->selectedTab, TabKind::aso);
    // Three calls for two apps: "a" brings the count to 1, "b" to 2, and the repeated "a" leaves
    // it there.
    EXPECT_EQ(world.built, 2) << "the second call for an app built another controller";
}

TEST(AppSessionStoreTest, APrunedSessionStopsItsControllerAndIsReleasedOnceItsWorkEnded) {
    StoreWorld world;
    world.store.session(appNamed("kept"));
    world.store.session(appNamed("gone"));
    // `last` is overwritten by each build, so it refers to the app requested last, here "gone".
    const std::weak_ptr<FakeMetadataController> gone = world.last;

    world.store.prune({"kept"});
    EXPECT_EQ(world.store.sessions().count("gone"), 0u);
    ASSERT_FALSE(gone.expired()) << "the controller went before its work ended";
    EXPECT_TRUE(gone.lock()->called("stop"));
    EXPECT_EQ(world.store.stoppingCount(), 1u);

    // The strong reference from lock() ends with this statement, so the test does not keep the
    // controller alive through the checks below.
    auto ended = std::move(gone.lock()->ended);
    ended();
    EXPECT_FALSE(gone.expired()) << "released inside the controller's own call";
    // The release needs a turn of the event loop, which lets the controller return from its own
    // callback before it is destroyed.
    QCoreApplication::processEvents();
    EXPECT_TRUE(gone.expired());
    EXPECT_EQ(world.store.stoppingCount(), 0u);
    EXPECT_EQ(world.store.sessions().count("kept"), 1u);
}

TEST(AppSessionStoreTest, APrunedSessionWaitsForBothItsControllers) {
    // Declared before the store because the controllers hold its address and may live as long as
    // the store does.
    RevenueSessionCache cache;
    std::weak_ptr<FakeMetadataController> metadata;
    std::weak_ptr<RevenueController> revenue;
    FakeAppSessionFactory factory;
    factory.metadata = [&](const ManagedApp&) {
        auto controller = std::make_shared<FakeMetadataController>();
        metadata = controller;
        return controller;
    };
    factory.revenue = [&](const ManagedApp& app) {
        RevenueController::Services services{.pool = WorkerPool::shared()};
        services.cache = &cache;
        auto controller = std::make_shared<RevenueController>(app, std::move(services));
        revenue = controller;
        return controller;
    };
    AppSessionStore store(&factory);
    EXPECT_NE(store.session(appNamed("gone"))->revenue, nullptr);
    store.prune({});
    EXPECT_EQ(store.stoppingCount(), 1u);
    // The revenue controller has nothing running and ends at once; the session waits for the other.
    app::testing::processUntil([] { return false; }, std::chrono::milliseconds(30));
    EXPECT_EQ(store.stoppingCount(), 1u);
    EXPECT_FALSE(revenue.expired());
    // With the revenue side already finished, this is the last outstanding report, so the session
    // goes on the next turn.
    auto ended = std::move(metadata.lock()->ended);
    ended();
    QCoreApplication::processEvents();
    EXPECT_EQ(store.stoppingCount(), 0u);
    EXPECT_TRUE(revenue.expired());
}

TEST(AppSessionStoreTest, TheReadinessAndTheBumpAreMadeOverTheControllerAndStoppedWithIt) {
    // Held strongly, unlike the other two, so its callback can still be reached after the prune;
    // its own release is therefore not checked here.
    std::shared_ptr<FakeMetadataController> metadata;
    std::weak_ptr<FakeReleaseReadiness> readiness;
    std::weak_ptr<FakeVersionBump> bump;
    FakeAppSessionFactory factory;
    factory.metadata = [&](const ManagedApp&) {
        metadata = std::make_shared<FakeMetadataController>();
        return metadata;
    };
    factory.readiness = [&](const std::shared_ptr<MetadataControllerInterface>& given) {
        // This relies on the metadata factory having run first, since that call assigns
        // `metadata`.
        EXPECT_EQ(given, metadata);
        auto made = std::make_shared<FakeReleaseReadiness>();
        readiness = made;
        return made;
    };
    factory.bump = [&](const std::shared_ptr<MetadataControllerInterface>& given) {
        EXPECT_EQ(given, metadata);
        auto made = std::make_shared<FakeVersionBump>(*given);
        bump = made;
        return made;
    };
    AppSessionStore store(&factory);
    {
        // The handle is scoped so that nothing in the test can keep the session's readiness and
        // bump alive past the prune.
        const auto session = store.session(appNamed("gone"));
        EXPECT_EQ(session->readiness, readiness.lock());
        EXPECT_EQ(session->bump, bump.lock());
    }
    store.prune({});
    // All three must have been asked to stop at once, not one after the other. The assertion also
    // guards the calls below, as calling an empty std::function throws.
    ASSERT_TRUE(metadata->ended && readiness.lock()->ended && bump.lock()->ended);
    // The exchange empties the slot first, so the callback runs from a temporary and not from
    // inside the object it may release.
    std::exchange(metadata->ended, nullptr)();
    std::exchange(readiness.lock()->ended, nullptr)();
    QCoreApplication::processEvents();
    EXPECT_EQ(store.stoppingCount(), 1u) << "released before the bump's work ended";
    std::exchange(bump.lock()->ended, nullptr)();
    QCoreApplication::processEvents();
    EXPECT_EQ(store.stoppingCount(), 0u);
    EXPECT_TRUE(readiness.expired());
    EXPECT_TRUE(bump.expired());
}

TEST(AppSessionStoreTest, WithoutAControllerFactoryASessionHoldsNoController) {
    AppSessionStore store;
    EXPECT_EQ(store.session(appNamed("a"))->metadata, nullptr);
    // With no part to wait for, the session is dropped at once and no event loop turn is needed
    // before the count is 0.
    store.prune({});
    EXPECT_TRUE(store.sessions().empty());
    EXPECT_EQ(store.stoppingCount(), 0u);
}

}  // namespace
}  // namespace vantrel::app
