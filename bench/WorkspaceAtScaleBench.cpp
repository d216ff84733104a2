// The main window offscreen at 1200 × 800 on the workspace home page, its sidebar and home page over
// a team of apps: the GUI thread's cost of a change of one app (renamed, the apps query read again, the
// window settled; the index's file reads, a worker's in the program, left out) with 2,000 apps against
// the same with 20, and of an import of 2,000 apps against one of 200, per app. Both are measured in the same
// run. The ratios are "changeRatio" (goal: at most 3; every kept row was once moved into a fresh page at each
// change, 3-6 s at 2,000) and "importPerAppRatio" (goal: at most 2, so an import costs in step with its apps;
// it grew with the square of the count).
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

#include <QApplication>

#include "Vantrel/Platform/AppIconCache.hpp"
#include "Vantrel/Shell/RootNavigator.hpp"
#include "Vantrel/Shell/Views/MainWindow.hpp"
#include "bench/OffscreenApplication.hpp"
#include "tests/support/AnsweringAlerts.hpp"
#include "tests/support/ShellWorld.hpp"

namespace vantrel::app {
namespace {

using Steady = std::chrono::steady_clock;

double secondsSince(Steady::time_point start) {
    return std::chrono::duration<double>(Steady::now() - start).count();
}

// A window over a team whose apps are stored in one transaction, as an import stores them.
struct Team : vantrel::testing::ShellWorld {
    RootNavigator navigator{
        {&apps, &index, &settings, &scheduler, &changes, &requests, [] { return false; }, {}, {}, {}}};
    vantrel::testing::AnsweringAlerts alerts;
    AppIconCache icons{std::make_shared<vantrel::testing::ScriptedHTTPClient>(), pool};
    std::unique_ptr<MainWindow> window;
    int stored = 0;
    double guiSeconds = 0;  // the GUI thread's, not the index's reads, which the program does on workers

    // One app to start with, so the window opens on the home page.
    Team() {
        store->connection().transaction([&] { storeApps(1); });
        apps.reload();
        window = std::make_unique<MainWindow>(
            navigator, apps, index, alerts, icons,
            MainWindow::HomeSources{.revenue = revenue, .rates = rates, .settings = settings, .pool = pool});
        window->resize(1200, 800);
        window->show();
        settle();
    }

    void storeApps(int count) {
        for (int i = 0; i < count; ++i) {
            ++stored;
            ManagedApp app;
            app.id = vantrel::testing::testUUID(stored);
            app.slug = "app-" + std::to_string(stored);
            app.displayName = "Team app " + std::to_string(stored);
            app.bundleId = "com.team.app" + std::to_string(stored);
            store->insert(app);
        }
    }

    void settle() {
        for (int i = 0; i < 3; ++i) {
            pool.runAll();
            const auto start = Steady::now();
            QApplication::processEvents();
            guiSeconds += secondsSince(start);
        }
    }

    void reloadApps() {
        const auto start = Steady::now();
        apps.reload();
        guiSeconds += secondsSince(start);
        settle();
    }

    // Stores `count` more apps at once, then lets the window take them in.
    void import(int count) {
        store->connection().transaction([&] { storeApps(count); });
        reloadApps();
    }

    // Renames the app in the middle of the list, then lets the window take it in.
    void renameOne(int round) {
        auto app = apps.apps()[apps.apps().size() / 2];
        app.displayName = "Team app renamed " + std::to_string(round);
        store->save(app);
        reloadApps();
    }
};

double secondsToImport(int count) {
    Team team;
    team.guiSeconds = 0;
    team.import(count);
    return team.guiSeconds;
}

double secondsToChangeOne(int apps, int rounds) {
    Team team;
    team.import(apps - 1);
    team.guiSeconds = 0;
    for (int round = 0; round < rounds; ++round)
        team.renameOne(round);
    return team.guiSeconds / rounds;
}

void BM_ChangeOfOneAppAndImportAtTwoThousandApps(benchmark::State& state) {
    bench::offscreenApplication();
    constexpr int rounds = 5;
    double changeLarge = 0;
    double changeSmall = 0;
    double importLarge = 0;
    double importSmall = 0;
    for (auto _ : state) {
        changeSmall += secondsToChangeOne(20, rounds);
        changeLarge += secondsToChangeOne(2000, rounds);
        importSmall += secondsToImport(200);
        importLarge += secondsToImport(2000);
    }
    const auto iterations = static_cast<double>(state.iterations());
    state.counters["changeAt20Ms"] = changeSmall * 1000 / iterations;
    state.counters["changeAt2000Ms"] = changeLarge * 1000 / iterations;
    state.counters["changeRatio"] = changeSmall > 0 ? changeLarge / changeSmall : 0;
    state.counters["importOf200Ms"] = importSmall * 1000 / iterations;
    state.counters["importOf2000Ms"] = importLarge * 1000 / iterations;
    state.counters["importPerAppRatio"] = importSmall > 0 ? (importLarge / 2000) / (importSmall / 200) : 0;
}
BENCHMARK(BM_ChangeOfOneAppAndImportAtTwoThousandApps)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace vantrel::app
