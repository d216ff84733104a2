// The discover sheet offscreen at 720 × 600 with a sweep of 10 prefixes of 1,000 hints each (10,000
// terms, one of them tracked): "Select all" and its repaint, against a floor measured in the same run,
// building the list once (the sweep's results delivered to the sheet, which counts them, marks the
// tracked ones and shows the first rows, and its repaint). Reports the ratio; the goal is at most 2,
// so ticking every term costs no more than showing the terms at all.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QPlainTextEdit>
#include <QPushButton>

#include "Core/Stores/CoreStore.hpp"
#include "Core/Tracking/TrackedKeyword.hpp"
#include "Vantrel/ASO/ASOWorkspaceModel.hpp"
#include "Vantrel/ASO/DiscoverSweepModel.hpp"
#include "Vantrel/ASO/Views/DiscoverKeywordsSheet.hpp"
#include "bench/OffscreenApplication.hpp"
#include "tests/support/ManualTaskPool.hpp"
#include "tests/support/PublicStoreBodies.hpp"
#include "tests/support/RecordingSleeper.hpp"
#include "tests/support/ScriptedHTTPClient.hpp"
#include "tests/support/TemporaryHome.hpp"

namespace vantrel::app {
namespace {

using Steady = std::chrono::steady_clock;

constexpr int kPrefixes = 10;
constexpr int kHints = 1000;
constexpr int kRounds = 5;

std::vector<testing::ScriptedExchange> tenThousandHints() {
    std::vector<testing::ScriptedExchange> answers;
    for (int prefix = 0; prefix < kPrefixes; ++prefix) {
        std::vector<std::string> hints;
        for (int hint = 0; hint < kHints; ++hint)
            hints.push_back("term " + std::to_string(prefix) + "-" + std::to_string(hint));
        answers.push_back({200, testing::hintsPlist(hints), {}, {}});
    }
    return answers;
}

double secondsSince(Steady::time_point start) {
    return std::chrono::duration<double>(Steady::now() - start).count();
}

void BM_SelectAllAgainstBuildingTheList(benchmark::State& state) {
    bench::offscreenApplication();
    testing::TemporaryHome home;
    auto store = std::make_shared<CoreStore>(home.home() / "bench.store");
    ManagedApp app;
    app.id = "00000000-0000-4000-8000-000000000001";
    app.slug = "bench";
    app.displayName = "Bench";
    store->insert(app);
    TrackedKeyword::insert(
        *store, TrackedKeyword("00000000-0000-4000-8000-000000000002", "term 0-0", "us", "", {}, {}, app.id));
    testing::ManualTaskPool pool;
    StoreChanges changes;
    ASOWorkspaceModel::Services services{.pool = pool};
    services.store = store;
    services.changes = &changes;
    const auto script = tenThousandHints();
    const auto hints = std::make_shared<testing::ScriptedHTTPClient>(script);
    services.http = hints;
    ASOWorkspaceModel workspace(app, services);
    DiscoverKeywordsSheet sheet(workspace, "us", std::make_shared<testing::RecordingSleeper>());
    sheet.resize(720, 600);
    sheet.show();
    sheet.prefixes()->setPlainText(QStringLiteral("aa, ab, ac, ad, ae, af, ag, ah, ai, aj"));

    double built = 0;
    double selected = 0;
    for (auto _ : state) {
        for (int round = 0; round < kRounds; ++round) {
            hints->setScript(script);  // each sweep gets the ten lists again
            sheet.sweepButton()->click();
            pool.runAll();  // the sweep itself, untimed; its results wait on the event loop

            auto start = Steady::now();
            QCoreApplication::processEvents();
            sheet.repaint();
            built += secondsSince(start);

            start = Steady::now();
            sheet.selectAllButton()->click();
            sheet.repaint();
            selected += secondsSince(start);
            benchmark::DoNotOptimize(sheet.sweep().selected().size());
        }
    }
    state.counters["terms"] = static_cast<double>(sheet.sweep().results().size());
    state.counters["buildMs"] = built * 1000 / kRounds;
    state.counters["selectAllMs"] = selected * 1000 / kRounds;
    state.counters["ratio"] = built > 0 ? selected / built : 0;
}
BENCHMARK(BM_SelectAllAgainstBuildingTheList)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace vantrel::app
