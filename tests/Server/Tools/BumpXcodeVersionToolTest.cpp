/*
 * Exercises the tool that raises an Xcode project's version numbers, with a fake App Store Connect
 * client and a fake process runner, so that no xcodebuild or agvtool starts. A build config stored
 * under the app's bundle id in a temporary folder leads the tool to the project. Tests queue the
 * output of the child processes in the order the tool launches them: build settings, the agvtool
 * write, its read-back, then the build settings again. They then compare the recorded command
 * lines and working directories, and the JSON or error text that comes back.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "Core/Build/MCPBuildConfigStore.hpp"
#include "Core/Build/ToolPaths.hpp"
#include "Server/Tools/BumpXcodeVersionTool.hpp"
#include "tests/Server/ServerTestSupport.hpp"
#include "tests/support/FakeASCClient.hpp"
#include "tests/support/FakeProcessRunner.hpp"
#include "tests/support/TemporaryHome.hpp"

namespace vantrel::mcp {
namespace {

using vantrel::testing::FakeASCClient;
using vantrel::testing::FakeProcessRunner;
using Apps = std::vector<ASCResource<ASCAppAttributes>>;
using testing::errorText;

std::string settings(const std::string& marketing, const std::string& build) {
    return "Build settings for action build:\n    MARKETING_VERSION = " + marketing +
           "\n    CURRENT_PROJECT_VERSION = " + build + "\n";
}

// agvtool's report of the build number.
std::string whatVersion(const std::string& build) {
    // The number stands on the line after the label, so reading only the first line of this output
    // would miss it.
    return "Current version of project Notes is: \n    " + build + "\n";
}

class BumpXcodeVersionToolTest : public ::testing::Test {
protected:
    void SetUp() override {
        // App 100 has a bundle id but no name, so results carry an empty name and summaries fall
        // back to com.x.notes. App 200 has a name but no bundle id, which leaves nothing to look a
        // build config up by.
        client_.setHandler<Apps>("getApps", [](const JSON&) {
            return Apps{testing::app("100", std::nullopt, "com.x.notes"), testing::app("200", "Bare")};
        });
        // The project has to exist on disk, because the tool refuses a config whose containing
        // folder is gone.
        std::filesystem::create_directories(project());
        save(project().string());
    }
    std::filesystem::path project() const { return dir_.path() / "src" / "Notes.xcodeproj"; }
    // Saving again under the same bundle id and platform replaces the config from SetUp, which
    // lets a test point the tool at another path.
    void save(const std::string& projectPath) {
        BuildConfig config;
        config.projectPath = projectPath;
        config.scheme = "Notes";
        // With an empty configuration the tool asks xcodebuild for Release, as the expected
        // argument lists show.
        config.configuration = "";
        store_.upsert(config, "com.x.notes", TargetPlatform::iOS);
    }
    // Refusals arrive as exceptions, not as error outcomes, so they pass through this helper to
    // errorText or to a catch block.
    JSON run(const std::string& arguments) {
        const auto outcome = BumpXcodeVersionTool::run(client_, JSONValue::parse(arguments), store_, runner_);
        EXPECT_FALSE(outcome.isError()) << outcome.text;
        return JSON::parse(outcome.text);
    }

    FakeASCClient client_;
    FakeProcessRunner runner_;
    vantrel::testing::TemporaryFolder dir_;
    // Declared after dir_ because its initialiser reads dir_.path(), and members are built in
    // declaration order.
    MCPBuildConfigStore store_{"test.service", dir_.path() / "support"};
};

TEST_F(BumpXcodeVersionToolTest, BumpsTheBuildByDefaultAndReportsBothPairs) {
    // The settings come first and a long report follows: they are still read.
    runner_.answer(0, settings("2.0", "41") + std::string(40000, 'x') + "\n");
    runner_.answer(0, "Setting version of project Notes to: 42\n");
    runner_.answer(0, whatVersion("42"));
    runner_.answer(0, settings("2.0", "42"));
    const JSON result = run(R"({"app":"com.x.notes"})");

    const auto calls = runner_.invocations();
    // ASSERT ends the test on a wrong count; the indexing below would otherwise run past the
    // vector.
    ASSERT_EQ(calls.size(), 4u);
    // The process started is xcrun, and the tool it should find is the first argument.
    EXPECT_EQ(calls[0].executable, tools::xcrunPath());
    EXPECT_EQ(calls[0].arguments,
              (std::vector<std::string>{"xcodebuild", "-showBuildSettings", "-project", project().string(),
                                        "-scheme", "Notes", "-configuration", "Release"}));
    // The one version tool of the system: it raises every target and reads the number back.
    EXPECT_EQ(calls[1].arguments, (std::vector<std::string>{"agvtool", "next-version", "-all"}));
    // agvtool works on the project in its current directory, so it must run in the folder that
    // holds Notes.xcodeproj.
    EXPECT_EQ(calls[1].cwd, dir_.path() / "src");
    EXPECT_EQ(calls[2].arguments, (std::vector<std::string>{"agvtool", "what-version"}));
    EXPECT_EQ(result["before"], JSON::parse(R"({"marketingVersion":"2.0","currentProjectVersion":"41"})"));
    EXPECT_EQ(result["actions"], JSON::parse(R"(["build number bumped"])"));
    EXPECT_EQ(result["app"]["name"], "");
    EXPECT_EQ(
        result["summary"],
        "Bumped com.x.notes: build number bumped. MARKETING_VERSION 2.0 (unchanged), CFBundleVersion 41 → "
        "42.");
}

TEST_F(BumpXcodeVersionToolTest, SetsTheMarketingVersionAndBumpsOnlyWhenAsked) {
    // Without settings in the first reading the old values are unknown and show as ? in the
    // summary, but the run goes on. The five answers after it serve the marketing version write,
    // its read-back, the build bump, its read-back and the closing settings.
    runner_.answer(0, "no settings here\n");
    runner_.answer(0);
    runner_.answer(0, "Found CFBundleShortVersionString of \"2.1\" in \"Notes/Info.plist\"\n");
    runner_.answer(0);
    runner_.answer(0, whatVersion("7"));
    runner_.answer(0, settings("2.1", "7"));
    const JSON result = run(R"({"app":"com.x.notes","marketing_version":"2.1","bump_build":true})");
    EXPECT_EQ(runner_.invocations()[1].arguments,
              (std::vector<std::string>{"agvtool", "new-marketing-version", "2.1"}));
    EXPECT_EQ(result["actions"], JSON::parse(R"(["marketing_version → 2.1", "build number bumped"])"));
    EXPECT_EQ(result["summary"],
              "Bumped com.x.notes: marketing_version → 2.1, build number bumped. MARKETING_VERSION ? → 2.1, "
              "CFBundleVersion ? → 7.");
}

TEST_F(BumpXcodeVersionToolTest, ArgumentAndToolFailures) {
    // One part, four parts, a leading letter, a letter for a digit, an empty text, and a trailing
    // newline that a check stopping at the line end would let through.
    for (const char* bad : {"2", "2.1.0.4", "v2.1", "2.x", "", "2.1\n"}) {
        EXPECT_EQ(errorText([&] {
                      run(JSON{{"app", "com.x.notes"}, {"marketing_version", bad}}.dump());
                  }),
                  std::string("Invalid argument: marketing_version must be X.Y or X.Y.Z, got '") + bad + "'");
    }
    // An explicit false leaves nothing to do, whereas leaving both arguments out bumps the build,
    // as in the first test.
    EXPECT_EQ(errorText([&] { run(R"({"app":"com.x.notes","bump_build":false})"); }),
              "Invalid argument: specify at least one of marketing_version or bump_build");
    // Arguments are checked before the app is looked up, so the client has seen no call so far.
    EXPECT_TRUE(client_.calls().empty());

    EXPECT_EQ(errorText([&] { run(R"({"app":"Bare"})"); }),
              "Invalid argument: app 'Bare' resolved but has no bundle id — cannot find build config");

    // The settings are read, then the first agvtool command exits with 1 and its error output
    // becomes the message.
    runner_.answer(0, settings("2.0", "1"));
    runner_.answer(1, "", "agvtool: project not set up\n");
    EXPECT_EQ(errorText([&] { run(R"({"app":"com.x.notes"})"); }),
              "Invalid argument: agvtool failed: agvtool: project not set up\n");

    runner_.answer(65, "", "xcodebuild: error: no project\n");
    EXPECT_EQ(errorText([&] { run(R"({"app":"com.x.notes"})"); }),
              "Invalid argument: xcodebuild -showBuildSettings failed: xcodebuild: error: no project\n");

    // A process that cannot start differs from one that exits with an error: ProcessLaunchError
    // leaves the tool under its own type, so it is caught here directly.
    runner_.fail(std::make_exception_ptr(ProcessLaunchError("/usr/bin/xcrun", ENOENT)));
    try {
        run(R"({"app":"com.x.notes"})");
        ADD_FAILURE() << "no launch error";
    } catch (const ProcessLaunchError& error) {
        EXPECT_STREQ(error.what(), "Could not start /usr/bin/xcrun: No such file or directory");
    }

    // A version too long for a backtracking pattern is refused like any other malformed one.
    const std::string endless(40000, '1');
    // The value has 40001 characters; the message quotes the first 80 and an ellipsis.
    EXPECT_EQ(
        errorText([&] {
            run(JSON{{"app", "com.x.notes"}, {"marketing_version", endless + "x"}}.dump());
        }),
        "Invalid argument: marketing_version must be X.Y or X.Y.Z, got '" + std::string(80, '1') + "…'");

    // This case comes last because the ones before it need the folder.
    std::filesystem::remove_all(dir_.path() / "src");
    EXPECT_EQ(errorText([&] { run(R"({"app":"com.x.notes"})"); }), "Invalid argument: Project directory '" +
                                                                       (dir_.path() / "src").string() +
                                                                       "' doesn't exist on disk.");
}

TEST_F(BumpXcodeVersionToolTest, AWorkspaceIsReadAsAWorkspace) {
    const auto workspace = dir_.path() / "src" / "Notes.xcworkspace";
    std::filesystem::create_directories(workspace);
    // The stored path decides the flag: an .xcworkspace is passed with -workspace, an .xcodeproj
    // with -project.
    save(workspace.string());
    runner_.answer(0, settings("2.0", "41"));
    runner_.answer(0);
    runner_.answer(0, whatVersion("42"));
    runner_.answer(0, settings("2.0", "42"));
    run(R"({"app":"com.x.notes"})");
    ASSERT_EQ(runner_.invocations().size(), 4u);
    EXPECT_EQ(runner_.invocations()[0].arguments,
              (std::vector<std::string>{"xcodebuild", "-showBuildSettings", "-workspace", workspace.string(),
                                        "-scheme", "Notes", "-configuration", "Release"}));
}

TEST_F(BumpXcodeVersionToolTest, ATrailingSeparatorStillRunsAgvtoolBesideTheProject) {
    // In std::filesystem the parent of "src/Notes.xcodeproj/" is "src/Notes.xcodeproj", so the
    // separator must go before the parent folder is taken.
    save(project().string() + "/");
    runner_.answer(0, settings("2.0", "41"));
    runner_.answer(0);
    runner_.answer(0, whatVersion("42"));
    runner_.answer(0, settings("2.0", "42"));
    const JSON result = run(R"({"app":"com.x.notes"})");
    ASSERT_EQ(runner_.invocations().size(), 4u);
    // Index 3 is the value that follows -project, here without the trailing separator.
    EXPECT_EQ(runner_.invocations()[0].arguments[3], project().string());
    EXPECT_EQ(runner_.invocations()[1].cwd, dir_.path() / "src");  // not inside the project package
    EXPECT_EQ(result["projectPath"], project().string());
}

}  // namespace
}  // namespace vantrel::mcp
