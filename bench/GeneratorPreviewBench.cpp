// One drag step in the generator's preview: the model moves the dragged layer and the preview repaints,
// offscreen, at the size the preview has when the window is at its minimum, over sceneGame with its
// shadows. The floor, in the same run, is the same preview repainting a canvas of the background alone.
// The counters are the medians in milliseconds and "ratio", the step's median over the floor's; a step
// must fit one 60 Hz frame (16.7 ms).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include <QApplication>
#include <QImage>

#include "Core/Stores/CoreStore.hpp"
#include "Vantrel/Generator/GeneratorViewModel.hpp"
#include "Vantrel/Generator/Views/CanvasPreview.hpp"
#include "bench/ProgramFonts.hpp"
#include "tests/support/TemporaryHome.hpp"

namespace vantrel::app {
namespace {

// The preview's area when the window stands at its minimum size (1100 × 700): what the layers panel,
// the inspector, the header, the caption and the footer leave.
constexpr QSize previewSize{440, 470};
constexpr int steps = 60;

void ensureApplication() {
    static QApplication* application = [] {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "bench_GeneratorPreviewBench";
        static char* argv[] = {name, nullptr};
        auto* made = new QApplication(argc, argv);
        addProgramFonts(VANTREL_BENCH_RESOURCES_DIR);
        return made;
    }();
    (void)application;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Milliseconds of each of `steps` steps: `change` then a synchronous repaint of the preview.
std::vector<double> stepTimes(CanvasPreview& preview, const std::function<void(int)>& change) {
    QImage target(previewSize, QImage::Format_ARGB32_Premultiplied);
    std::vector<double> times;
    for (int step = 0; step < steps; ++step) {
        const auto start = std::chrono::steady_clock::now();
        change(step);
        preview.render(&target);
        times.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    return times;
}

void BM_DragStepAgainstBackgroundRepaint(benchmark::State& state) {
    ensureApplication();
    vantrel::testing::TemporaryFolder folder;
    GeneratorServices services;
    services.store = std::make_shared<CoreStore>(folder.path() / "store.sqlite");
    services.resources = std::filesystem::path(VANTREL_BENCH_RESOURCES_DIR);
    GeneratorViewModel slide(std::nullopt, services, {}, CanvasKind::iPhone69);
    slide.applyTemplate("sceneGame");
    CanvasPreview preview(slide);
    preview.resize(previewSize);
    const auto design = slide.sourceCanvas();
    const auto dragged = design.layers.back().id;

    for (auto _ : state) {
        slide.setSourceCanvas(design);
        slide.beginDrag(dragged, {0, 0});
        const auto drag =
            stepTimes(preview, [&](int step) { slide.updateDrag(QSizeF(step * 4.0, step * 3.0)); });
        slide.setDragInProgress(std::nullopt);
        slide.setSourceCanvas(CanvasState{design.kind, design.background, {}});
        const auto floor = stepTimes(preview, [&](int) { preview.update(); });
        const double dragMedian = median(drag);
        const double floorMedian = median(floor);
        state.counters["dragStep_ms"] = dragMedian;
        state.counters["backgroundRepaint_ms"] = floorMedian;
        state.counters["ratio"] = dragMedian / floorMedian;
    }
}
BENCHMARK(BM_DragStepAgainstBackgroundRepaint)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vantrel::app
