// Parsing a 60 MB array of objects through parseJSON against the same bytes parsed by nlohmann with no
// depth check, timed in the same run. The "ratio" counter is checked time over unchecked time; the
// depth check is meant to keep it under 1.5 (it used to grow with the square of the array length).
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "Core/Foundation/JSON.hpp"

namespace {

using namespace vantrel;

const std::string& sixtyMegabytes() {
    static const std::string text = [] {
        const std::string element =
            R"({"type":"appStoreVersionLocalizations","id":"loc-0001","attributes":{"locale":"en-US",)"
            R"("keywords":"notes,memo,[journal]","nested":{"a":[1,2.5,true,null]}}})";
        std::string out = "[";
        while (out.size() < 60u * 1024 * 1024) {
            if (out.size() > 1)
                out.push_back(',');
            out += element;
        }
        out.push_back(']');
        return out;
    }();
    return text;
}

double secondsOf(const auto& body) {
    const auto start = std::chrono::steady_clock::now();
    body();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_ParseSixtyMegabyteArray(benchmark::State& state) {
    const std::string& text = sixtyMegabytes();
    double checked = 0, unchecked = 0;
    // Both parsers warm the heap once before the timed rounds, and take turns going first.
    benchmark::DoNotOptimize(JSON::parse(text).size());
    benchmark::DoNotOptimize(parseJSON(text).size());
    bool checkedFirst = false;
    for (auto _ : state) {
        const auto timeUnchecked = [&] {
            unchecked += secondsOf([&] { benchmark::DoNotOptimize(JSON::parse(text).size()); });
        };
        const auto timeChecked = [&] {
            checked += secondsOf([&] { benchmark::DoNotOptimize(parseJSON(text).size()); });
        };
        if (checkedFirst) {
            timeChecked();
            timeUnchecked();
        } else {
            timeUnchecked();
            timeChecked();
        }
        checkedFirst = !checkedFirst;
    }
    state.counters["checkedSeconds"] = checked / static_cast<double>(state.iterations());
    state.counters["uncheckedSeconds"] = unchecked / static_cast<double>(state.iterations());
    state.counters["ratio"] = checked / unchecked;
    state.SetBytesProcessed(static_cast<std::int64_t>(text.size()) * state.iterations() * 2);
}
BENCHMARK(BM_ParseSixtyMegabyteArray)->Unit(benchmark::kMillisecond)->Iterations(4);

}  // namespace
