// The Reviews tab offscreen at 760 × 900 over 1,000 cached reviews (one of them 10,000 characters long)
// with a reply to every tenth: a reload after a pull stored one new review and re-classified another,
// against a floor measured in the same run, reading the 1,000 reviews from the store. Reports the
// reload's milliseconds (the goal is under 100 in the release build) and its ratio to the floor.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

#include <QCoreApplication>

#include "Core/Tracking/CachedReview.hpp"
#include "Vantrel/Foundation/AppSettings.hpp"
#include "Vantrel/Foundation/TaskPool.hpp"
#include "Vantrel/Reviews/ReviewsController.hpp"
#include "Vantrel/Reviews/Views/ReviewsTab.hpp"
#include "bench/OffscreenApplication.hpp"
#include "tests/support/ManualClock.hpp"
#include "tests/support/StoredApps.hpp"
#include "tests/support/TemporaryHome.hpp"

namespace vantrel::app {
namespace {

using Steady = std::chrono::steady_clock;

constexpr const char* kAppID = "00000000-0000-4000-8000-000000000001";
constexpr int kReviews = 1000;
constexpr int kRounds = 5;

double secondsSince(Steady::time_point start) {
    return std::chrono::duration<double>(Steady::now() - start).count();
}

// The index settles every field, so the same index gives the same id and an upsert of it meets the
// stored row instead of adding one. With a shared `at`, a higher index is an older review: index 3
// is three minutes before `at`, with rating 4 and a positive sentiment.
CachedReview review(int index, TimePoint at) {
    CachedReview made;
    made.id = "r" + std::to_string(index);
    made.rating = 1 + index % 5;
    made.title = "Review number " + std::to_string(index);
    made.body = index == 7 ? std::string(10000, 'w')
                           : "Syncs well most days, but the widget forgets my settings after an update.";
    made.reviewerNickname = "reader" + std::to_string(index);
    made.territory = "DEU";
    made.createdAt = at - std::chrono::minutes(index);
    made.sentiment = index % 2 ? "positive" : "negative";
    made.themes = "sync, widget";
    made.app = kAppID;
    return made;
}

void BM_ReloadOfAThousandCachedReviews(benchmark::State& state) {
    bench::offscreenApplication();
    testing::TemporaryHome home;
    auto clock = std::make_shared<testing::ManualClock>();
    auto store = std::make_shared<CoreStore>(home.home() / "bench.store");
    testing::insertApp(*store, kAppID, "Bench", "42");
    AppSettings settings(QString::fromStdString((home.home() / "settings.ini").string()));
    ReviewsController::Services services{.pool = WorkerPool::shared()};
    services.store = store;
    // Asking for a client throws, so no request can slip into the timings.
    services.clients = [](const std::string&) -> std::shared_ptr<const ASCClientProtocol> {
        throw std::runtime_error("offline");
    };
    services.settings = &settings;
    services.clock = clock;
    auto controller = std::make_shared<ReviewsController>(kAppID, services);
    store->connection().transaction([&] {
        for (int index = 0; index < kReviews; ++index) {
            auto stored = CachedReview::upsertPulled(*store, review(index, clock->now())).first;
            stored.sentiment = review(index, clock->now()).sentiment;
            stored.themes = "sync, widget";
            CachedReview::saveClassification(*store, stored);
            // Indexes 0, 10, up to 990 get a reply, 100 in all.
            if (index % 10 == 0)
                controller->replyLog().record(stored.id, "Thanks, fixed in the next version.");
        }
    });
    StoreChanges changes;
    ReviewsTab tab(store, changes, controller);
    tab.resize(760, 900);
    tab.show();
    // The first show is laid out and painted here, so the timed reloads start from a tab already
    // on screen.
    QCoreApplication::processEvents();

    double floor = 0;
    double reload = 0;
    // Seeding used r0 to r999, so numbering from 1000 makes each pulled review a new row.
    int next = kReviews;
    for (auto _ : state) {
        for (int round = 0; round < kRounds; ++round) {
            auto start = Steady::now();
            // The floor is read before this round's insert: round 0 reads 1,000 reviews and then
            // reloads over 1,001.
            benchmark::DoNotOptimize(CachedReview::forApp(*store, kAppID).size());
            floor += secondsSince(start);

            store->connection().transaction([&] {
                // The extra hour offsets 60 of the index's minutes. If the clock has not moved
                // since seeding, r1000 is dated 940 minutes back, the same as r940, so it lands
                // among the older reviews and not at the top.
                CachedReview::upsertPulled(*store, review(next++, clock->now() + std::chrono::hours(1)));
                // Rounds 0 to 4 take r1 to r5, a different seeded review each time. None was
                // "mixed" before, so each save is a real change.
                auto changed = *CachedReview::find(*store, "r" + std::to_string(round + 1));
                changed.sentiment = "mixed";
                CachedReview::saveClassification(*store, changed);
            });
            start = Steady::now();
            tab.reload();
            // Work the reload leaves to the event loop, such as repaints, counts as part of its
            // cost.
            QCoreApplication::processEvents();
            reload += secondsSince(start);
        }
    }
    state.counters["reviews"] = static_cast<double>(next);
    // Dividing by the rounds alone is right only while the benchmark runs one iteration; 0.05 s
    // over five rounds gives 10 ms.
    state.counters["floorMs"] = floor * 1000 / kRounds;
    state.counters["reloadMs"] = reload * 1000 / kRounds;
    state.counters["ratio"] = floor > 0 ? reload / floor : 0;
}
BENCHMARK(BM_ReloadOfAThousandCachedReviews)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace vantrel::app
