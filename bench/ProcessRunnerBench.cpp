// The process runner against the floor of the same child drained by a plain read loop, in one run:
// a child writing 64 MiB in 100-byte lines. Reports both times and their ratio (goal: under 2).
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "Core/Foundation/ProcessRunner.hpp"
#include "bench/RawPipe.hpp"

namespace vantrel {
namespace {

// 99 characters and a line feed per line, 64 MiB in all.
const std::string kChild = "yes \"$(printf '%099d' 0)\" | head -c 67108864";

void BM_RunAgainstPlainReadLoop(benchmark::State& state) {
    double floor = 0, run = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(bench::drainRaw(kChild));
        floor += bench::seconds(std::chrono::steady_clock::now() - start);

        std::size_t lines = 0;
        start = std::chrono::steady_clock::now();
        const auto result =
            PosixProcessRunner{}.run("/bin/sh", {"-c", kChild}, std::nullopt, std::nullopt,
                                     [&](std::string_view, ProcessRunner::Stream) { ++lines; });
        run += bench::seconds(std::chrono::steady_clock::now() - start);
        benchmark::DoNotOptimize(result.exitCode);
        if (lines != 671088 + 1)  // the last line is cut by head and arrives at the exit
            state.SkipWithError("unexpected line count");
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["floorSeconds"] = floor / n;
    state.counters["runSeconds"] = run / n;
    state.counters["ratio"] = run / floor;
}
BENCHMARK(BM_RunAgainstPlainReadLoop)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vantrel
