#include "Core/Build/BuildPipeline.hpp"

#include <mutex>
#include <utility>

#include <gtest/gtest.h>

#include "Core/Build/BuildError.hpp"
#include "Core/Foundation/Files.hpp"
#include "tests/support/ScopedEnvironment.hpp"
#include "tests/support/StandInXcrun.hpp"
#include "tests/support/TemporaryHome.hpp"

namespace vantrel {
namespace {

using Strings = std::vector<std::string>;

// Creates what the real xcodebuild leaves behind: the archive, or the exported file.
constexpr const char* kXcodebuild = R"(
while [ $# -gt 0 ]; do
  case "$1" in
    -archivePath) archive=$2 ;;
    -exportPath) export=$2 ;;
    -exportArchive) exporting=1 ;;
  esac
  shift
done
echo "building on stdout"
echo "warning on stderr" >&2
if [ -n "$exporting" ]; then touch "$export/App.ipa" "$export/DistributionSummary.plist"; else mkdir -p "$archive"; fi
)";

class BuildPipelineTest : public ::testing::Test {
protected:
    // The work folder is a subfolder of the temporary one, so a test can put files beside it and
    // see whether a step reaches out of it. clean is off by default; when set, archive removes
    // earlier output.
    BuildPlan plan(bool clean = false) const {
        return BuildPlan{project_,           "App", "Release", "app-store", work_.path() / "work", clean,
                         TargetPlatform::iOS};
    }

    // The handler copies the message, as a string_view is good only as long as the caller's text,
    // and takes the lock so that calls from several threads can't corrupt log_. Tests read log_
    // without the lock, after the step has returned.
    BuildPipeline::LogHandler recorder() {
        return [this](std::string_view message, BuildStage stage) {
            std::lock_guard guard(lock_);
            log_.emplace_back(std::string(message), stage);
        };
    }

    // Runs the step and hands back the BuildError it throws, so a test can check several of its
    // parts. An exception of another type passes through and fails the test.
    template <class F>
    BuildError errorOf(F&& step) {
        try {
            step();
        } catch (const BuildError& error) {
            return error;
        }
        // GoogleTest's fatal assertions can't be used in a function that returns a value, so the
        // failure is recorded and an arbitrary error returned, which lets the test go on.
        ADD_FAILURE() << "no BuildError";
        return BuildError::toolMissing("");
    }

    testing::StandInXcrun xcrun_;
    testing::TemporaryFolder work_;
    // Members are built in the order declared: work_ has to stand before project_, which takes its
    // path from it.
    std::filesystem::path project_ = work_.path() / "App.xcodeproj";
    BuildPipeline pipeline_;
    std::mutex lock_;
    std::vector<std::pair<std::string, BuildStage>> log_;
};

TEST_F(BuildPipelineTest, PreflightLooksOnlyAtTheLauncher) {
    pipeline_.preflight(recorder());
    EXPECT_EQ(log_, (std::vector<std::pair<std::string, BuildStage>>{
                        {"Using xcrun at " + xcrun_.path().string(), BuildStage::preflight}}));

    // The pipeline was built before the variable changes and still reports the new path, so the
    // launcher is looked up at preflight, not at construction.
    testing::ScopedEnvironment missing("VANTREL_XCRUN", "/nonexistent/xcrun");
    const auto error = errorOf([&] { pipeline_.preflight(recorder()); });
    EXPECT_EQ(error.kind(), BuildError::Kind::toolMissing);
    EXPECT_EQ(error.description(),
              "xcrun not found at /nonexistent/xcrun \u2014 install Xcode command-line tools.");
}

TEST_F(BuildPipelineTest, ListsTheSchemesBetweenTheirHeadingAndTheNextBlankLine) {
    // The App under Targets comes before the heading and the X under Other after the blank line,
    // so neither is listed. The entry "App Tests" loses the tab before it and the space after it
    // but keeps the inner space.
    xcrun_.answer("xcodebuild",
                  "printf 'Information about project \"App\":\\n    Targets:\\n        App\\n\\n"
                  "    Schemes:\\n        App\\n\\tApp Tests \\n\\n    Other:\\n        X\\n'");
    EXPECT_EQ(pipeline_.listSchemes(project_), (Strings{"App", "App Tests"}));
    EXPECT_EQ(pipeline_.listSchemes(work_.path() / "App.XCWORKSPACE"), (Strings{"App", "App Tests"}));
    EXPECT_EQ(pipeline_.listSchemes(work_.path() / "App.xcworkspace"), (Strings{"App", "App Tests"}));
    const auto calls = xcrun_.calls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].arguments, (Strings{"xcodebuild", "-list", "-project", project_.string()}));
    EXPECT_EQ(calls[1].arguments[2], "-project");  // the extension is compared exactly
    EXPECT_EQ(calls[2].arguments[2], "-workspace");

    // A heading with nothing below it gives an empty list, not an error.
    xcrun_.answer("xcodebuild", "printf 'Targets:\\n    Schemes:\\n'");
    EXPECT_TRUE(pipeline_.listSchemes(project_).empty());

    // A failed listing is reported under the preflight stage, with the tool's standard error below
    // it.
    xcrun_.answer("xcodebuild", "echo 'no such project' >&2; exit 66");
    const auto error = errorOf([&] { pipeline_.listSchemes(project_); });
    EXPECT_EQ(error.description(), "Preflight failed (exit 66).\nno such project\n");
}

TEST_F(BuildPipelineTest, ArchivesWithTheFullCommandLineAndForwardsEveryLine) {
    xcrun_.answer("xcodebuild", kXcodebuild);
    // The script makes the folder named after -archivePath, so the step finds its archive and
    // returns that path. The file name joins scheme and platform: App and iOS give
    // App-ios.xcarchive.
    const auto archive = pipeline_.archive(plan(), recorder());
    const auto expected = work_.path() / "work" / "App-ios.xcarchive";
    EXPECT_EQ(archive, expected);
    ASSERT_EQ(xcrun_.calls().size(), 1u);
    EXPECT_EQ(xcrun_.calls()[0].arguments,
              (Strings{"xcodebuild", "-project", project_.string(), "-scheme", "App", "-configuration",
                       "Release", "-destination", "generic/platform=iOS", "-archivePath", expected.string(),
                       "archive", "-quiet", "-disableAutomaticPackageResolution"}));
    // Four lines: the start, one from each stream of the tool, and the end.
    ASSERT_EQ(log_.size(), 4u);
    EXPECT_EQ(log_.front(),
              std::make_pair(std::string("Starting archive of App (Release)"), BuildStage::archiving));
    EXPECT_EQ(log_.back(), std::make_pair("Archive created at " + expected.string(), BuildStage::archiving));
    // The two streams arrive in no fixed order, so their lines are sorted before they are
    // compared; the first and last lines are the pipeline's own and keep their places.
    std::vector<std::string> toolLines{log_[1].first, log_[2].first};
    std::sort(toolLines.begin(), toolLines.end());
    EXPECT_EQ(toolLines, (Strings{"building on stdout", "warning on stderr"}));
}

TEST_F(BuildPipelineTest, ArchiveFailuresShowTheRightTail) {
    // The tool exits 0 but leaves no archive: the step checks for the result itself, and its own
    // message takes the place of the tool's output.
    xcrun_.answer("xcodebuild", "exit 0");
    auto error = errorOf([&] { pipeline_.archive(plan(), {}); });
    EXPECT_EQ(error.description(),
              "Archiving failed (exit 0).\nArchive command exited 0 but no .xcarchive at " +
                  plan().archiveURL().string() + ".");

    // The tool writes 5000 letters and END, 5003 bytes in all, and tail() holds them unshortened.
    // The description shows the last 2000: 1997 letters and the three of END.
    xcrun_.answer("xcodebuild", "head -c 5000 /dev/zero | tr '\\0' x >&2; printf 'END' >&2; exit 65");
    error = errorOf([&] { pipeline_.archive(plan(), {}); });
    EXPECT_EQ(error.stage(), BuildStage::archiving);
    EXPECT_EQ(error.exitCode(), 65);
    EXPECT_EQ(error.tail().size(), 5003u);
    EXPECT_EQ(error.description(), "Archiving failed (exit 65).\n" + std::string(1997, 'x') + "END");

    // With standard error empty, the tail comes from standard output.
    xcrun_.answer("xcodebuild", "echo 'only stdout'; exit 1");
    EXPECT_EQ(errorOf([&] { pipeline_.archive(plan(), {}); }).tail(), "only stdout\n");
}

TEST_F(BuildPipelineTest, CleanWorkdirDecidesWhetherEarlierOutputStays) {
    // This script creates nothing, so an archive found afterwards is the one planted here.
    xcrun_.answer("xcodebuild", "exit 0");
    files::writeFileAtomically(plan().archiveURL() / "Info.plist", "old");
    files::writeFileAtomically(plan().exportDir() / "App.ipa", "old");
    EXPECT_EQ(pipeline_.archive(plan(false), {}), plan().archiveURL());  // the previous archive still counts
    EXPECT_TRUE(std::filesystem::exists(plan().exportDir() / "App.ipa"));

    // The planted archive and the export folder are removed before the result is looked for, so
    // the same exit 0 now ends without an archive and throws.
    EXPECT_THROW(pipeline_.archive(plan(true), {}), BuildError);
    EXPECT_FALSE(std::filesystem::exists(plan().archiveURL()));
    EXPECT_FALSE(std::filesystem::exists(plan().exportDir()));
}

TEST_F(BuildPipelineTest, ASchemeThatIsNotOneFileNameIsRefusedBeforeAnyTool) {
    xcrun_.answer("xcodebuild", kXcodebuild);
    // A file beside the work folder: from there "../keep" leads to it, and plan(true) asks for old
    // output to be deleted. It must outlast the refusals.
    files::writeFileAtomically(work_.path() / "keep" / "file", "x");
    for (const auto* scheme : {"../keep", "a/b", "..", ""}) {
        auto bad = plan(true);
        bad.scheme = scheme;
        EXPECT_EQ(errorOf([&] { pipeline_.archive(bad, {}); }).kind(), BuildError::Kind::invalidScheme)
            << scheme;
        EXPECT_EQ(errorOf([&] { pipeline_.exportIPA(bad, {}); }).kind(), BuildError::Kind::invalidScheme);
    }
    EXPECT_TRUE(xcrun_.calls().empty());
    EXPECT_TRUE(std::filesystem::exists(work_.path() / "keep" / "file"));
}

TEST_F(BuildPipelineTest, ExportsWithWrittenOptionsAndFindsTheProducedFile) {
    xcrun_.answer("xcodebuild", kXcodebuild);
    const auto ipa = pipeline_.exportIPA(plan(), recorder());
    EXPECT_EQ(ipa, plan().exportDir() / "App.ipa");
    const auto options = work_.path() / "work" / "ExportOptions.plist";
    ASSERT_EQ(xcrun_.calls().size(), 1u);
    EXPECT_EQ(
        xcrun_.calls()[0].arguments,
        (Strings{"xcodebuild", "-exportArchive", "-archivePath", plan().archiveURL().string(), "-exportPath",
                 plan().exportDir().string(), "-exportOptionsPlist", options.string(), "-quiet"}));
    EXPECT_EQ(*files::readFileIfExists(options),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
              "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
              "<plist version=\"1.0\">\n<dict>\n"
              "\t<key>method</key>\n\t<string>app-store</string>\n"
              "\t<key>destination</key>\n\t<string>export</string>\n"
              "\t<key>stripSwiftSymbols</key>\n\t<true/>\n"
              "\t<key>uploadSymbols</key>\n\t<true/>\n"
              "\t<key>compileBitcode</key>\n\t<false/>\n"
              "\t<key>signingStyle</key>\n\t<string>automatic</string>\n"
              "</dict>\n</plist>\n");
    EXPECT_EQ(log_.front(), std::make_pair(std::string("Exporting .ipa using app-store method (iOS)"),
                                           BuildStage::exporting));
    EXPECT_EQ(log_.back(), std::make_pair("IPA exported to " + ipa.string(), BuildStage::exporting));

    // For macOS the product looked for is a .pkg; the script makes none, and exit 0 doesn't excuse
    // that.
    xcrun_.answer("xcodebuild", "exit 0");
    auto mac = plan();
    mac.platform = TargetPlatform::macOS;
    const auto error = errorOf([&] { pipeline_.exportIPA(mac, {}); });
    EXPECT_EQ(error.description(), "Exporting failed (exit 0).\nExport command exited 0 but no .pkg in " +
                                       mac.exportDir().string());

    // A non-zero exit decides by itself, though the first export produced an App.ipa in this same
    // folder.
    xcrun_.answer("xcodebuild", "echo 'bad signing' >&2; exit 70");
    EXPECT_EQ(errorOf([&] { pipeline_.exportIPA(plan(), {}); }).description(),
              "Exporting failed (exit 70).\nbad signing\n");
}

TEST_F(BuildPipelineTest, UploadsWithTheKeyFolderInTheEnvironment) {
    xcrun_.answer("altool", "echo '{\"success-message\":\"No errors uploading\",\"product-errors\":[]}'");
    const auto keys = work_.path() / "keys";
    pipeline_.uploadIPA(work_.path() / "App.ipa", "ios", "KEY123", "issuer-1", keys, recorder());
    ASSERT_EQ(xcrun_.calls().size(), 1u);
    EXPECT_EQ(xcrun_.calls()[0].arguments,
              (Strings{"altool", "--upload-app", "-f", (work_.path() / "App.ipa").string(), "-t", "ios",
                       "--apiKey", "KEY123", "--apiIssuer", "issuer-1", "--output-format", "json"}));
    EXPECT_EQ(xcrun_.calls()[0].keysDir, keys.string());
    EXPECT_EQ(log_.front(), std::make_pair(std::string("Uploading App.ipa to App Store Connect\u2026"),
                                           BuildStage::uploading));
    EXPECT_EQ(log_.back(), std::make_pair(std::string("Upload to ASC complete."), BuildStage::uploading));
}

TEST_F(BuildPipelineTest, AnUploadThatExitsZeroListingAnErrorFails) {
    // The warning on standard error must not hide the JSON answer on standard output.
    xcrun_.answer("altool",
                  "echo 'Warning: something' >&2;"
                  "echo '{\"product-errors\":[{\"code\":409,\"message\":\"Redundant Binary Upload\"}]}'");
    // The entry has both a code and a message, and the description shows the message. exitCode()
    // keeps the run's own 0, so an error with exit code 0 is a normal result here.
    const auto error =
        errorOf([&] { pipeline_.uploadIPA(work_.path() / "App.ipa", "ios", "K", "I", work_.path(), {}); });
    EXPECT_EQ(error.stage(), BuildStage::uploading);
    EXPECT_EQ(error.exitCode(), 0);
    EXPECT_EQ(error.description(), "Uploading failed (exit 0).\nRedundant Binary Upload");

    struct Answer {
        const char* what;
        const char* script;
        const char* description;
    };
    // The first two runs exit 0 and fail through what they print; the third prints no refusal and
    // fails through its exit status, so its output is shown as it stands.
    const Answer answers[] = {
        {"an answer on standard error, after a line naming the file",
         "echo 'Uploading {App.ipa}';"
         "echo '{\"product-errors\":[{\"code\":409,\"message\":\"Redundant Binary Upload\"}]}' >&2",
         "Uploading failed (exit 0).\nRedundant Binary Upload"},
        {"the plain-text refusal of a redundant upload, exiting 0",
         "echo \"*** Error: Error uploading 'App.ipa'.\" >&2;"
         "echo '*** Error: Redundant Binary Upload. (-19232)' >&2",
         "Uploading failed (exit 0).\n*** Error: Error uploading 'App.ipa'."},
        {"a failed run", "echo 'network down' >&2; exit 1", "Uploading failed (exit 1).\nnetwork down\n"},
    };
    for (const auto& answer : answers) {
        SCOPED_TRACE(answer.what);
        xcrun_.answer("altool", answer.script);
        log_.clear();
        EXPECT_EQ(errorOf([&] {
                      pipeline_.uploadIPA(work_.path() / "App.ipa", "ios", "K", "I", work_.path(),
                                          recorder());
                  }).description(),
                  answer.description);
        EXPECT_NE(log_.back().first, "Upload to ASC complete.");
    }
}

// altool logs its refusals behind a time stamp and its process tag; each line counts as it streams,
// whatever follows it and whatever bytes come before it.
TEST_F(BuildPipelineTest, ALoggedRefusalFailsTheUploadWhereverItStands) {
    const std::string logged =
        "2024-03-01 10:11:12.345 altool[4242:99123] *** Error: Error uploading 'App.ipa'.";
    struct Answer {
        const char* what;
        std::string script;
    };
    // In the third case 800 lines of 52 bytes are 41600 bytes, more than the 32000 a tail keeps,
    // so the refusal has left the tail and must have been caught as it streamed. The last case
    // puts the octal bytes 351 and 350 in front, which aren't valid UTF-8 there.
    const Answer answers[] = {
        {"on standard output", "echo \"" + logged + "\""},
        {"on standard error", "echo \"" + logged + "\" >&2"},
        {"followed by 40 KB of other output",
         "echo \"" + logged +
             "\" >&2; yes 'Uploading package: 42% of a long stream of progress' | head -n 800 >&2"},
        {"after Latin-1 bytes", "printf 'Caf\\351.ipa\\n\\351\\350 ' >&2; echo \"" + logged + "\" >&2"},
    };
    for (const auto& answer : answers) {
        SCOPED_TRACE(answer.what);
        // The success answer is added to each script to show that a refusal line outweighs it; as
        // the last command it also makes the run exit 0.
        xcrun_.answer("altool", answer.script + "\necho '{\"success-message\":\"No errors uploading\"}'");
        log_.clear();
        const auto error = errorOf([&] {
            pipeline_.uploadIPA(work_.path() / "App.ipa", "ios", "K", "I", work_.path(), recorder());
        });
        EXPECT_EQ(error.description(), "Uploading failed (exit 0).\n*** Error: Error uploading 'App.ipa'.");
        ASSERT_FALSE(log_.empty());
        EXPECT_NE(log_.back().first, "Upload to ASC complete.");
    }
}

// altool's JSON answer listing `count` product errors, "entry 1 of N" first; pretty or on one line.
std::string productErrors(int count, bool pretty) {
    // An entry takes about 285 bytes: 150 make some 43 KB, more than a tail, and 400 on one line
    // about 114 KB. The first entry is then gone from the tail, yet it is the one to report.
    const std::string feed = pretty ? "\n" : "";
    std::string out = "{" + feed + "  \"product-errors\" : [";
    for (int k = 1; k <= count; ++k)
        out += std::string(k > 1 ? "," : "") + feed + "    {\"code\" : -19232, \"message\" : \"entry " +
               std::to_string(k) + " of " + std::to_string(count) + "\", \"user-info\" : {\"reason\" : \"" +
               std::string(200, 'r') + "\"}}";
    return out + feed + "  ]" + feed + "}\n";
}

constexpr const char* kPlistRefusal =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
    "\t<key>product-errors</key>\n\t<array>\n\t\t<dict>\n"
    "\t\t\t<key>code</key>\n\t\t\t<integer>-19232</integer>\n"
    "\t\t\t<key>message</key>\n\t\t\t<string>Redundant Binary Upload</string>\n"
    "\t\t</dict>\n\t</array>\n</dict>\n</plist>\n";

// altool exits 0 whatever it refused: every shape it writes a refusal in fails the upload, and a
// success after as much output stays a success.
TEST_F(BuildPipelineTest, EveryShapeOfARefusalFailsAnUploadThatExitsZero) {
    const auto pretty = work_.path() / "pretty.json";
    const auto oneLine = work_.path() / "one-line.json";
    const auto plist = work_.path() / "answer.plist";
    files::writeFileAtomically(pretty, productErrors(150, true), 0644);
    files::writeFileAtomically(oneLine, productErrors(400, false), 0644);  // longer than a line's limit
    files::writeFileAtomically(plist, kPlistRefusal, 0644);
    const std::string refused = "Uploading failed (exit 0).\n";
    struct Shape {
        const char* what;
        std::string script;
        std::string description;
    };
    // The printf is the shell's: %% prints one percent sign, and the raw strings leave the escapes
    // for it to turn into bytes. The first case has no line feed between its two writes, so the
    // marker lands in the middle of a line. The 9000 lines of "Done." are 54000 bytes and push the
    // JSON answer out of the tail entirely.
    const Shape shapes[] = {
        {"after an unfinished progress write",
         R"(printf 'Uploading App.ipa 100%%' >&2; printf '*** Error: Error uploading.\n' >&2)",
         refused + "*** Error: Error uploading."},
        {"after carriage-return progress",
         R"(printf 'Progress 10%%\rProgress 100%%\r*** Error: Error uploading.\n')",
         refused + "*** Error: Error uploading."},
        {"in colour", R"(printf '\033[31m*** Error: Error uploading.\033[0m\n' >&2)",
         refused + "*** Error: Error uploading."},
        {"in colour after the log prefix",
         R"(printf '2024-03-01 10:11:12.345 altool[4242:99123] \033[1;31mERROR ITMS-90189: Redundant.\033[0m\n')",
         refused + "ERROR ITMS-90189: Redundant."},
        {"after a NUL byte", R"(printf '\000Error: Unable to upload.\n' >&2)",
         refused + "Error: Unable to upload."},
        {"a JSON answer longer than the tail", "cat '" + pretty.string() + "'", refused + "entry 1 of 150"},
        {"a JSON answer longer than the tail, more output after it",
         "cat '" + pretty.string() + "'; yes 'Done.' | head -n 9000", refused + "entry 1 of 150"},
        {"a JSON answer on one line longer than a line", "cat '" + oneLine.string() + "' >&2",
         refused + "entry 1 of 400"},
        {"a property-list answer", "cat '" + plist.string() + "'", refused + "Redundant Binary Upload"},
    };
    for (const auto& shape : shapes) {
        SCOPED_TRACE(shape.what);
        xcrun_.answer("altool", shape.script);
        log_.clear();
        EXPECT_EQ(errorOf([&] {
                      pipeline_.uploadIPA(work_.path() / "App.ipa", "ios", "K", "I", work_.path(),
                                          recorder());
                  }).description(),
                  shape.description);
        ASSERT_FALSE(log_.empty());
        EXPECT_NE(log_.back().first, "Upload to ASC complete.");
    }

    // 56 KB of progress before the answer: the upload still completes.
    xcrun_.answer("altool",
                  "yes 'Uploading package: 42% of App.ipa' | head -c 57344; echo;"
                  "echo '{\"success-message\":\"No errors uploading App.ipa\",\"product-errors\":[]}'");
    // The progress text is 34 bytes a line, so head stops at 57344 bytes after 1686 full lines and
    // 20 bytes of the next. The echo ends that line, which puts the answer on a line of its own.
    log_.clear();
    pipeline_.uploadIPA(work_.path() / "App.ipa", "ios", "K", "I", work_.path(), recorder());
    EXPECT_EQ(log_.back(), std::make_pair(std::string("Upload to ASC complete."), BuildStage::uploading));
}

TEST_F(BuildPipelineTest, AltoolsSuccessAnswerDecidesOverARetriedChunksWords) {
    xcrun_.answer("altool",
                  "echo 'Package upload failed for chunk 3, retrying (attempt 2 of 3)' >&2;"
                  "echo '{\"success-message\": \"No errors uploading App.ipa\", \"product-errors\": []}'");
    // Words like "upload failed" are weaker than a refusal marked with "Error:": a success answer
    // overrules them, but not the marker.
    pipeline_.uploadIPA(work_.path() / "App.ipa", "ios", "K", "I", work_.path(), recorder());
    EXPECT_EQ(log_.back(), std::make_pair(std::string("Upload to ASC complete."), BuildStage::uploading));

    // Without an answer the words still fail it.
    xcrun_.answer("altool", "echo 'Package upload failed for chunk 3, giving up' >&2");
    // The blank line in the expected text is the empty standard output, joined by a line feed to
    // standard error's tail.
    EXPECT_EQ(
        errorOf([&] {
            pipeline_.uploadIPA(work_.path() / "App.ipa", "ios", "K", "I", work_.path(), {});
        }).description(),
        "Uploading failed (exit 0).\naltool reported UPLOAD FAILED.\n\nPackage upload failed for chunk 3, "
        "giving up\n");
}

TEST_F(BuildPipelineTest, AToolASignalEndedIsDescribedByTheSignal) {
    // $$ is the process id of the shell running the script, so the script kills itself after its
    // output, and the line it wrote still appears below the signal.
    xcrun_.answer("altool", "echo 'Uploading' >&2; kill -KILL $$");
    auto error =
        errorOf([&] { pipeline_.uploadIPA(work_.path() / "App.ipa", "ios", "K", "I", work_.path(), {}); });
    EXPECT_EQ(error.terminationSignal(), 9);
    EXPECT_EQ(error.description(), "Uploading failed: ended by signal 9 (SIGKILL).\nUploading\n");

    xcrun_.answer("xcodebuild", "kill -SEGV $$");
    error = errorOf([&] { pipeline_.archive(plan(), {}); });
    EXPECT_EQ(error.description(), "Archiving failed: ended by signal 11 (SIGSEGV).\n");
    xcrun_.answer("xcodebuild", "kill -TERM $$");
    EXPECT_EQ(errorOf([&] { pipeline_.exportIPA(plan(), {}); }).description(),
              "Exporting failed: ended by signal 15 (SIGTERM).\n");

    // An exit status that a shell gives for a signal is still an exit.
    xcrun_.answer("xcodebuild", "exit 137");
    // Shells report a child killed by signal 9 as 128 + 9 = 137. Here the tool itself exits with
    // that number, so terminationSignal() stays 0 and the exit wording is used.
    error = errorOf([&] { pipeline_.archive(plan(), {}); });
    EXPECT_EQ(error.terminationSignal(), 0);
    EXPECT_EQ(error.description(), "Archiving failed (exit 137).\n");
}

}  // namespace
}  // namespace vantrel
