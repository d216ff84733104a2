// The line diff of the History tab's cards on the worst pair a store field allows: 4,000 characters
// a side, as 2,000 one-character lines each (a line and its line feed), no line of one side equal to a
// line of the other, so both columns are marked whole.
//
// BM_WorstFieldPairAgainstFloor times the diff beside a floor measured in the same run: splitting and
// normalising the two texts, which every diff must do. Its counter "ratioToFloor" is the diff's time
// over the floor's; the goal is at most 20, so a card never costs more than a few times reading its
// texts (the unbounded search costs about 125 MB and well over a hundred times the floor here).
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "Core/Foundation/Text.hpp"
#include "Vantrel/History/LineDiff.hpp"

namespace vantrel::app {
namespace {

std::string lines(char letter) {
    std::string text;
    for (int i = 0; i < 2000; ++i) {
        text += static_cast<char>(letter + i % 2);
        if (i + 1 < 2000)
            text += '\n';
    }
    return text;
}

// Worst pair: "a"/"b" alternating against "c"/"d" alternating: no equal line anywhere.
const std::string previousText = lines('a') + "\n";
const std::string currentText = lines('c') + "\n";

std::size_t floorWork() {
    std::size_t bytes = 0;
    for (const auto* text : {&previousText, &currentText})
        for (const auto& line : LineDiff::splitLines(*text))
            bytes += text::nfc(line).size();
    return bytes;
}

template <class F>
double secondsPer(F&& f, int rounds) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < rounds; ++i)
        benchmark::DoNotOptimize(f());
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / rounds;
}

void BM_WorstFieldPair(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(LineDiff::compute(previousText, currentText));
}
BENCHMARK(BM_WorstFieldPair)->Unit(benchmark::kMillisecond);

void BM_WorstFieldPairAgainstFloor(benchmark::State& state) {
    double diffSeconds = 0, floorSeconds = 0;
    for (auto _ : state) {
        floorSeconds += secondsPer(floorWork, 5);
        diffSeconds +=
            secondsPer([] { return LineDiff::compute(previousText, currentText).removed.size(); }, 5);
    }
    state.counters["ratioToFloor"] = diffSeconds / floorSeconds;
}
BENCHMARK(BM_WorstFieldPairAgainstFloor)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace vantrel::app
