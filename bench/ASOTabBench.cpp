// The ASO tab's workspace, two costs against floors measured in the same run:
// - re-derived after one new snapshot (its rows, order, health and alerts) for 200 keywords with 365
//   daily snapshots each, against reading the app's keywords and each one's latest snapshot from the
//   store. The ratio is the cost over the floor (goal: at most 1.5; the workspace re-derives at every
//   snapshot a refresh stores).
// - Add over 10,000 ticked discovered terms beside 200 tracked ones (on the GUI thread: each term
//   checked, the keywords stored, the workspace read again), against storing the same keywords in one
//   transaction and the workspace reading them. Goal: at most 1.5; each term once checked a scan of
//   the tracked list, and the GUI thread froze for half a minute.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Core/Stores/CoreStore.hpp"
#include "Core/Tracking/KeywordSnapshot.hpp"
#include "Core/Tracking/TrackedKeyword.hpp"
#include "Vantrel/ASO/ASOWorkspaceModel.hpp"
#include "tests/support/ManualClock.hpp"
#include "tests/support/ManualScheduler.hpp"

namespace {

using namespace vantrel;
using namespace vantrel::app;
using Steady = std::chrono::steady_clock;

constexpr int keywords = 200;
constexpr int days = 365;

std::string uuid(int prefix, int n) {
    char text[40];
    std::snprintf(text, sizeof text, "%08d-0000-4000-8000-%012d", prefix, n);
    return text;
}

// A store in a temporary folder of its own, holding one app.
struct BenchStore {
    std::filesystem::path folder;
    std::shared_ptr<CoreStore> store;
    ManagedApp app;

    explicit BenchStore(const std::string& name)
        : folder(std::filesystem::temp_directory_path() / (name + "-" + std::to_string(::getpid()))) {
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        store = std::make_shared<CoreStore>(folder / "bench.store");
        app.id = uuid(1, 1);
        app.slug = "bench";
        app.displayName = "Bench";
        app.bundleId = "com.example.bench";
        store->insert(app);
    }
    ~BenchStore() { std::filesystem::remove_all(folder); }
};

struct World : BenchStore {
    TimePoint now = TimePoint(std::chrono::seconds(1'800'000'000));
    int next = 0;

    World() : BenchStore("aso-tab-bench") {
        store->connection().transaction([&] {
            for (int k = 0; k < keywords; ++k) {
                const TrackedKeyword keyword(uuid(2, k), "term " + std::to_string(k), "us", "", now, now,
                                             app.id);
                TrackedKeyword::insert(*store, keyword);
                for (int d = days; d >= 1; --d)
                    addSnapshot(keyword.id, now - std::chrono::hours(24 * d), d);
            }
        });
    }

    void addSnapshot(const std::string& keywordID, TimePoint at, int seed) {
        KeywordSnapshot snapshot;
        snapshot.id = uuid(3, next++);
        snapshot.capturedAt = at;
        snapshot.ourRank = 1 + seed % 40;
        snapshot.autocompleteRank = seed % 8;
        snapshot.autocompleteTotal = 8;
        snapshot.totalSearchResults = 200;
        snapshot.top10AuthorityMean = 10 + seed % 20;
        snapshot.keyword = keywordID;
        KeywordSnapshot::insert(*store, snapshot);
    }
};

World& world() {
    static World shared;
    return shared;
}

double floorSeconds() {
    auto& w = world();
    const auto start = Steady::now();
    std::size_t seen = 0;
    for (const auto& keyword : TrackedKeyword::forApp(*w.store, w.app.id))
        seen += KeywordSnapshot::latestForKeyword(*w.store, keyword.id).has_value() ? 1 : 0;
    benchmark::DoNotOptimize(seen);
    return std::chrono::duration<double>(Steady::now() - start).count();
}

void BM_WorkspaceAfterOneSnapshot(benchmark::State& state) {
    auto& w = world();
    // The model reads at the world's own date, so its seven-day window holds a week of snapshots
    // whatever the day the benchmark runs.
    auto clock = std::make_shared<testing::ManualClock>(w.now);
    StoreChanges changes;
    ASOWorkspaceModel::Services services{.pool = WorkerPool::shared()};
    services.store = w.store;
    services.clock = clock;
    services.changes = &changes;
    ASOWorkspaceModel model(w.app, services);
    double derived = 0;
    double floor = 0;
    int round = 0;
    for (auto _ : state) {
        ++round;
        const TimePoint at = w.now + std::chrono::seconds(round);
        w.addSnapshot(uuid(2, round % keywords), at, round);
        clock->set(at);
        const auto start = Steady::now();
        model.reload();
        derived += std::chrono::duration<double>(Steady::now() - start).count();
        floor += floorSeconds();
        benchmark::DoNotOptimize(model.rows().size());
    }
    state.counters["ratio"] = floor > 0 ? derived / floor : 0;
}
BENCHMARK(BM_WorkspaceAfterOneSnapshot)->Unit(benchmark::kMillisecond)->Iterations(5);

constexpr int discovered = 10000;

struct AddWorld : BenchStore {
    std::vector<std::string> terms;

    AddWorld() : BenchStore("aso-add-bench") {
        store->connection().transaction([&] {
            for (int k = 0; k < keywords; ++k)
                TrackedKeyword::insert(*store, TrackedKeyword(uuid(6, k), "Tracked Term " + std::to_string(k),
                                                              "us", "", {}, {}, app.id));
        });
        for (int k = 0; k < discovered; ++k)
            terms.push_back("term " + std::to_string(k / 1000) + "-" + std::to_string(k % 1000));
    }

    // Leaves the tracked 200 (stored without notes).
    void removeAdded() { store->connection().exec(R"(DELETE FROM "TrackedKeyword" WHERE "notes" != '')"); }
};

double secondsSince(Steady::time_point start) {
    return std::chrono::duration<double>(Steady::now() - start).count();
}

void BM_AddTenThousandDiscoveredTerms(benchmark::State& state) {
    AddWorld w;
    auto clock = std::make_shared<testing::ManualClock>(TimePoint(std::chrono::seconds(1'800'000'000)));
    testing::ManualScheduler scheduler;
    ASOWorkspaceModel::Services services{.pool = WorkerPool::shared()};
    services.store = w.store;
    services.clock = clock;
    services.scheduler = &scheduler;
    ASOWorkspaceModel model(w.app, services);
    double added = 0;
    double floor = 0;
    for (auto _ : state) {
        auto start = Steady::now();
        if (const auto failure = model.addDiscovered(w.terms, "us"))
            state.SkipWithError(failure->toStdString().c_str());
        added += secondsSince(start);
        benchmark::DoNotOptimize(model.rows().size());
        w.removeAdded();
        model.reload();

        start = Steady::now();
        w.store->connection().transaction([&] {
            int n = 0;
            for (const auto& term : w.terms)
                TrackedKeyword::insert(*w.store,
                                       TrackedKeyword(uuid(7, n++), term, "us", "floor", {}, {}, w.app.id));
        });
        model.reload();
        floor += secondsSince(start);
        benchmark::DoNotOptimize(model.rows().size());
        w.removeAdded();
        model.reload();
    }
    state.counters["addMs"] = added * 1000 / static_cast<double>(state.iterations());
    state.counters["floorMs"] = floor * 1000 / static_cast<double>(state.iterations());
    state.counters["ratio"] = floor > 0 ? added / floor : 0;
}
BENCHMARK(BM_AddTenThousandDiscoveredTerms)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
