// The generator's export cost: the ten templates, each with its headline in each of the 40 store
// locales, drawn at the device's pixel size and encoded as PNG (400 images), on one thread and on all.
// Then the slides' Export All: ten slides of 40 locales each written into a temporary metadata folder
// through the slide's own file calls, against the same slides with their layers removed (background
// only), on one thread and on all, with the peak memory.
//
// The floor is the same 400 images filled with their background only and encoded alike, in the same
// run: the cost of an image of that size at all. The counters "ratioOneThread" and "ratioAllThreads"
// are the full images' time over the floor's; the goal is at most 1.5, so the drawing adds at most half
// of what writing the file costs.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <thread>
#include <vector>

#include <sys/resource.h>

#include <QCoreApplication>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QPainter>

#include "Core/Stores/CoreStore.hpp"
#include "Vantrel/Canvas/CanvasFonts.hpp"
#include "Vantrel/Canvas/CanvasRenderer.hpp"
#include "Vantrel/Canvas/PNGWriter.hpp"
#include "Vantrel/Canvas/QtCanvasRasterizer.hpp"
#include "Vantrel/Generator/Document/ScreenshotTemplate.hpp"
#include "Vantrel/Generator/GeneratorViewModel.hpp"
#include "bench/ProgramFonts.hpp"
#include "tests/support/LocaleSampleLines.hpp"
#include "tests/support/TemporaryHome.hpp"

namespace vantrel::app {
namespace {

std::filesystem::path resourcesFolder() {
    return VANTREL_BENCH_RESOURCES_DIR;
}

// The application the fonts and the painting need, made once with the program's fonts.
void ensureApplication() {
    static QGuiApplication* application = [] {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "bench_GeneratorRenderBench";
        static char* argv[] = {name, nullptr};
        auto* made = new QGuiApplication(argc, argv);
        addProgramFonts(resourcesFolder());
        return made;
    }();
    (void)application;
}

std::vector<CanvasState> designs() {
    std::vector<CanvasState> result;
    for (auto kind : {CanvasKind::iPhone69, CanvasKind::macOSWindow})
        for (const auto& entry : ScreenshotTemplate::templates(kind))
            for (const auto& [locale, line] : vantrel::testing::kLocaleSampleLines)
                result.push_back(ScreenshotTemplate::makeCanvas(kind, entry.id, "indigoNight",
                                                                std::string(line), resourcesFolder()));
    return result;
}

std::string fullImage(const CanvasState& state) {
    return PNGWriter::encode(CanvasRenderer::render(state));
}

std::string backgroundOnly(const CanvasState& state) {
    return PNGWriter::encode(CanvasRenderer::render(CanvasState{state.kind, state.background, {}}));
}

// Seconds to make every design's image with `threads` workers taking the next design in turn.
double seconds(const std::vector<CanvasState>& states,
               const std::function<std::string(const CanvasState&)>& make, unsigned threads) {
    std::atomic<std::size_t> next{0};
    std::atomic<std::size_t> bytes{0};
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> workers;
    for (unsigned i = 0; i < threads; ++i)
        workers.emplace_back([&] {
            for (std::size_t at = next++; at < states.size(); at = next++)
                bytes += make(states[at]).size();
        });
    for (auto& worker : workers)
        worker.join();
    benchmark::DoNotOptimize(bytes.load());
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

struct Times {
    double fullOne;
    double floorOne;
    double fullAll;
    double floorAll;
};

void putTimes(benchmark::State& state, double images, const Times& t, unsigned threads) {
    state.counters["images"] = images;
    state.counters["fullOneThread_s"] = t.fullOne;
    state.counters["floorOneThread_s"] = t.floorOne;
    state.counters["ratioOneThread"] = t.fullOne / t.floorOne;
    state.counters["fullAllThreads_s"] = t.fullAll;
    state.counters["floorAllThreads_s"] = t.floorAll;
    state.counters["ratioAllThreads"] = t.fullAll / t.floorAll;
    state.counters["threads"] = threads;
}

void BM_TemplatesInEveryLocaleAgainstBackgroundFloor(benchmark::State& state) {
    ensureApplication();
    const auto states = designs();
    // One warm-up image, so neither side pays for the font and image caches.
    benchmark::DoNotOptimize(fullImage(states.front()));
    const unsigned all = std::max(1u, std::thread::hardware_concurrency());
    for (auto _ : state) {
        const double floorOne = seconds(states, backgroundOnly, 1);
        const double fullOne = seconds(states, fullImage, 1);
        const double floorAll = seconds(states, backgroundOnly, all);
        const double fullAll = seconds(states, fullImage, all);
        putTimes(state, static_cast<double>(states.size()), {fullOne, floorOne, fullAll, floorAll}, all);
        std::printf(
            "generator render: %zu images; one thread %.2f s (floor %.2f s, ratio %.2f); %u threads %.2f s "
            "(floor %.2f s, ratio %.2f); goal <= 1.5\n",
            states.size(), fullOne, floorOne, fullOne / floorOne, all, fullAll, floorAll, fullAll / floorAll);
    }
}
BENCHMARK(BM_TemplatesInEveryLocaleAgainstBackgroundFloor)->Iterations(1)->Unit(benchmark::kSecond);

// Ten slides of one app, each holding the source and 39 locale variants of one template (the tenth
// template's designs on a Mac canvas); `backgroundOnly` drops every layer.
std::vector<std::unique_ptr<GeneratorViewModel>> slides(const GeneratorServices& services,
                                                        const GeneratorFolders& folders,
                                                        const ManagedApp& app, bool backgroundOnly) {
    std::vector<std::unique_ptr<GeneratorViewModel>> made;
    const auto states = designs();  // 10 templates x 40 locales, in template order
    for (std::size_t slide = 0; slide < 10; ++slide) {
        auto model = std::make_unique<GeneratorViewModel>(app, services, folders, states[slide * 40].kind);
        model->editing().setDesignName("Design " + std::to_string(slide + 1));
        SlideEditing::Variants variants;
        std::size_t at = slide * 40;
        for (const auto& [locale, line] : vantrel::testing::kLocaleSampleLines) {
            auto canvas = states[at++];
            if (backgroundOnly)
                canvas.layers.clear();
            if (std::string(locale) == "en-US")
                model->editing().setSourceCanvas(canvas);
            else
                variants.emplace(std::string(locale), canvas);
        }
        model->editing().setLocaleVariants(std::move(variants));
        made.push_back(std::move(model));
    }
    return made;
}

double exportAllSeconds(std::vector<std::unique_ptr<GeneratorViewModel>>& models) {
    const auto start = std::chrono::steady_clock::now();
    for (auto& model : models) {
        model->exports().exportAllLocales();
        while (model->isBusy())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (model->multiLocaleRun().status().message != "Exported 40 PNGs")
            std::fprintf(stderr, "export: %s\n", model->multiLocaleRun().status().message.c_str());
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double peakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void BM_SlidesExportAllAgainstBackgroundFloor(benchmark::State& state) {
    ensureApplication();
    vantrel::testing::TemporaryFolder temp;
    auto store = std::make_shared<CoreStore>(temp.path() / "store.sqlite");
    ManagedApp app;
    app.id = "11111111-1111-4111-8111-111111111111";
    app.displayName = "Bench";
    app.slug = "bench";
    app.sourceLocale = "en-US";
    store->insert(app);
    const GeneratorFolders folders{temp.path() / "meta", std::nullopt};
    auto rasterizer = std::make_shared<QtCanvasRasterizer>(std::shared_future<void>{});
    StoreChanges changes;  // the exports' announcements, heard by no one
    const auto measured = [&](int threads, bool backgroundOnly) {
        GeneratorServices services{.pool = WorkerPool::shared()};
        services.store = store;
        services.changes = &changes;
        services.rasterizer = rasterizer;
        services.resources = resourcesFolder();
        services.exportThreads = threads;
        auto models = slides(services, folders, app, backgroundOnly);
        return exportAllSeconds(models);
    };
    measured(0, false);  // warm-up: the caches, and the files exist from here on for every side
    const unsigned all = std::max(1u, std::thread::hardware_concurrency());
    for (auto _ : state) {
        const double floorOne = measured(1, true);
        const double fullOne = measured(1, false);
        const double floorAll = measured(static_cast<int>(all), true);
        const double fullAll = measured(static_cast<int>(all), false);
        putTimes(state, 400, {fullOne, floorOne, fullAll, floorAll}, all);
        state.counters["peakMemory_MB"] = peakMegabytes();
        std::printf(
            "slides export all: 10 slides x 40 locales; one thread %.2f s (floor %.2f s, ratio %.2f); %u "
            "threads "
            "%.2f s (floor %.2f s, ratio %.2f); goal <= 1.5; peak memory %.0f MB\n",
            fullOne, floorOne, fullOne / floorOne, all, fullAll, floorAll, fullAll / floorAll,
            peakMegabytes());
    }
}
BENCHMARK(BM_SlidesExportAllAgainstBackgroundFloor)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace vantrel::app
