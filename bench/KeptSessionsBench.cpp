// The GUI thread's cost of one stored keyword snapshot while ten apps' sessions are kept (each with its
// ASO workspace), against the same with one app's session kept, measured in the same run. The store's
// news carries the apps a batch changed, so only the snapshot's own app reads again: the ratio is the
// cost with ten over the cost with one (goal: at most 1.5; every kept session once read its keywords
// again at every batch, 45 ms against 7 ms for one).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include <QCoreApplication>

#include "Core/Stores/CoreStore.hpp"
#include "Core/Tracking/KeywordSnapshot.hpp"
#include "Core/Tracking/TrackedKeyword.hpp"
#include "Vantrel/ASO/ASOWorkspaceModel.hpp"
#include "Vantrel/Foundation/StoreChanges.hpp"
#include "Vantrel/Foundation/TaskPool.hpp"
#include "tests/support/ManualClock.hpp"

namespace {

using namespace vantrel;
using namespace vantrel::app;
using Steady = std::chrono::steady_clock;

constexpr int apps = 10;
constexpr int keywordsPerApp = 60;
constexpr int days = 60;

std::string uuid(int prefix, int n) {
    char text[40];
    std::snprintf(text, sizeof text, "%08d-0000-4000-8000-%012d", prefix, n);
    return text;
}

QCoreApplication& application() {
    static int argc = 1;
    static char name[] = "bench";
    static char* argv[] = {name, nullptr};
    // Never destroyed: torn down after Qt's own statics at exit, it would crash.
    static auto* made = new QCoreApplication(argc, argv);
    return *made;
}

// Ten apps, each with its keywords and their daily snapshots.
struct World {
    std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("kept-sessions-bench-" + std::to_string(::getpid()));
    std::shared_ptr<CoreStore> store;
    std::vector<ManagedApp> stored;
    TimePoint now = TimePoint(std::chrono::seconds(1'800'000'000));
    int next = 0;

    World() {
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        store = std::make_shared<CoreStore>(folder / "bench.store");
        store->connection().transaction([&] {
            for (int a = 0; a < apps; ++a) {
                ManagedApp app;
                app.id = uuid(1, a);
                app.slug = "app-" + std::to_string(a);
                app.displayName = "App " + std::to_string(a);
                store->insert(app);
                stored.push_back(app);
                for (int k = 0; k < keywordsPerApp; ++k) {
                    const TrackedKeyword keyword(keywordID(a, k), "term " + std::to_string(k), "us", "", now,
                                                 now, app.id);
                    TrackedKeyword::insert(*store, keyword);
                    for (int d = days; d >= 1; --d)
                        addSnapshot(keyword.id, now - std::chrono::hours(24 * d), d);
                }
            }
        });
    }
    ~World() { std::filesystem::remove_all(folder); }

    static std::string keywordID(int app, int keyword) { return uuid(2, app * keywordsPerApp + keyword); }

    void addSnapshot(const std::string& keywordID, TimePoint at, int seed) {
        KeywordSnapshot snapshot;
        snapshot.id = uuid(3, next++);
        snapshot.capturedAt = at;
        snapshot.ourRank = 1 + seed % 40;
        snapshot.autocompleteRank = seed % 8;
        snapshot.autocompleteTotal = 8;
        snapshot.totalSearchResults = 200;
        snapshot.keyword = keywordID;
        KeywordSnapshot::insert(*store, snapshot);
    }
};

World& world() {
    static World shared;
    return shared;
}

// The GUI thread's time from one stored snapshot of the first app until its news was handled, with
// the sessions of the first `kept` apps alive.
double secondsForOneSnapshot(int kept, int round) {
    auto& w = world();
    auto clock = std::make_shared<testing::ManualClock>(w.now);
    StoreChanges changes(w.store);
    ASOWorkspaceModel::Services services{.pool = WorkerPool::shared()};
    services.store = w.store;
    services.clock = clock;
    services.changes = &changes;  // no scheduler: each session reads again within the news
    std::vector<std::unique_ptr<ASOWorkspaceModel>> sessions;
    for (int a = 0; a < kept; ++a)
        sessions.push_back(std::make_unique<ASOWorkspaceModel>(w.stored[a], services));
    QCoreApplication::processEvents();

    const TimePoint at = w.now + std::chrono::seconds(round);
    w.addSnapshot(World::keywordID(0, round % keywordsPerApp), at, round);
    clock->set(at);
    const auto start = Steady::now();
    QCoreApplication::processEvents();
    const double seconds = std::chrono::duration<double>(Steady::now() - start).count();
    benchmark::DoNotOptimize(sessions.front()->rows().size());
    return seconds;
}

void BM_OneSnapshotWithTenKeptSessions(benchmark::State& state) {
    application();
    world();
    double ten = 0;
    double one = 0;
    int round = 0;
    for (auto _ : state) {
        ten += secondsForOneSnapshot(apps, ++round);
        one += secondsForOneSnapshot(1, ++round);
    }
    const auto iterations = static_cast<double>(state.iterations());
    state.counters["tenMs"] = ten * 1000 / iterations;
    state.counters["oneMs"] = one * 1000 / iterations;
    state.counters["ratio"] = one > 0 ? ten / one : 0;
}
BENCHMARK(BM_OneSnapshotWithTenKeptSessions)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
