// Whole-process benchmarks of vantrel-mcp: time from start to the initialize reply, a tools/list round
// trip, the throughput and peak memory over 100,000 ping lines, a 60 MB request line against them, and
// a metadata pull of a 40-locale app against the stand-in App Store Connect with the number of requests
// it costs. The server is the one
// built beside this program (<build>/bin/vantrel-mcp), or the one named by VANTREL_MCP.
//
// The two "AgainstFloor" benchmarks alternate the server with a floor measured in the same run: a
// static C program (bench_static_responder, beside this one) that answers with the bytes the server
// itself gave. "ratioToFloor" is the server's median over the floor's (goals: start to the initialize
// reply at most 2, a tools/list at most 1.5); the resident memory of each at its first answer is
// printed beside it. The start benchmark also alternates the linked floor (bench_linked_responder, the
// same program loading the C++ runtime and ICU as shared libraries): "ratioToLinkedFloor" below 1 is
// what linking them into the server saves.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/StandInASC.hpp"
#include "tests/support/StandInMetadataWorld.hpp"

namespace {

std::string serverPath() {
    if (const char* path = std::getenv("VANTREL_MCP"))
        return path;
    return (std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "bin" /
            "vantrel-mcp")
        .string();
}

std::string responderPath(const char* name = "bench_static_responder") {
    return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / name).string();
}

class Server {
public:
    explicit Server(std::string path = serverPath(), std::vector<std::string> arguments = {}) {
        int in[2];
        int out[2];
        if (::pipe(in) != 0 || ::pipe(out) != 0)
            throw std::runtime_error("pipe");
        std::vector<char*> argv{path.data()};
        for (auto& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(in[0], 0);
            ::dup2(out[1], 1);
            ::close(in[0]);
            ::close(in[1]);
            ::close(out[0]);
            ::close(out[1]);
            const int devNull = ::open("/dev/null", O_WRONLY);
            ::dup2(devNull, 2);
            ::execv(path.c_str(), argv.data());
            ::_exit(127);
        }
        ::close(in[0]);
        ::close(out[1]);
        toServer_ = in[1];
        fromServer_ = out[0];
    }
    ~Server() {
        closeInput();
        ::close(fromServer_);
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }

    void send(const std::string& bytes) const {
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(toServer_, bytes.data() + done, bytes.size() - done);
            if (n <= 0)
                throw std::runtime_error("write to server");
            done += static_cast<std::size_t>(n);
        }
    }
    // Reads until `lines` line feeds have arrived.
    void awaitLines(std::size_t lines) {
        while (lines > 0) {
            const ssize_t n = ::read(fromServer_, buffer_, sizeof buffer_);
            if (n <= 0)
                throw std::runtime_error("server closed its output");
            for (ssize_t i = 0; i < n; ++i)
                lines -= buffer_[i] == '\n';
        }
    }
    // Reads one whole line, without its line feed; the server must send nothing after it.
    std::string readLine() {
        std::string line;
        for (;;) {
            const ssize_t n = ::read(fromServer_, buffer_, sizeof buffer_);
            if (n <= 0)
                throw std::runtime_error("server closed its output");
            line.append(buffer_, static_cast<std::size_t>(n));
            if (line.back() == '\n') {
                line.pop_back();
                return line;
            }
        }
    }
    void closeInput() {
        if (toServer_ >= 0)
            ::close(toServer_);
        toServer_ = -1;
    }
    // Peak resident memory of the server in KiB.
    long peakKiB() const { return statusKiB("VmHWM:"); }
    long residentKiB() const { return statusKiB("VmRSS:"); }

private:
    long statusKiB(const std::string& field) const {
        std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
        for (std::string line; std::getline(status, line);) {
            if (line.rfind(field, 0) == 0)
                return std::stol(line.substr(field.size()));
        }
        return -1;
    }

    pid_t pid_ = -1;
    int toServer_ = -1;
    int fromServer_ = -1;
    char buffer_[65536];
};

const std::string kInitialize =
    R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":"2025-06-18","capabilities":{},"clientInfo":{"name":"bench","version":"1"}}})"
    "\n";

const std::string kToolsList = R"({"jsonrpc":"2.0","id":2,"method":"tools/list"})"
                               "\n";

void BM_StartToInitializeReply(benchmark::State& state) {
    for (auto _ : state) {
        Server server;
        server.send(kInitialize);
        server.awaitLines(1);
        state.PauseTiming();
        server.closeInput();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StartToInitializeReply)->Unit(benchmark::kMillisecond);

void BM_ToolsListRoundTrip(benchmark::State& state) {
    Server server;
    server.send(kInitialize);
    server.awaitLines(1);
    for (auto _ : state) {
        server.send(kToolsList);
        server.awaitLines(1);
    }
}
BENCHMARK(BM_ToolsListRoundTrip)->Unit(benchmark::kMicrosecond);

// The floor's command line: the responder given the server's own two replies.
std::vector<std::string> responderArguments() {
    Server server;
    server.send(kInitialize);
    const std::string initializeReply = server.readLine();
    server.send(kToolsList);
    return {initializeReply, server.readLine()};
}

using Clock = std::chrono::steady_clock;

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

struct StartRound {
    double seconds = 0;
    long residentKiB = 0;
};

StartRound startToInitialize(const std::string& path, const std::vector<std::string>& arguments) {
    const auto start = Clock::now();
    Server server(path, arguments);
    server.send(kInitialize);
    server.awaitLines(1);
    StartRound round{std::chrono::duration<double>(Clock::now() - start).count(), 0};
    round.residentKiB = server.residentKiB();
    server.closeInput();
    return round;
}

void BM_StartToInitializeAgainstFloor(benchmark::State& state) {
    const auto arguments = responderArguments();
    constexpr int kRounds = 40;
    std::vector<double> serverSeconds, floorSeconds, linkedSeconds;
    long serverKiB = 0, floorKiB = 0, linkedKiB = 0;
    for (auto _ : state) {
        for (int i = 0; i < kRounds; ++i) {
            const StartRound floor = startToInitialize(responderPath(), arguments);
            const StartRound server = startToInitialize(serverPath(), {});
            const StartRound linked = startToInitialize(responderPath("bench_linked_responder"), arguments);
            floorSeconds.push_back(floor.seconds);
            serverSeconds.push_back(server.seconds);
            linkedSeconds.push_back(linked.seconds);
            floorKiB = floor.residentKiB;
            serverKiB = server.residentKiB;
            linkedKiB = linked.residentKiB;
        }
    }
    state.counters["ratioToFloor"] = median(serverSeconds) / median(floorSeconds);
    state.counters["ratioToLinkedFloor"] = median(serverSeconds) / median(linkedSeconds);
    state.counters["serverMedianMs"] = median(serverSeconds) * 1e3;
    state.counters["floorMedianMs"] = median(floorSeconds) * 1e3;
    state.counters["linkedFloorMedianMs"] = median(linkedSeconds) * 1e3;
    state.counters["serverRssKiB"] = static_cast<double>(serverKiB);
    state.counters["floorRssKiB"] = static_cast<double>(floorKiB);
    state.counters["linkedFloorRssKiB"] = static_cast<double>(linkedKiB);
}
BENCHMARK(BM_StartToInitializeAgainstFloor)->Unit(benchmark::kMillisecond)->Iterations(1);

double secondsPerToolsList(Server& server, int calls) {
    const auto start = Clock::now();
    for (int i = 0; i < calls; ++i) {
        server.send(kToolsList);
        server.awaitLines(1);
    }
    return std::chrono::duration<double>(Clock::now() - start).count() / calls;
}

void BM_ToolsListAgainstFloor(benchmark::State& state) {
    Server floor(responderPath(), responderArguments());
    Server server;
    for (Server* each : {&floor, &server}) {
        each->send(kInitialize);
        each->awaitLines(1);
    }
    constexpr int kRounds = 40;
    constexpr int kCallsPerRound = 50;
    std::vector<double> serverSeconds, floorSeconds;
    for (auto _ : state) {
        for (int i = 0; i < kRounds; ++i) {
            floorSeconds.push_back(secondsPerToolsList(floor, kCallsPerRound));
            serverSeconds.push_back(secondsPerToolsList(server, kCallsPerRound));
        }
    }
    state.counters["ratioToFloor"] = median(serverSeconds) / median(floorSeconds);
    state.counters["serverMedianUs"] = median(serverSeconds) * 1e6;
    state.counters["floorMedianUs"] = median(floorSeconds) * 1e6;
    state.counters["serverPeakKiB"] = static_cast<double>(server.peakKiB());
    state.counters["floorPeakKiB"] = static_cast<double>(floor.peakKiB());
}
BENCHMARK(BM_ToolsListAgainstFloor)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_PingThroughput(benchmark::State& state) {
    constexpr std::size_t kLines = 100000;
    std::string lines;
    for (std::size_t i = 0; i < kLines; ++i) {
        lines += R"({"jsonrpc":"2.0","id":)" + std::to_string(i) +
                 R"(,"method":"ping"})"
                 "\n";
    }
    long peak = 0;
    for (auto _ : state) {
        Server server;
        std::thread writer([&] { server.send(lines); });
        server.awaitLines(kLines);
        writer.join();
        peak = server.peakKiB();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kLines));
    state.counters["peakKiB"] = static_cast<double>(peak);
}
BENCHMARK(BM_PingThroughput)->Unit(benchmark::kMillisecond)->Iterations(3);

// A 60 MB request line of 20 million empty objects, written as the official clients write it (the id
// last), then a ping: the server refuses the line unread and answers both. Against a floor measured in
// the same run, 100,000 ping lines: "ratioPerByteToPings" is the time per byte of the long line over
// that of the pings (goal at most 1: a refused line costs no more to pass over than lines that are
// answered), "peakRatioToPings" the peak resident memory of each run (goal at most 2: the line is never
// held whole, let alone built).
void BM_HugeLineAgainstPings(benchmark::State& state) {
    std::string huge =
        R"({"method":"tools/call","params":{"name":"vantrel_list_jobs","arguments":{"items":[{})";
    constexpr std::size_t kObjects = 20'000'000;
    huge.reserve(huge.size() + 3 * kObjects + 64);
    for (std::size_t i = 1; i < kObjects; ++i)
        huge += ",{}";
    huge += R"(]}},"jsonrpc":"2.0","id":7})"
            "\n"
            R"({"jsonrpc":"2.0","id":8,"method":"ping"})"
            "\n";
    constexpr std::size_t kPings = 100000;
    std::string pings;
    for (std::size_t i = 0; i < kPings; ++i)
        pings += R"({"jsonrpc":"2.0","id":)" + std::to_string(i) + R"(,"method":"ping"})" + "\n";
    const auto timed = [](const std::string& bytes, std::size_t replies, long& peakKiB) {
        Server server;
        server.send(kInitialize);
        server.awaitLines(1);
        const auto start = Clock::now();
        std::thread writer([&] { server.send(bytes); });
        server.awaitLines(replies);
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        writer.join();
        peakKiB = server.peakKiB();
        return seconds;
    };
    double hugeSeconds = 0;
    double pingSeconds = 0;
    long hugePeak = 0;
    long pingPeak = 0;
    for (auto _ : state) {
        pingSeconds = timed(pings, kPings, pingPeak);
        hugeSeconds = timed(huge, 2, hugePeak);
    }
    state.counters["hugeLineMs"] = hugeSeconds * 1e3;
    state.counters["hugeLinePeakKiB"] = static_cast<double>(hugePeak);
    state.counters["pingsPeakKiB"] = static_cast<double>(pingPeak);
    state.counters["ratioPerByteToPings"] =
        (hugeSeconds / static_cast<double>(huge.size())) / (pingSeconds / static_cast<double>(pings.size()));
    state.counters["peakRatioToPings"] = static_cast<double>(hugePeak) / static_cast<double>(pingPeak);
}
BENCHMARK(BM_HugeLineAgainstPings)->Unit(benchmark::kMillisecond)->Iterations(1);

// One "vantrel_pull_metadata" call by numeric app id: one listing resolves the app, and the pull itself
// must stay within five requests whatever the number of locales.
void BM_PullMetadata40Locales(benchmark::State& state) {
    vantrel::testing::StandInASC standIn;
    vantrel::testing::StandInMetadataWorld world(vantrel::testing::StandInMetadataWorld::appWithLocales(40));
    world.install(standIn);
    ::setenv("VANTREL_ASC_KEY_ID", vantrel::testing::StandInASC::keyID, 1);
    ::setenv("VANTREL_ASC_ISSUER_ID", vantrel::testing::StandInASC::issuerID, 1);
    ::setenv("VANTREL_ASC_KEY_PEM", standIn.privateKeyPEM().c_str(), 1);
    ::setenv("VANTREL_ASC_BASE_URL", standIn.baseURL().c_str(), 1);
    ::setenv("VANTREL_ALLOW_LOOPBACK_HTTP", "1", 1);

    Server server;
    server.send(kInitialize);
    server.awaitLines(1);
    const std::string call =
        R"({"jsonrpc":"2.0","id":3,"method":"tools/call","params":{"name":"vantrel_pull_metadata","arguments":{"app":"100"}}})"
        "\n";
    for (auto _ : state) {
        server.send(call);
        server.awaitLines(1);
    }
    std::size_t total = 0;
    std::size_t listings = 0;
    for (const auto& request : standIn.requests()) {
        ++total;
        listings += request.path == "/v1/apps";
    }
    const auto iterations = static_cast<double>(state.iterations());
    state.counters["ascRequests"] = static_cast<double>(total) / iterations;
    state.counters["ascRequestsAfterResolve"] = static_cast<double>(total - listings) / iterations;
    state.counters["tokenFaults"] = static_cast<double>(standIn.tokenFaults().size());
}
BENCHMARK(BM_PullMetadata40Locales)->Unit(benchmark::kMillisecond);

}  // namespace
