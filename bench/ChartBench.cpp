// The chart renderer against many distinct x labels. Each iteration renders a line chart of 8,192
// labels (the floor) and one of 65,536, and reports both times and their ratio: with the labels found
// through a hash map the cost grows linearly, so 8 times the labels should cost about 8 times the time
// (goal: a ratio under 12; a linear search per point gives about 64).
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "Server/Chart/SVGChartRenderer.hpp"

namespace {

using vantrel::mcp::ChartSpec;
using vantrel::mcp::ChartType;
using vantrel::mcp::SVGChartRenderer;

ChartSpec distinctLabels(std::size_t count) {
    ChartSpec spec;
    spec.type = ChartType::line;
    spec.title = "Daily installs";
    spec.series.push_back({"Installs", {}});
    spec.series.back().points.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
        spec.series.back().points.push_back({"day-" + std::to_string(i), static_cast<double>(i % 97)});
    return spec;
}

double secondsToRender(const ChartSpec& spec) {
    const auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(SVGChartRenderer::render(spec));
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_RenderDistinctLabelsGrowth(benchmark::State& state) {
    const ChartSpec small = distinctLabels(8192);
    const ChartSpec large = distinctLabels(65536);
    double smallSeconds = 0;
    double largeSeconds = 0;
    for (auto _ : state) {
        smallSeconds += secondsToRender(small);
        largeSeconds += secondsToRender(large);
    }
    const auto iterations = static_cast<double>(state.iterations());
    state.counters["ms8kLabels"] = smallSeconds / iterations * 1000.0;
    state.counters["ms64kLabels"] = largeSeconds / iterations * 1000.0;
    state.counters["growthRatio"] = largeSeconds / smallSeconds;
    state.counters["goalBelow"] = 12;
}
BENCHMARK(BM_RenderDistinctLabelsGrowth)->Unit(benchmark::kMillisecond)->Iterations(12);

}  // namespace
