// tests/Vantrel/Competitors/CompetitorsWorld.hpp
//
// What the competitor logic tests stand on: a real data store in a temporary home holding one app,
// loopback stand-ins of the public App Store's lookup, chart and product-page hosts, and a manual pool
// and scheduler whose work runs when settle() says so.
#pragma once

#include <memory>

#include <QCoreApplication>

#include "Core/Client/CurlHTTPClient.hpp"
#include "Vantrel/Competitors/CompetitorsController.hpp"
#include "tests/support/LoopbackServer.hpp"
#include "tests/support/ManualClock.hpp"
#include "tests/support/ManualScheduler.hpp"
#include "tests/support/ManualTaskPool.hpp"
#include "tests/support/ScopedEnvironment.hpp"
#include "tests/support/TemporaryHome.hpp"

namespace vantrel::app::testing {

// Members are built from top to bottom, and that order matters: the store opens its file inside
// the home, and each base URL is read from a server that must already run. Destruction goes the
// other way, so the environment overrides go before the servers they point at.
class CompetitorsWorld {
public:
    explicit CompetitorsWorld(const std::string& appStoreId = {}) {
        app.id = "3f0c7c1e-0000-4000-8000-000000000001";
        app.slug = "notes";
        app.displayName = "Notes";
        app.bundleId = "com.example.notes";
        app.appStoreId = appStoreId;
        store->insert(app);
    }

    // Each call gives a new controller with an HTTP client of its own over the same store, clock,
    // pool and scheduler. The scheduler is passed as a plain pointer, so the world must outlive
    // the controller.
    std::shared_ptr<CompetitorsController> makeController() {
        return std::make_shared<CompetitorsController>(
            app, CompetitorsController::Services{.store = store,
                                                 .http = std::make_shared<CurlHTTPClient>(),
                                                 .clock = clock,
                                                 .pool = pool,
                                                 .scheduler = &scheduler});
    }

    // Writes straight to the store, past any controller; one that is already shown learns of the
    // row through its competitorsWritten().
    TrackedCompetitor track(const std::string& id, const std::string& appStoreId, const std::string& name,
                            TimePoint created) {
        TrackedCompetitor competitor(id, appStoreId, "us", name, "", created, app.id);
        TrackedCompetitor::insert(*store, competitor);
        return competitor;
    }

    // Runs the queued work and its deliveries until nothing is left.
    void settle() {
        // Fifty rounds bound the loop, so work that keeps queuing more cannot hang a test.
        for (int round = 0; round < 50; ++round) {
            pool.runAll();
            // Delivering a result can post further events or queue new work, hence several turns
            // here and the look at the queue only after them.
            for (int turn = 0; turn < 4; ++turn)
                QCoreApplication::processEvents();
            if (pool.queued() == 0)
                return;
        }
    }

    std::size_t requestsTo(const vantrel::testing::LoopbackServer& server, const std::string& path) const {
        std::size_t count = 0;
        // Compares the path alone, as the query is a separate field of the request.
        for (const auto& request : server.requests())
            count += request.path == path;
        return count;
    }

    vantrel::testing::TemporaryHome home;
    std::shared_ptr<CoreStore> store = std::make_shared<CoreStore>(home.home() / "store.sqlite");
    // A fixed start, so that texts such as "5 minutes ago" depend only on what a test advances.
    std::shared_ptr<vantrel::testing::ManualClock> clock =
        std::make_shared<vantrel::testing::ManualClock>(TimePoint(std::chrono::seconds(1'765'962'000)));
    vantrel::testing::ManualTaskPool pool;
    vantrel::testing::ManualScheduler scheduler;
    vantrel::testing::LoopbackServer itunes;
    vantrel::testing::LoopbackServer charts;
    vantrel::testing::LoopbackServer web;
    vantrel::testing::ScopedEnvironment loopback{"VANTREL_ALLOW_LOOPBACK_HTTP", "1"};
    vantrel::testing::ScopedEnvironment itunesBase{"VANTREL_ITUNES_BASE_URL", itunes.baseURL()};
    vantrel::testing::ScopedEnvironment chartsBase{"VANTREL_CHARTS_BASE_URL", charts.baseURL()};
    vantrel::testing::ScopedEnvironment webBase{"VANTREL_APPSTORE_WEB_BASE_URL", web.baseURL()};
    ManagedApp app;
};

}  // namespace vantrel::app::testing
