// The History tab of an app with 10,000 push sessions (30,000 rows), offscreen at 1000 × 700: a
// keystroke in its filter (each letter of "notes" typed, then deleted, the list repainted) and its
// minute refresh of the relative dates (the list repainted). Each is reported beside a floor measured
// in the same run, reading the app's push history from the data store, as "ratioToStoreRead"; the goal
// is at most 2, so the tab costs no more than its data.
//
// And the tab of an app with 100,000 pushes: how long the GUI thread is held when the tab is shown and
// after a push (the store's news of it), the longest single hold until the new sessions are shown
// ("holdMs", its ratio to the store read "ratioToStoreRead", goal at most 0.25: the read and the
// grouping run off the GUI thread), and how long until they are shown ("readyMs", for reference).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <thread>

#include <QApplication>
#include <QLineEdit>
#include <QListView>

#include "Core/Metadata/PushHistoryEntry.hpp"
#include "Core/Stores/CoreStore.hpp"
#include "Vantrel/History/Views/HistoryTab.hpp"
#include "bench/OffscreenApplication.hpp"
#include "tests/support/ManualScheduler.hpp"
#include "tests/support/StoreNews.hpp"
#include "tests/support/TemporaryHome.hpp"

namespace vantrel::app {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int sessionCount = 10'000;
constexpr int largeHistoryPushes = 100'000;
const std::string appID = "11111111-1111-4111-8111-111111111111";
const TimePoint now = TimePoint(std::chrono::seconds(1'800'000'000));

std::string runID(int n) {
    char text[37];
    std::snprintf(text, sizeof text, "00000000-0000-4000-8000-%012d", n);
    return text;
}

// Three fields a session in three locales (one field a session for the large history), spread over
// the last years, one session in ten failed.
struct History {
    vantrel::testing::TemporaryFolder folder;
    std::shared_ptr<CoreStore> store = std::make_shared<CoreStore>(folder.path() / "bench.store");

    explicit History(int count = sessionCount, int fieldsPerSession = 3) {
        ManagedApp app;
        app.id = appID;
        app.slug = "notes";
        app.displayName = "Notes";
        app.bundleId = "com.example.notes";
        store->insert(app);
        static const char* locales[] = {"en-US", "de-DE", "fr-FR", "ja", "es-ES", "it", "pt-BR"};
        static const FieldType fields[] = {FieldType::description, FieldType::keywords,
                                           FieldType::promotionalText};
        std::vector<PushHistoryEntry> rows;
        for (int session = 0; session < count; ++session) {
            const TimePoint at = now - std::chrono::minutes(50 * (count - session));
            const bool failed = session % 10 == 0;
            for (int k = 0; k < fieldsPerSession; ++k) {
                const std::string value = "Version " + std::to_string(session) +
                                          " of the text, with folders, tags " +
                                          "and widgets for every idea you have.";
                rows.emplace_back(at, locales[(session + k) % 7], fields[k], "Before: " + value, value,
                                  !failed,
                                  failed ? std::optional<std::string>("Rate limit exceeded") : std::nullopt,
                                  runID(session), std::string("2.") + std::to_string(session % 40),
                                  std::string("IOS"), std::string("editable"), appID);
            }
        }
        PushHistoryEntry::insert(*store, std::move(rows));
    }
};

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> samples) {
    std::sort(samples.begin(), samples.end());
    return samples.empty() ? 0 : samples[samples.size() / 2];
}

double storeReadMs(CoreStore& store) {
    const auto start = Clock::now();
    benchmark::DoNotOptimize(PushHistoryEntry::forApp(store, appID).size());
    return msSince(start);
}

// Runs the event loop until `done`, returning the longest time one turn of it held the GUI thread.
template <class Done>
double longestTurnUntil(Done done) {
    double longest = 0;
    while (!done()) {
        const auto start = Clock::now();
        QApplication::processEvents();
        longest = std::max(longest, msSince(start));
        if (!done())
            std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return longest;
}

struct ShownTab {
    vantrel::testing::ManualScheduler scheduler;
    TimePoint clock = now;
    HistoryTab tab;

    explicit ShownTab(const std::shared_ptr<CoreStore>& store, StoreChanges* changes = nullptr)
        : tab(
              store, changes, appID, WorkerPool::shared(), nullptr, [this] { return clock; }, &scheduler) {
        tab.resize(1000, 700);
    }
    // Shows the tab; the longest hold of the GUI thread until its sessions are in.
    double show() {
        const auto start = Clock::now();
        tab.show();
        const double shown = msSince(start);
        return std::max(shown, longestTurnUntil([this] { return tab.model().hasRead(); }));
    }
    void repaint() { tab.sessionList()->viewport()->repaint(); }
};

void BM_FilterKeystrokeAgainstStoreRead(benchmark::State& state) {
    vantrel::bench::offscreenApplication();
    History history;
    ShownTab shown(history.store);
    shown.show();
    const QString word = QStringLiteral("notes");
    std::vector<double> keystrokes, floors;
    for (auto _ : state) {
        floors.push_back(storeReadMs(*history.store));
        // Typed letter by letter, then deleted the same way.
        for (int length = 1; length <= word.size() * 2; ++length) {
            const int kept = length <= word.size() ? length : word.size() * 2 - length;
            const auto start = Clock::now();
            shown.tab.searchField()->setText(word.left(kept));
            shown.repaint();
            keystrokes.push_back(msSince(start));
        }
    }
    state.counters["keystrokeMs"] = median(keystrokes);
    state.counters["storeReadMs"] = median(floors);
    state.counters["ratioToStoreRead"] = median(keystrokes) / median(floors);
}
BENCHMARK(BM_FilterKeystrokeAgainstStoreRead)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_MinuteRefreshAgainstStoreRead(benchmark::State& state) {
    vantrel::bench::offscreenApplication();
    History history;
    ShownTab shown(history.store);
    shown.show();
    std::vector<double> refreshes, floors;
    for (auto _ : state) {
        floors.push_back(storeReadMs(*history.store));
        const auto start = Clock::now();
        shown.clock += std::chrono::minutes(1);
        shown.scheduler.advance(60'000);
        shown.repaint();
        refreshes.push_back(msSince(start));
    }
    state.counters["refreshMs"] = median(refreshes);
    state.counters["storeReadMs"] = median(floors);
    state.counters["ratioToStoreRead"] = median(refreshes) / median(floors);
}
BENCHMARK(BM_MinuteRefreshAgainstStoreRead)->Unit(benchmark::kMillisecond)->Iterations(10);

// Each iteration shows a fresh tab, then records one more push and waits for it to be shown.
void BM_LargeHistoryShowAndPushHoldAgainstStoreRead(benchmark::State& state) {
    vantrel::bench::offscreenApplication();
    History history(largeHistoryPushes, 1);
    StoreChanges changes;
    std::vector<double> holds, readies, floors;
    int pushes = 0;
    for (auto _ : state) {
        floors.push_back(storeReadMs(*history.store));
        ShownTab shown(history.store, &changes);
        const auto opened = Clock::now();
        holds.push_back(shown.show());
        readies.push_back(msSince(opened));

        const std::size_t before = shown.tab.model().sessions().size();
        ++pushes;
        PushHistoryEntry::insert(
            *history.store,
            {PushHistoryEntry(now + std::chrono::seconds(pushes), "en-US", FieldType::name, "a", "b", true,
                              std::nullopt, runID(largeHistoryPushes + pushes), std::string("3.0"),
                              std::string("IOS"), std::string("editable"), appID)});
        const auto pushed = Clock::now();
        changes.committed(vantrel::testing::batchOf("PushHistoryEntry", appID));
        const double news = msSince(pushed);
        holds.push_back(
            std::max(news, longestTurnUntil([&] { return shown.tab.model().sessions().size() > before; })));
        readies.push_back(msSince(pushed));
    }
    const double hold = *std::max_element(holds.begin(), holds.end());
    state.counters["holdMs"] = hold;
    state.counters["readyMs"] = median(readies);
    state.counters["storeReadMs"] = median(floors);
    state.counters["ratioToStoreRead"] = hold / median(floors);
}
BENCHMARK(BM_LargeHistoryShowAndPushHoldAgainstStoreRead)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace vantrel::app
