/*
 * Checks how the server program chooses between serving and worker mode, and how the built
 * executable behaves in each. The choice is tested by calling workerJobID directly. The other
 * tests run the program through a shell pipeline and look at its exit status, its standard output
 * and the files it leaves.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <cstdio>

#include "Core/Foundation/Files.hpp"
#include "Server/Entry/ServerEntry.hpp"
#include "Server/Release/KeyStaging.hpp"
#include "tests/support/ScopedEnvironment.hpp"
#include "tests/support/TemporaryHome.hpp"

namespace vantrel::mcp {
namespace {

using Args = std::vector<std::string>;

TEST(ServerEntryTest, SelectsWorkerModeOnlyWhenAnIdFollowsTheFirstFlag) {
    EXPECT_EQ(workerJobID({"vantrel-mcp"}), std::nullopt);
    EXPECT_EQ(workerJobID({"vantrel-mcp", "--run-job", "abc"}), "abc");
    EXPECT_EQ(workerJobID({"vantrel-mcp", "--run-job"}), std::nullopt);
    // An empty id still counts as an id, unlike a flag with nothing after it.
    EXPECT_EQ(workerJobID({"vantrel-mcp", "x", "--run-job", ""}), "");
    EXPECT_EQ(workerJobID({"vantrel-mcp", "--run-job", "a", "--run-job", "b"}), "a");
    // The search begins at the first element, so the program name is not skipped.
    EXPECT_EQ(workerJobID({"--run-job", "from-argv0"}), "from-argv0");
    EXPECT_EQ(workerJobID({"vantrel-mcp", "--RUN-JOB", "a", "--run-job=b"}), std::nullopt);
}

// Runs the built program with `arguments`, feeding it `input`; returns its exit status and output.
std::pair<int, std::string> runProgram(const std::string& arguments, const std::string& input) {
    // printf takes the input as its format, which turns a backslash and n into a newline. The
    // input must therefore hold no single quote or percent sign. Standard error is dropped so that
    // log lines cannot mix with the output.
    const std::string command =
        "printf '" + input + "' | '" VANTREL_MCP_PATH "' " + arguments + " 2>/dev/null";
    FILE* pipe = ::popen(command.c_str(), "r");
    std::string output;
    char buffer[4096];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        output.append(buffer, got);
    // A shell pipeline ends with the status of its last command, so this is the program's status
    // and not printf's.
    const int status = ::pclose(pipe);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

TEST(ServerEntryTest, TheProgramServesUntilEndOfInputAndExitsZero) {
    vantrel::testing::TemporaryHome home;
    const auto [status, output] = runProgram("--ignored", R"({"jsonrpc":"2.0","id":1,"method":"ping"}\n)");
    EXPECT_EQ(status, 0);
    EXPECT_EQ(output, "{\"jsonrpc\":\"2.0\",\"id\":1,\"result\":{}}\n");
    // A flag without an id leaves the program serving, in line with the nullopt from workerJobID.
    EXPECT_EQ(runProgram("--run-job", R"({"jsonrpc":"2.0","id":2,"method":"ping"}\n)").second,
              "{\"jsonrpc\":\"2.0\",\"id\":2,\"result\":{}}\n");
}

TEST(ServerEntryTest, WorkerModeForAnUnknownJobWritesNothingAndExitsZero) {
    vantrel::testing::TemporaryHome home;
    const auto [status, output] = runProgram("--run-job abcdefghij12", "");
    EXPECT_EQ(status, 0);
    EXPECT_EQ(output, "");
    // Looking up an unknown job must not create the data folder.
    EXPECT_FALSE(std::filesystem::exists(home.dataHome() / "Pondrel"));
}

// A worker killed with SIGKILL leaves its staged key; the next worker removes it, but not the key of
// a worker that still runs (here this process holds one).
TEST(ServerEntryTest, AWorkerRemovesTheKeyFoldersOfKilledWorkers) {
    vantrel::testing::TemporaryHome home;
    vantrel::testing::TemporaryFolder runtime;
    vantrel::testing::ScopedEnvironment runtimeDir("XDG_RUNTIME_DIR", runtime.path().string());
    const auto leftOver = runtime.path() / (std::string(kStagedKeyPrefix) + "LEFTOVER");
    files::writeFileAtomically(leftOver / "AuthKey_OLD.p8", "old pem", 0600);
    // Has to stay in scope during the run below, since it stands for the key of a worker that is
    // still alive.
    const StagedKey live = stageP8({"KEY1", "issuer", "pem"});

    // The job is unknown, yet the clean-up is expected to happen.
    EXPECT_EQ(runProgram("--run-job abcdefghij12", "").first, 0);

    EXPECT_FALSE(std::filesystem::exists(leftOver));
    EXPECT_EQ(files::readFileIfExists(live.folder() / "AuthKey_KEY1.p8"), "pem");
}

}  // namespace
}  // namespace vantrel::mcp
