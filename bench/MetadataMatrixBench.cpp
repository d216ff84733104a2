// Switching the Metadata tab among 8 platform contexts of 40 locales each, offscreen at 1400 × 860:
// each switch reloads the context's folder (snapshot and pending changes), updates the matrix model
// and repaints the grid. The median switch is reported beside a floor measured in the same run, the
// reload alone, as "ratioToFloor"; the goal is at most 2, so the grid costs no more than the disk.
// "perCellWidgetsMs" times the same update of a grid made of one label per cell, for comparison.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#include <QApplication>
#include <QGridLayout>
#include <QLabel>

#include "Core/Metadata/AppleLocales.hpp"
#include "Core/Metadata/PendingChange.hpp"
#include "Vantrel/Design/DesignTokens.hpp"
#include "Vantrel/Metadata/MetadataMatrixModel.hpp"
#include "Vantrel/Metadata/Views/MetadataMatrixView.hpp"
#include "bench/OffscreenApplication.hpp"
#include "tests/support/TemporaryHome.hpp"

namespace vantrel::app {
namespace {

using Clock = std::chrono::steady_clock;

// Eight context folders of 40 locales, every field filled, the texts differing per context.
struct EightContexts {
    vantrel::testing::TemporaryFolder home;
    std::vector<MetadataFolder> folders;
    EightContexts() {
        for (int context = 0; context < 8; ++context) {
            MetadataFolder folder(home.path() / ("ctx" + std::to_string(context)));
            for (const auto code : AppleLocales::all) {
                for (FieldType field : kAllFieldTypes) {
                    const std::string text = "Context " + std::to_string(context) + " " +
                                             std::string(rawValue(field)) +
                                             std::string(field == FieldType::description ? 900 : 10, 'x');
                    folder.write(text, code, field, files::Flush::none);
                    folder.writeShadow(context % 2 ? text : text + "!", code, field, files::Flush::none);
                }
            }
            folders.push_back(std::move(folder));
        }
    }
};

struct Reloaded {
    MetadataSnapshot snapshot;
    std::vector<PendingChange> pending;
};

Reloaded reload(const MetadataFolder& folder) {
    const std::vector<FieldType> fields(kAllFieldTypes.begin(), kAllFieldTypes.end());
    return {MetadataSnapshot::read(folder, std::nullopt, 120),
            MetadataDiff::pendingChanges(folder, std::nullopt, fields)};
}

double medianMs(std::vector<double> samples) {
    std::sort(samples.begin(), samples.end());
    return samples.empty() ? 0 : samples[samples.size() / 2];
}

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void BM_SwitchEightContextsOf40Locales(benchmark::State& state) {
    vantrel::bench::offscreenApplication();
    EightContexts contexts;
    MetadataMatrixModel model;
    MetadataMatrixView view;
    view.setPalette(schemePalette(ColorScheme::light));
    view.setMatrixModel(&model);
    view.resize(1400, 860);
    view.show();
    QApplication::processEvents();

    // The same 240 visible cells as one label each: the alternative the delegate replaces.
    QWidget grid;
    auto* layout = new QGridLayout(&grid);
    std::vector<QLabel*> labels;
    for (int row = 0; row < 6; ++row) {
        for (int column = 0; column < 40; ++column) {
            auto* label = new QLabel(&grid);
            label->setWordWrap(true);
            layout->addWidget(label, row, column);
            labels.push_back(label);
        }
    }
    grid.resize(1400, 860);
    grid.show();
    QApplication::processEvents();

    std::vector<double> switches, floors, perCell;
    std::size_t next = 0;
    for (auto _ : state) {
        const auto& folder = contexts.folders[next++ % contexts.folders.size()];
        auto start = Clock::now();
        auto floor = reload(folder);
        floors.push_back(msSince(start));

        start = Clock::now();
        auto fresh = reload(folder);
        model.setState(fresh.snapshot, fresh.pending, "en-US");
        view.viewport()->repaint();
        switches.push_back(msSince(start));

        start = Clock::now();
        auto again = reload(folder);
        for (int row = 0; row < 6; ++row) {
            for (int column = 0; column < 40; ++column) {
                const auto& locale = again.snapshot.locales()[static_cast<std::size_t>(column)];
                labels[static_cast<std::size_t>(row * 40 + column)]->setText(QString::fromStdString(
                    again.snapshot.cell(locale, kAllFieldTypes[static_cast<std::size_t>(row)]).preview));
            }
        }
        grid.repaint();
        perCell.push_back(msSince(start));
        benchmark::DoNotOptimize(floor);
    }
    const double median = medianMs(switches);
    const double floorMedian = medianMs(floors);
    state.counters["medianSwitchMs"] = median;
    state.counters["floorReloadMs"] = floorMedian;
    state.counters["perCellWidgetsMs"] = medianMs(perCell);
    state.counters["ratioToFloor"] = floorMedian > 0 ? median / floorMedian : 0;
}
BENCHMARK(BM_SwitchEightContextsOf40Locales)->Unit(benchmark::kMillisecond)->Iterations(24);

}  // namespace
}  // namespace vantrel::app
