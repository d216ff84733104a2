// The git history reader's log of 10,000 commits against git's own output of the same log drained raw,
// in one run. Reports both times and their ratio.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "Core/Build/GitRepoReader.hpp"
#include "bench/RawPipe.hpp"
#include "tests/support/GitFixture.hpp"
#include "tests/support/TemporaryHome.hpp"

namespace vantrel {
namespace {

// The %x1f and %x1e in the format make git write a separator byte between fields and another after
// each commit, so a multi-line body stays within its record.
std::size_t drainGitLog(const std::filesystem::path& repo) {
    return bench::drainRaw(
        "cd '" + repo.string() +
        "' && git log '--pretty=format:%H%x1f%h%x1f%aI%x1f%s%x1f%b%x1e' --max-count=10000 HEAD");
}

void BM_LogOf10000Commits(benchmark::State& state) {
    testing::TemporaryFolder folder;
    testing::GitFixture repo(folder.path());
    // The blank line splits each message into a subject and a body, so both %s and %b have text to
    // print.
    for (int k = 0; k < 10000; ++k)
        repo.commit("Change " + std::to_string(k) + "\n\nWhat changed and why, in a sentence or two.",
                    1700000000 + k);
    repo.import();
    const GitRepoReader reader;
    double floor = 0, run = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(drainGitLog(folder.path()));
        floor += bench::seconds(std::chrono::steady_clock::now() - start);

        // The clock restarts here, so the reader's time excludes git's run just before it over the
        // same commits.
        start = std::chrono::steady_clock::now();
        const auto commits = reader.log(folder.path(), "HEAD", 10000);
        run += bench::seconds(std::chrono::steady_clock::now() - start);
        // Checked after the clock is read; a log cut short would otherwise pass for a fast one.
        if (commits.size() != 10000)
            state.SkipWithError("unexpected commit count");
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["floorSeconds"] = floor / n;
    state.counters["runSeconds"] = run / n;
    // Both are sums over all rounds, so the count cancels out: 0.3 s against 0.2 s gives 1.5.
    state.counters["ratio"] = run / floor;
}
BENCHMARK(BM_LogOf10000Commits)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vantrel
