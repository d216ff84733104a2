// One drag step in the generator's preview: the model moves the dragged layer and the preview repaints,
// offscreen, at the size the preview has when the window is at its minimum, over sceneGame with its
// shadows. The floor, in the same run, is the same preview repainting a canvas of the background alone.
// The counters are the medians in milliseconds and "ratio", the step's median over the floor's; a step
// must fit one 60 Hz frame (16.7 ms).
//
// A repaint of a slide of twelve phone photos (4032 × 3024 JPEGs) once their preview copies are ready,
// against the floor of a repaint of the same slide with one of them, the two taken in turn: the ratio
// must stay within 2.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <QApplication>
#include <QImage>

#include "Core/Stores/CoreStore.hpp"
#include "Vantrel/Canvas/CanvasImageCache.hpp"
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
    GeneratorServices services{.pool = WorkerPool::shared()};
    services.store = std::make_shared<CoreStore>(folder.path() / "store.sqlite");
    services.resources = std::filesystem::path(VANTREL_BENCH_RESOURCES_DIR);
    GeneratorViewModel slide(std::nullopt, services, {}, CanvasKind::iPhone69);
    slide.editing().applyTemplate("sceneGame");
    CanvasPreview preview(slide.editing());
    preview.resize(previewSize);
    const auto design = slide.editing().sourceCanvas();
    const auto dragged = design.layers.back().id;

    for (auto _ : state) {
        slide.editing().setSourceCanvas(design);
        slide.editing().beginDrag(dragged, {0, 0});
        const auto drag =
            stepTimes(preview, [&](int step) { slide.editing().updateDrag(QSizeF(step * 4.0, step * 3.0)); });
        slide.editing().setDragInProgress(std::nullopt);
        slide.editing().setSourceCanvas(CanvasState{design.kind, design.background, {}});
        const auto floor = stepTimes(preview, [&](int) { preview.update(); });
        const double dragMedian = median(drag);
        const double floorMedian = median(floor);
        state.counters["dragStep_ms"] = dragMedian;
        state.counters["backgroundRepaint_ms"] = floorMedian;
        state.counters["ratio"] = dragMedian / floorMedian;
    }
}
BENCHMARK(BM_DragStepAgainstBackgroundRepaint)->Iterations(1)->Unit(benchmark::kMillisecond);

// The photos laid as a grid of image layers over the canvas, filling their rounded boxes.
CanvasState photoSlide(const std::vector<std::filesystem::path>& photos) {
    CanvasState canvas{CanvasKind::iPhone69, SolidBackground{"#101018"}, {}};
    for (std::size_t i = 0; i < photos.size(); ++i) {
        CanvasLayer layer;
        layer.id = QUuid::createUuid();
        layer.name = "Photo";
        layer.kind = ImageSpec{photos[i], ImageContentMode::fill, 24};
        layer.x = static_cast<double>(i % 3) * 430;
        layer.y = static_cast<double>(i / 3) * 699;
        layer.width = 430;
        layer.height = 699;
        canvas.layers.push_back(std::move(layer));
    }
    return canvas;
}

// A slide of these photos in a preview of its own, its photos' preview copies ready.
struct PhotoPreview {
    PhotoPreview(const GeneratorServices& services, const std::vector<std::filesystem::path>& photos)
        : slide(std::nullopt, services, {}, CanvasKind::iPhone69), preview(slide.editing()) {
        slide.editing().setSourceCanvas(photoSlide(photos));
        preview.resize(previewSize);
        QImage target(previewSize, QImage::Format_ARGB32_Premultiplied);
        preview.render(&target);  // asks for the photos
        while (CanvasImageCache::preview().isDecoding())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        preview.render(&target);
    }
    double repaint(QImage& target) {
        const auto start = std::chrono::steady_clock::now();
        preview.render(&target);
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
    GeneratorViewModel slide;
    CanvasPreview preview;
};

std::vector<std::filesystem::path> phonePhotos(const std::filesystem::path& folder, int count) {
    QImage photo(4032, 3024, QImage::Format_RGB888);
    for (int y = 0; y < photo.height(); ++y)
        for (int x = 0; x < photo.width(); x += 8)
            photo.setPixel(x, y, qRgb(x % 256, y % 256, (x + y) % 256));
    std::vector<std::filesystem::path> photos{folder / "photo-1.jpg"};
    photo.save(QString::fromStdString(photos.front().string()), "jpg", 85);
    for (int i = 2; i <= count; ++i) {
        photos.push_back(folder / ("photo-" + std::to_string(i) + ".jpg"));
        std::filesystem::copy_file(photos.front(), photos.back());
    }
    return photos;
}

void BM_TwelvePhotosAgainstOne(benchmark::State& state) {
    ensureApplication();
    vantrel::testing::TemporaryFolder folder;
    const auto photos = phonePhotos(folder.path(), 12);
    GeneratorServices services{.pool = WorkerPool::shared()};
    services.store = std::make_shared<CoreStore>(folder.path() / "store.sqlite");
    services.resources = std::filesystem::path(VANTREL_BENCH_RESOURCES_DIR);
    PhotoPreview twelve(services, photos);
    PhotoPreview one(services, {photos.front()});
    QImage target(previewSize, QImage::Format_ARGB32_Premultiplied);

    for (auto _ : state) {
        // In turn, so both sides meet the same load of the machine.
        std::vector<double> twelveTimes;
        std::vector<double> oneTimes;
        for (int step = 0; step < steps; ++step) {
            twelveTimes.push_back(twelve.repaint(target));
            oneTimes.push_back(one.repaint(target));
        }
        const double twelveMedian = median(twelveTimes);
        const double oneMedian = median(oneTimes);
        state.counters["twelvePhotos_ms"] = twelveMedian;
        state.counters["onePhoto_ms"] = oneMedian;
        state.counters["ratio"] = twelveMedian / oneMedian;
        std::printf("twelve photos repaint %.2f ms, one photo %.2f ms, ratio %.2f; goal <= 2\n", twelveMedian,
                    oneMedian, twelveMedian / oneMedian);
    }
}
BENCHMARK(BM_TwelvePhotosAgainstOne)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vantrel::app
