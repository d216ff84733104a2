#include "Core/Foundation/ProcessRunner.hpp"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <fstream>
#include <utility>

#include <gtest/gtest.h>

#include "tests/support/ProcessProbe.hpp"
#include "tests/support/ScopedEnvironment.hpp"
#include "tests/support/TemporaryHome.hpp"

namespace vantrel {
namespace {

using Stream = ProcessRunner::Stream;
using Line = std::pair<std::string, Stream>;

struct Run {
    ProcessRunner::Result result;
    std::vector<Line> lines;
};

Run runShell(const std::string& script,
             const std::optional<ProcessRunner::Environment>& environment = std::nullopt,
             std::stop_token stop = {}, ProcessRunner::Capture capture = ProcessRunner::Capture::tails,
             const std::optional<std::filesystem::path>& cwd = std::nullopt) {
    Run run;
    run.result = PosixProcessRunner{}.run(
        "/bin/sh", {"-c", script}, environment, cwd,
        [&](std::string_view line, Stream stream) { run.lines.emplace_back(std::string(line), stream); },
        stop, capture);
    return run;
}

std::vector<std::string> textsOf(const std::vector<Line>& lines, Stream stream) {
    std::vector<std::string> out;
    for (const auto& [text, from] : lines)
        if (from == stream)
            out.push_back(text);
    return out;
}

std::string repeated(std::string_view piece, std::size_t times) {
    std::string out;
    out.reserve(piece.size() * times);
    for (std::size_t k = 0; k < times; ++k)
        out.append(piece);
    return out;
}

struct LinesCase {
    std::string name;
    std::string printfFormat;  // written with printf, so octal escapes give raw bytes
    std::vector<std::string> lines;
    std::string tail;
    friend void PrintTo(const LinesCase& c, std::ostream* out) { *out << c.name; }
};

class ProcessRunnerLinesTest : public ::testing::TestWithParam<LinesCase> {};

TEST_P(ProcessRunnerLinesTest, SplitsStandardOutputAtLineFeedsOnly) {
    const auto& c = GetParam();
    const auto run = runShell("printf '" + c.printfFormat + "'");
    EXPECT_EQ(textsOf(run.lines, Stream::standardOutput), c.lines);
    EXPECT_EQ(run.result.stdoutTail, c.tail);
    EXPECT_TRUE(run.result.succeeded);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProcessRunnerLinesTest,
    ::testing::Values(LinesCase{"twoLines", "one\\ntwo\\n", {"one", "two"}, "one\ntwo\n"},
                      LinesCase{"emptyLineAndNoFinalFeed", "a\\n\\nlast", {"a", "", "last"}, "a\n\nlast"},
                      LinesCase{"carriageReturnStays", "a\\r\\nb\\rc\\n", {"a\r", "b\rc"}, "a\r\nb\rc\n"},
                      // Ill-formed bytes become U+FFFD in the line and the tail instead of being lost.
                      LinesCase{"invalidUTF8",
                                "ok \\377\\n\\342\\202x\\n",
                                {"ok \xEF\xBF\xBD", "\xEF\xBF\xBDx"},
                                "ok \xEF\xBF\xBD\n\xEF\xBF\xBDx\n"},
                      LinesCase{"nothing", "", {}, ""}),
    [](const auto& info) { return info.param.name; });

TEST(ProcessRunnerTest, KeepsTheLast32000BytesOfEachStreamStartingOnACharacter) {
    // 100002 bytes of a three-byte character: the 32000-byte window starts inside one. Standard error
    // is written first and in full, which only finishes when both pipes are drained side by side.
    const auto run = runShell(
        "i=0; s=''; while [ $i -lt 1000 ]; do s=\"$s€\"; i=$((i+1)); done;"
        "j=0; while [ $j -lt 33 ]; do printf '%s' \"$s\" >&2; printf '%s' \"$s\"; j=$((j+1)); done;"
        "k=0; while [ $k -lt 334 ]; do printf '€' >&2; printf '€'; k=$((k+1)); done");
    const auto euro = std::string("€");
    EXPECT_EQ(run.result.stdoutTail, repeated(euro, 10666));  // 31998 bytes: the cut character is dropped
    EXPECT_EQ(run.result.stderrTail, repeated(euro, 10666));
    // The unfinished line comes in pieces cut between characters: 21845 of them fill 65535 bytes.
    EXPECT_EQ(textsOf(run.lines, Stream::standardOutput),
              (std::vector<std::string>{repeated(euro, 21845), repeated(euro, 33334 - 21845)}));
}

TEST(ProcessRunnerTest, ALineWithoutEndComesInPiecesOfAtMost64KiB) {
    std::vector<std::size_t> sizes;
    std::size_t total = 0;
    const auto result = PosixProcessRunner{}.run(
        "/bin/sh", {"-c", "head -c 1000000 /dev/zero | tr '\\0' a; printf '\\nend\\n'"}, std::nullopt,
        std::nullopt, [&](std::string_view line, Stream) {
            sizes.push_back(line.size());
            total += line.size();
        });
    EXPECT_TRUE(result.succeeded);
    ASSERT_EQ(sizes.size(), 17u);  // 15 full pieces, the last 16960 bytes at the line feed, "end"
    for (std::size_t k = 0; k < 15; ++k)
        EXPECT_EQ(sizes[k], 65536u) << k;
    EXPECT_EQ(sizes[15], 1000000u - 15 * 65536u);
    EXPECT_EQ(total, 1000003u);
}

TEST(ProcessRunnerTest, ABackgroundChildHoldingTheOutputDoesNotHoldTheRun) {
    // The child exits at once; its background child keeps both pipes open for ten minutes.
    const auto run = runShell("sleep 600 & echo $!; echo done");
    ASSERT_EQ(textsOf(run.lines, Stream::standardOutput).size(), 2u);
    const pid_t sleeper = std::stoi(textsOf(run.lines, Stream::standardOutput)[0]);
    EXPECT_EQ(textsOf(run.lines, Stream::standardOutput)[1], "done");
    EXPECT_TRUE(run.result.succeeded);
    EXPECT_EQ(::kill(sleeper, 0), 0);  // the run came back while it still ran
    ::kill(sleeper, SIGKILL);

    // A stop ends the reading at once, before any grace: the grandchild outlives the run.
    std::stop_source source;
    std::vector<std::string> lines;
    PosixProcessRunner{}.run(
        "/bin/sh", {"-c", "sleep 600 & echo $!"}, std::nullopt, std::nullopt,
        [&](std::string_view line, Stream) {
            lines.emplace_back(line);
            source.request_stop();
        },
        source.get_token());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(::kill(std::stoi(lines[0]), 0), 0);
    ::kill(std::stoi(lines[0]), SIGKILL);
}

TEST(ProcessRunnerTest, ATailOfPlainBytesIsExactlyTheLast32000) {
    const auto run = runShell("head -c 99990 /dev/zero | tr '\\0' a; printf 'bcdefghijk'", std::nullopt, {},
                              ProcessRunner::Capture::wholeStandardOutput);
    EXPECT_EQ(run.result.stdoutTail, std::string(31990, 'a') + "bcdefghijk");
    EXPECT_EQ(run.result.standardOutput.size(), 100000u);
    EXPECT_TRUE(run.result.stderrTail.empty());
}

TEST(ProcessRunnerTest, ReportsExitStatusAndSignalNumber) {
    auto run = runShell("echo failing >&2; exit 3");
    EXPECT_EQ(run.result.exitCode, 3);
    EXPECT_FALSE(run.result.succeeded);
    EXPECT_EQ(run.lines, (std::vector<Line>{{"failing", Stream::standardError}}));
    EXPECT_EQ(run.result.stderrTail, "failing\n");

    run = runShell("echo warning >&2; exit 0");
    EXPECT_TRUE(run.result.succeeded);

    run = runShell("kill -KILL $$");
    EXPECT_EQ(run.result.exitCode, 9);
    EXPECT_FALSE(run.result.succeeded);
}

// A signal's number is no exit status: the two are told apart and worded apart.
TEST(ProcessRunnerTest, TellsASignalFromAnExitStatus) {
    struct Ending {
        const char* script;
        std::int32_t signal;
        const char* words;
    };
    const Ending endings[] = {
        {"exit 3", 0, "exit 3"},
        {"exit 9", 0, "exit 9"},
        {"exit 137", 0, "exit 137"},
        {"kill -KILL $$", 9, "ended by signal 9 (SIGKILL)"},
        {"kill -SEGV $$", 11, "ended by signal 11 (SIGSEGV)"},
        {"kill -TERM $$", 15, "ended by signal 15 (SIGTERM)"},
    };
    for (const auto& ending : endings) {
        SCOPED_TRACE(ending.script);
        const auto result = runShell(std::string("echo why >&2; ") + ending.script).result;
        EXPECT_EQ(result.terminationSignal, ending.signal);
        EXPECT_FALSE(result.succeeded);
        EXPECT_EQ(describeEnding(result), ending.words);
        EXPECT_EQ(withEnding(result.stderrTail, result),
                  ending.signal ? std::string("why\n") + ending.words : std::string("why\n"));
    }
    EXPECT_EQ(failureSentence("release.sh", 3, 0), "release.sh failed (exit 3).");
    EXPECT_EQ(failureSentence("Uploading", 9, 9), "Uploading failed: ended by signal 9 (SIGKILL).");
    EXPECT_EQ(withEnding("", ProcessRunner::Result(9, "", "", 9)), "ended by signal 9 (SIGKILL)");
    EXPECT_EQ(describeEnding(ProcessRunner::Result(0, "", "", 0)), "exit 0");
}

TEST(ProcessRunnerTest, EnvironmentIsInheritedOrAmendedAndNeverCarriesSecrets) {
    testing::ScopedEnvironment kept("VANTREL_TEST_KEPT", "kept");
    testing::ScopedEnvironment replaced("VANTREL_TEST_REPLACED", "old");
    testing::ScopedEnvironment key("VANTREL_ASC_KEY_PEM", "-----BEGIN PRIVATE KEY-----");
    testing::ScopedEnvironment keyPath("VANTREL_ASC_KEY_PEM_PATH", "/home/u/AuthKey.p8");
    testing::ScopedEnvironment proxy("VANTREL_AI_PROXY_SECRET", "proxy-secret");
    const std::string script =
        "echo \"$VANTREL_TEST_KEPT $VANTREL_TEST_REPLACED ${VANTREL_TEST_ADDED-none} "
        "${VANTREL_ASC_KEY_PEM-unset} ${VANTREL_AI_PROXY_SECRET-unset}${VANTREL_ASC_KEY_PEM_PATH+ path}\"";

    EXPECT_EQ(runShell(script).result.stdoutTail, "kept old none unset unset\n");
    EXPECT_EQ(runShell(script, ProcessRunner::Environment{}).result.stdoutTail,
              "kept old none unset unset\n");
    const auto amended =
        runShell(script, ProcessRunner::Environment{{"VANTREL_TEST_REPLACED", "new"},
                                                    {"VANTREL_TEST_ADDED", "added"},
                                                    {"VANTREL_AI_PROXY_SECRET", "given anyway"}});
    EXPECT_EQ(amended.result.stdoutTail, "kept new added unset unset\n");
}

TEST(ProcessRunnerTest, ChildReadsEndOfFileAndSeesNoOtherDescriptor) {
    testing::TemporaryFolder folder;
    const auto path = folder.path() / "open.txt";
    const int leaked = ::open(path.c_str(), O_CREAT | O_WRONLY, 0600);  // deliberately without O_CLOEXEC
    ASSERT_GE(leaked, 3);
    const auto run = runShell(
        "if read line; then echo got; else echo eof; fi;"
        "if [ -e /proc/$$/fd/" +
            std::to_string(leaked) + " ]; then echo leaked; else echo closed; fi; pwd",
        std::nullopt, {}, ProcessRunner::Capture::tails, folder.path());
    ::close(leaked);
    EXPECT_EQ(
        textsOf(run.lines, Stream::standardOutput),
        (std::vector<std::string>{"eof", "closed", std::filesystem::canonical(folder.path()).string()}));
}

TEST(ProcessRunnerTest, AProgramThatDoesNotExistFailsAtLaunchNamingItsPath) {
    bool called = false;
    try {
        PosixProcessRunner{}.run("/nonexistent/tool", {"x"}, std::nullopt, std::nullopt,
                                 [&](std::string_view, Stream) { called = true; });
        FAIL() << "launched";
    } catch (const ProcessLaunchError& error) {
        EXPECT_EQ(error.executable(), "/nonexistent/tool");
        EXPECT_EQ(std::string(error.what()), "Could not start /nonexistent/tool: No such file or directory");
    }
    EXPECT_FALSE(called);
}

TEST(ProcessRunnerTest, StopSendsTerminationOnceAndWaitsForTheExit) {
    std::stop_source stopped;
    stopped.request_stop();
    auto run = runShell("exec sleep 30", std::nullopt, stopped.get_token());
    EXPECT_EQ(run.result.exitCode, 15);  // SIGTERM's number

    // A child that ignores the signal for less than the kill grace keeps the run waiting; no second
    // signal comes. The stop is asked for once both traps are set. The signal reaches the whole group,
    // so the sleep ignores it too.
    std::stop_source source;
    std::vector<std::string> lines;
    const auto result = PosixProcessRunner{}.run(
        "/bin/sh", {"-c", "trap 'echo term' TERM; (trap '' TERM; echo started; sleep 1); echo survived"},
        std::nullopt, std::nullopt,
        [&](std::string_view line, Stream) {
            lines.emplace_back(line);
            if (line == "started")
                source.request_stop();
        },
        source.get_token());
    EXPECT_EQ(lines, (std::vector<std::string>{"started", "term", "survived"}));
    EXPECT_TRUE(result.succeeded);
}

TEST(ProcessRunnerTest, AStopOutlastingTheGraceKillsTheToolAndEveryProcessOfItsGroup) {
    // The tool and its background child ignore SIGTERM; the tool keeps its output open or closes it.
    for (const char* closing : {"", "exec >/dev/null 2>&1; "}) {
        SCOPED_TRACE(closing);
        testing::TemporaryFolder folder;
        const auto pidFile = folder.path() / "child";
        const std::string script = "trap '' TERM; sleep 600 & echo $! > '" + pidFile.string() +
                                   "'; echo started; " + closing + "wait";
        std::stop_source source;
        const auto result = PosixProcessRunner(std::chrono::milliseconds(50))
                                .run(
                                    "/bin/sh", {"-c", script}, std::nullopt, std::nullopt,
                                    [&](std::string_view line, Stream) {
                                        if (line == "started")
                                            source.request_stop();
                                    },
                                    source.get_token());
        EXPECT_EQ(result.exitCode, 9);  // SIGKILL's number
        std::ifstream in(pidFile);
        pid_t child = 0;
        ASSERT_TRUE(in >> child);
        EXPECT_TRUE(testing::awaitGone(child));
    }
}

TEST(ProcessRunnerTest, AStopEndsTheChildrenOfAToolThatExitsOnTermination) {
    // The tool ends on SIGTERM at once; its background child ignores it and keeps the output or not.
    for (const char* closing : {"", "exec >/dev/null 2>&1; "}) {
        SCOPED_TRACE(closing);
        testing::TemporaryFolder folder;
        const auto pidFile = folder.path() / "child";
        const std::string script = std::string("(trap '' TERM; ") + closing +
                                   "exec sleep 600) & echo $! > '" + pidFile.string() +
                                   "'; echo started; wait";
        std::stop_source source;
        const auto result = PosixProcessRunner{}.run(
            "/bin/sh", {"-c", script}, std::nullopt, std::nullopt,
            [&](std::string_view line, Stream) {
                if (line == "started")
                    source.request_stop();
            },
            source.get_token());
        EXPECT_EQ(result.exitCode, 15);  // the tool itself ended on SIGTERM
        std::ifstream in(pidFile);
        pid_t child = 0;
        ASSERT_TRUE(in >> child);
        EXPECT_TRUE(testing::awaitGone(child));
    }
}

}  // namespace
}  // namespace vantrel
