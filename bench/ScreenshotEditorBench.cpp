// The screenshots editor's model rebuilt over a metadata folder of 40 locales × 10 generated PNGs and a
// catalog of 400 screenshots (40 locales × one iPhone set of 10), against a floor measured in the same
// run: the scanner's walk of the same generated folders. Both the full reload and the reload that keeps
// the unpushed arrangement (the one every generator notification runs) print their ratio to the floor
// (goal: at most 1.5; both run on the GUI thread).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "Core/Metadata/AppleLocales.hpp"
#include "Core/Screenshots/ScreenshotPushScanner.hpp"
#include "Vantrel/Screenshots/ScreenshotEditState.hpp"
#include "tests/support/FakeScreenshotsController.hpp"

namespace {

using namespace vantrel;
using Steady = std::chrono::steady_clock;
namespace fs = std::filesystem;

constexpr int designs = 10;
constexpr int perSet = 10;
constexpr const char* iphone = "APP_IPHONE_67";

struct World {
    fs::path folder = fs::temp_directory_path() / ("screenshot-editor-bench-" + std::to_string(::getpid()));
    testing::FakeScreenshotsController controller;
    std::set<std::string, std::less<>> locales{AppleLocales::all.begin(), AppleLocales::all.end()};

    World() {
        fs::remove_all(folder);
        ScreenshotsCatalog catalog;
        for (const auto code : AppleLocales::all) {
            const std::string locale(code);
            for (int design = 0; design < designs; ++design) {
                const fs::path device = generated() / ("Design " + std::to_string(design)) / "iphone-69";
                fs::create_directories(device);
                std::ofstream(device / (locale + ".png"), std::ios::binary) << "png";
            }
            auto& entries = catalog.sets[locale][iphone];
            for (int index = 0; index < perSet; ++index) {
                ScreenshotsCatalog::Entry entry;
                entry.id = "shot-" + locale + "-" + std::to_string(index);
                entry.fileName = entry.id + ".png";
                entry.displayOrder = index;
                entry.thumbnailFileName = "set-" + locale + "_" + entry.id + ".jpg";
                entries.push_back(entry);
            }
        }
        controller.catalog = catalog;
        controller.folder = folder;
        controller.context = PlatformContext{ASCPlatform::iOS, AppStoreVersionStateClass::editable, "2.1",
                                             "PREPARE_FOR_SUBMISSION", "version-1"};
    }
    ~World() { fs::remove_all(folder); }

    fs::path generated() const { return folder / "screenshots" / "generated"; }
};

template <typename Work>
double secondsOf(Work work) {
    const auto start = Steady::now();
    work();
    return std::chrono::duration<double>(Steady::now() - start).count();
}

template <typename Reload>
void measure(benchmark::State& state, Reload reload) {
    World world;
    app::ScreenshotEditState editor(world.controller);
    double rebuilt = 0;
    double floor = 0;
    for (auto _ : state) {
        rebuilt += secondsOf([&] { reload(editor); });
        floor += secondsOf([&] {
            const auto scanned = ScreenshotPushScanner::scan(world.generated(), iphone, world.locales);
            benchmark::DoNotOptimize(scanned.items.size());
        });
        benchmark::DoNotOptimize(editor.groups().size());
    }
    if (editor.group({"en-US", iphone})->candidates.size() != perSet + designs)
        state.SkipWithError("the editor did not see the catalog and the generated files");
    state.counters["ratio"] = floor > 0 ? rebuilt / floor : 0;
}

void BM_Reload(benchmark::State& state) {
    measure(state, [](app::ScreenshotEditState& editor) { editor.reload(); });
}
BENCHMARK(BM_Reload)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_ReloadKeepingArrangement(benchmark::State& state) {
    measure(state, [](app::ScreenshotEditState& editor) { editor.reloadKeepingArrangement(); });
}
BENCHMARK(BM_ReloadKeepingArrangement)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
