/*
 * Runs the direct distribution tool against small shell scripts in a temporary repo and checks the
 * arguments and PATH they received, the JSON result and the error texts. The fixture points
 * VANTREL_PROJECT_ROOT at that repo. Its release script writes the manifest from which the tool
 * builds its result, and both scripts append to calls.log, which calls() reads back. Tests replace
 * release.sh to play a background child, a flood of output, a failure, a signal or a missing
 * manifest.
 */
#include <gtest/gtest.h>

#include <signal.h>

#include <filesystem>
#include <fstream>

#include "Core/Foundation/Files.hpp"
#include "Server/Tools/BuildAndDistributeDirectTool.hpp"
#include "tests/Server/ServerTestSupport.hpp"
#include "tests/support/ScopedEnvironment.hpp"
#include "tests/support/TemporaryHome.hpp"

namespace vantrel::mcp {
namespace {

namespace fs = std::filesystem;
using testing::errorText;
using vantrel::testing::ScopedEnvironment;

// It has no build number, so the result shows "?". The 5000000 bytes are 4.77 units of 1048576 and
// the summary cuts that to 4 MB. The notarized flag here, not the skip_notarize argument, decides
// the wording of the summary.
const char* const kManifest =
    R"({"version":"1.4","dmgPath":"/r/dist/Vantrel-1.4.dmg","dmgBytes":5000000,"notarized":true,)"
    R"("edSignature":"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/ABCDEFGHIJKLMNOPQRSTUVWX"})";

class DirectToolTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(root() / "scripts");
        // The release script writes into dist by shell redirection, which does not create folders.
        fs::create_directories(root() / "dist");
        // Both scripts record their arguments and PATH, one line each.
        script("release.sh",
               "echo \"release $*\" >>calls.log\necho \"PATH=$PATH\" >>calls.log\n"
               "printf '%s' '" +
                   std::string(kManifest) + "' >dist/release-manifest.json\n");
        script("append-appcast.sh", "echo \"appcast $*\" >>calls.log\n");
    }
    fs::path root() const { return dir_.path() / "repo"; }
    void script(const std::string& name, const std::string& body) {
        // With set -e a script ends at its first failing command, and mode 0755 lets it be
        // executed. A second call with the same name replaces the script.
        files::writeFileAtomically(root() / "scripts" / name, "set -e\n" + body, 0755);
    }
    // A missing log gives an empty list, which is how a test tells that no script ran. The scripts
    // name the log by a relative path, so finding it here also shows that they run in the repo
    // root.
    std::vector<std::string> calls() const {
        std::vector<std::string> out;
        std::ifstream in(root() / "calls.log");
        for (std::string line; std::getline(in, line);)
            out.push_back(line);
        return out;
    }
    // For calls expected to succeed. An exception from the tool passes through, which lets
    // errorText() wrap the same helper for the failures.
    JSON run(const std::string& arguments) {
        const auto outcome = BuildAndDistributeDirectTool::run(JSONValue::parse(arguments));
        EXPECT_FALSE(outcome.isError()) << outcome.text;
        return JSON::parse(outcome.text);
    }

    vantrel::testing::TemporaryFolder dir_;
    // Must stay declared after dir_, whose path it uses in its initialiser.
    ScopedEnvironment root_{"VANTREL_PROJECT_ROOT", (dir_.path() / "repo").string()};
    // The blank entries at the end are there to be dropped, since a shell reads a blank PATH entry
    // as the current folder. The scripts get the fixed system folders first, then /usr/bin:/bin.
    ScopedEnvironment path_{"PATH", "/usr/bin:/bin::"};
};

TEST_F(DirectToolTest, RunsTheReleaseScriptAndReportsTheManifest) {
    const JSON result = run(R"({"version":"","skip_notarize":true})");
    EXPECT_EQ(calls(),
              (std::vector<std::string>{
                  "release --skip-notarize",
                  "PATH=/usr/bin:/bin:/usr/sbin:/sbin:/usr/local/bin:/opt/homebrew/bin:/usr/bin:/bin"}));
    EXPECT_EQ(result["buildNumber"], "?");
    EXPECT_EQ(result["appcastPath"], nullptr);
    EXPECT_EQ(result["edSignature"].get<std::string>().size(), 88u);
    const std::string summary = result["summary"];
    // Finding the text at position 0 makes this a prefix check; the elapsed time that follows
    // differs from run to run and is not compared.
    EXPECT_EQ(summary.rfind("Built Vantrel 1.4 (build ?) — notarized in ", 0), 0u) << summary;
    EXPECT_NE(summary.find(".\nDMG: /r/dist/Vantrel-1.4.dmg (4 MB)\nSparkle ed-signature: ABCDEFGHIJKLMNOP…\n"
                           "Appcast not updated (pass update_appcast: true or release_notes_path)."),
              std::string::npos)
        << summary;
}

TEST_F(DirectToolTest, FeedNotesOrAddressRunTheFeedScriptWhateverUpdateAppcastSays) {
    const JSON result = run(R"({"update_appcast":false,"release_notes_path":"","version":"1.4",)"
                            R"("download_url":"https://x.test/V.dmg","project_root":")" +
                            root().string() + "/scripts/..\"}");
    EXPECT_EQ(calls()[0], "release --version 1.4");
    // Entry 1 is the PATH line of the release script, so the feed script's line is entry 2. A
    // given download address is enough to run it, even with update_appcast false.
    EXPECT_EQ(calls()[2], "appcast --download-url https://x.test/V.dmg");
    // The root was passed as scripts/.. inside the repo; it is accepted as the same folder and
    // comes back in its plain form.
    EXPECT_EQ(result["appcastPath"], root().string() + "/dist/appcast.xml");
}

TEST_F(DirectToolTest, RefusesForeignRootsAndOptionLikeArguments) {
    // The folder exists and has a scripts folder, so it can only be refused for not being the
    // configured root.
    fs::create_directories(dir_.path() / "elsewhere" / "scripts");
    EXPECT_EQ(errorText([&] { run(R"({"project_root":")" + (dir_.path() / "elsewhere").string() + "\"}"); }),
              "Invalid argument: project_root '" + (dir_.path() / "elsewhere").string() +
                  "' is not this server's project (VANTREL_PROJECT_ROOT).");
    for (const char* bad :
         {R"({"version":"--help"})", R"({"download_url":"-x"})", R"({"release_notes_path":"notes\n.md"})"}) {
        // A leading dash would reach the script as an option, and a line feed is a control
        // character; both are refused before a script starts, as the empty log below confirms.
        EXPECT_NE(errorText([&] { run(bad); }).find("must not begin with '-' or hold control characters"),
                  std::string::npos)
            << bad;
    }
    EXPECT_TRUE(calls().empty());
    // With the variable unset, even the folder that was accepted before is refused: the argument
    // can confirm the configured root but not replace it.
    ScopedEnvironment unset("VANTREL_PROJECT_ROOT", std::nullopt);
    EXPECT_EQ(
        errorText([&] { run(R"({"project_root":""})"); }),
        "Invalid argument: project_root is required. Pass the absolute path to your local Vantrel repo (the "
        "directory containing Pondrel.xcodeproj), or set the VANTREL_PROJECT_ROOT env var before launching "
        "the MCP server.");
    EXPECT_EQ(errorText([&] { run(R"({"project_root":")" + root().string() + "\"}"); }),
              "Invalid argument: project_root '" + root().string() +
                  "' can be used only when the server's VANTREL_PROJECT_ROOT is set to that folder. Set "
                  "VANTREL_PROJECT_ROOT to it in the MCP server's configuration and restart the server.");
    EXPECT_TRUE(calls().empty());
}

TEST_F(DirectToolTest, TheSummaryCutsTheSignatureAtACharacterNeverInsideOne) {
    // "é" takes bytes 16 and 17; cutting at byte 16 left text that is no UTF-8.
    script(
        "release.sh",
        R"(printf '%s' '{"version":"1.4","edSignature":"ABCDEFGHIJKLMNOéxyz"}' >dist/release-manifest.json)"
        "\n");
    const JSON result = run("{}");
    EXPECT_EQ(result["edSignature"], "ABCDEFGHIJKLMNOéxyz");
    // Sixteen characters are kept, the fifteen letters A to O and the "é", which make 17 bytes.
    EXPECT_NE(result["summary"].get<std::string>().find("Sparkle ed-signature: ABCDEFGHIJKLMNOé…\n"),
              std::string::npos);
}

TEST_F(DirectToolTest, AScriptsBackgroundChildDoesNotHoldTheCall) {
    // The script exits at once; what it left behind keeps both pipes open for ten minutes.
    script("release.sh", "sleep 600 &\necho $! >sleeper.pid\nprintf '%s' '" + std::string(kManifest) +
                             "' >dist/release-manifest.json\n");
    // The tool has to return when the script exits. Reading the pipes until they close would last
    // as long as the child.
    EXPECT_EQ(run("{}")["version"], "1.4");
    pid_t sleeper = 0;
    std::ifstream(root() / "sleeper.pid") >> sleeper;
    // Must stop the test when no pid was read: kill() with pid 0 signals the caller's whole
    // process group, the test itself included.
    ASSERT_GT(sleeper, 0);
    EXPECT_EQ(::kill(sleeper, 0), 0);  // the call came back while the background child still ran
    ::kill(sleeper, SIGKILL);
}

TEST_F(DirectToolTest, ScriptFailuresQuoteTheirTails) {
    // A flood on standard error before standard output closes does not block the script.
    script("release.sh", "head -c 300000 /dev/zero | tr '\\0' e >&2\nprintf '%s' '" + std::string(kManifest) +
                             "' >dist/release-manifest.json\n");
    // 300000 bytes are more than a pipe usually buffers. Reading standard output to its end first
    // would leave the script stuck on standard error, so both have to be drained together.
    EXPECT_EQ(run("{}")["version"], "1.4");

    script("release.sh", "for i in $(seq 1 100); do echo line $i; done\necho oops >&2\nexit 3\n");
    std::string expected = "Invalid argument: release.sh failed (exit 3).\nLast 30 lines of stdout:\n";
    // The text ends in a line feed, so the empty piece after it is the last of the 30.
    for (int i = 72; i <= 100; ++i)
        expected += "line " + std::to_string(i) + "\n";
    EXPECT_EQ(errorText([&] { run("{}"); }), expected + "\nLast 20 lines of stderr:\noops\n");

    // A script a signal ended says so, never as an exit status.
    script("release.sh", "echo building\nkill -KILL $$\n");
    EXPECT_EQ(errorText([&] { run("{}"); }),
              "Invalid argument: release.sh failed: ended by signal 9 (SIGKILL).\nLast 30 lines of stdout:\n"
              "building\n\nLast 20 lines of stderr:\n");

    // A disk-image tool that is not installed fails the script, which names it.
    script("release.sh", "hdiutil create x.dmg\n");
    // The shell's own message arrives through the quoted standard error. hdiutil belongs to macOS,
    // so this expects a host without it.
    EXPECT_NE(errorText([&] { run("{}"); }).find("hdiutil: command not found"), std::string::npos);

    // Earlier scripts in this test left a manifest behind. Removing it sets up the case of a
    // script that exits 0 without producing one.
    fs::remove(root() / "dist" / "release-manifest.json");
    script("release.sh", "echo built\n");
    EXPECT_EQ(errorText([&] { run("{}"); }), "Invalid argument: release.sh exited 0 but " + root().string() +
                                                 "/dist/release-manifest.json is missing or unreadable. Last "
                                                 "30 lines of release stdout:\nbuilt\n\n");
}

TEST(DirectToolTextTest, TailAndPath) {
    EXPECT_EQ(BuildAndDistributeDirectTool::tail("a\nb\nc", 2), "b\nc");
    EXPECT_EQ(BuildAndDistributeDirectTool::tail("a\nb", 2), "a\nb");
    // The text splits into "a", "b" and a blank piece after the last line feed. The last two are
    // kept, so one of the two places goes to the blank.
    EXPECT_EQ(BuildAndDistributeDirectTool::tail("a\nb\n", 2), "b\n");
    EXPECT_EQ(BuildAndDistributeDirectTool::scriptPath(""),
              "/usr/bin:/bin:/usr/sbin:/sbin:/usr/local/bin:/opt/homebrew/bin");
}

}  // namespace
}  // namespace vantrel::mcp
