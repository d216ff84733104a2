// Start of the desktop program: from exec to its main window mapped on the X server, with a fresh home
// each round, alternated with a floor measured in the same run: a bare main window of the same size
// (bench_bare_main_window, beside this program). "ratioToFloor" is Vantrel's median over the floor's
// (goal: at most 1.5), "pairRatioMin"/"pairRatioMax" the range of the rounds' own ratios; the resident
// memory of each when its window is mapped is printed beside it, and the fastest and slowest round.
//
// Needs an X display and a session bus with an unlocked keyring: bench/run-vantrel-start gives it both.
// The program is the one built beside this one (<build>/bin/Vantrel), or the one named by VANTREL_APP.
#include <benchmark/benchmark.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

std::filesystem::path benchFolder() {
    return std::filesystem::read_symlink("/proc/self/exe").parent_path();
}

std::string appPath() {
    if (const char* path = std::getenv("VANTREL_APP"))
        return path;
    return (benchFolder().parent_path() / "bin" / "Vantrel").string();
}

std::string floorPath() {
    return (benchFolder() / "bench_bare_main_window").string();
}

using Clock = std::chrono::steady_clock;

// Watches the root window for top-level windows being mapped. One watcher serves every round: an X
// server left without clients resets itself, and a round started then would find no display.
class MapWatcher {
public:
    MapWatcher() : connection_(xcb_connect(nullptr, nullptr)) {
        if (xcb_connection_has_error(connection_))
            throw std::runtime_error("no X display");
        root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(connection_);
    }
    ~MapWatcher() { xcb_disconnect(connection_); }
    MapWatcher(const MapWatcher&) = delete;
    MapWatcher& operator=(const MapWatcher&) = delete;

    // Drops the events of an earlier round.
    void drain() {
        std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection_))
            std::free(event);
    }
    // Waits until a window at least as big as a main window is mapped; a tooltip or menu is not one.
    void awaitMainWindow() {
        for (;;) {
            std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> event(xcb_wait_for_event(connection_),
                                                                             &std::free);
            if (!event)
                throw std::runtime_error("X connection lost");
            if ((event->response_type & 0x7f) != XCB_MAP_NOTIFY)
                continue;
            const auto* mapped = reinterpret_cast<xcb_map_notify_event_t*>(event.get());
            if (isLarge(mapped->window))
                return;
        }
    }

private:
    bool isLarge(xcb_window_t window) {
        std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> geometry(
            xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window), nullptr), &std::free);
        return geometry && geometry->width >= 800 && geometry->height >= 500;
    }

    xcb_connection_t* connection_;
    xcb_window_t root_ = 0;
};

long residentKiB(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    }
    return -1;
}

struct StartRound {
    double seconds = 0;
    long residentKiB = 0;
};

// Starts `program` in a home of its own, as a person would the first time, until its window is mapped.
StartRound startToMapped(MapWatcher& watcher, const std::string& program) {
    const std::filesystem::path home =
        std::filesystem::temp_directory_path() / ("vantrel-start-" + std::to_string(::getpid()));
    std::filesystem::remove_all(home);
    std::filesystem::create_directories(home);
    watcher.drain();
    const auto start = Clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        const std::string h = home.string();
        ::setenv("HOME", h.c_str(), 1);
        ::setenv("XDG_DATA_HOME", (h + "/.local/share").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (h + "/.config").c_str(), 1);
        ::setenv("XDG_CACHE_HOME", (h + "/.cache").c_str(), 1);
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
        ::freopen("/dev/null", "w", stderr);
        ::execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    watcher.awaitMainWindow();
    StartRound round{std::chrono::duration<double>(Clock::now() - start).count(), residentKiB(pid)};
    ::kill(pid, SIGTERM);
    int status = 0;
    ::waitpid(pid, &status, 0);
    std::filesystem::remove_all(home);
    return round;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The rounds of one side as counters named after it: median, fastest and slowest in ms, and memory.
void countRounds(benchmark::State& state, const std::string& side, const std::vector<StartRound>& rounds) {
    std::vector<double> milliseconds;
    for (const auto& round : rounds)
        milliseconds.push_back(round.seconds * 1e3);
    const auto [fastest, slowest] = std::minmax_element(milliseconds.begin(), milliseconds.end());
    state.counters[side + "MedianMs"] = median(milliseconds);
    state.counters[side + "MinMs"] = *fastest;
    state.counters[side + "MaxMs"] = *slowest;
    state.counters[side + "RssKiB"] = static_cast<double>(rounds.back().residentKiB);
}

void BM_StartToMainWindowAgainstFloor(benchmark::State& state) {
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("needs an X display: run it through bench/run-vantrel-start");
        return;
    }
    MapWatcher watcher;
    constexpr int kRounds = 15;
    std::vector<StartRound> app, floor;
    for (auto _ : state) {
        for (int i = 0; i < kRounds; ++i) {
            floor.push_back(startToMapped(watcher, floorPath()));
            app.push_back(startToMapped(watcher, appPath()));
        }
    }
    // Each pair's own ratio gives the range; the median of each side gives the ratio.
    std::vector<double> pairRatios;
    for (std::size_t i = 0; i < app.size(); ++i)
        pairRatios.push_back(app[i].seconds / floor[i].seconds);
    const auto [lowest, highest] = std::minmax_element(pairRatios.begin(), pairRatios.end());
    std::vector<double> appSeconds, floorSeconds;
    for (std::size_t i = 0; i < app.size(); ++i) {
        appSeconds.push_back(app[i].seconds);
        floorSeconds.push_back(floor[i].seconds);
    }
    state.counters["ratioToFloor"] = median(appSeconds) / median(floorSeconds);
    state.counters["pairRatioMin"] = *lowest;
    state.counters["pairRatioMax"] = *highest;
    countRounds(state, "app", app);
    countRounds(state, "floor", floor);
    state.counters["rssRatio"] =
        static_cast<double>(app.back().residentKiB) / static_cast<double>(floor.back().residentKiB);
}
BENCHMARK(BM_StartToMainWindowAgainstFloor)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
