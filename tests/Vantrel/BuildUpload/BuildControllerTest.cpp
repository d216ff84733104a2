/*
 * Runs the build controller through whole runs: archive, export, upload, then polling App Store
 * Connect until the build is ready, has failed or takes too long. Scripted tools stand in for
 * xcrun, a scripted client answers for App Store Connect, and the clock moves only when a test
 * advances it. Most tests make a controller, start it, let queued work finish with settle, and
 * then step through the watch with nextPoll. Marker files in the work folder tell the tools to
 * fail, hold or stamp a number. Tests that stop a running tool use the shared worker pool instead.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "tests/Vantrel/BuildUpload/BuildControllerWorld.hpp"
#include "tests/Vantrel/LogicSupport.hpp"
#include "tests/support/ProcessProbe.hpp"

namespace vantrel::app {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::build;
using testing::editable;
using testing::isArchive;
using Kind = BuildController::StatusKind;
using Builds = std::vector<ASCResource<BuildAttributes>>;
using Versions = std::vector<ASCResource<AppStoreVersionAttributes>>;

// The world is a public base so that the arrange functions of FailureCase, which receive the test
// by reference, can reach its members.
class BuildControllerTest : public ::testing::Test, public testing::BuildControllerWorld {};

TEST_F(BuildControllerTest, ARunGoesFromArchiveToAReadyAttachedBuild) {
    std::vector<BuildAttachment> attached;
    QObject::connect(&changes_, &StoreChanges::buildAttached,
                     [&](const BuildAttachment& attachment) { attached.push_back(attachment); });
    auto controller = make();
    controller->startBuild();
    // The status changes inside startBuild itself, before any queued work has run, so the caller
    // sees a busy controller at once.
    EXPECT_EQ(controller->status().kind, Kind::preparing);
    EXPECT_TRUE(controller->isBusy());
    // The clock moves between the start and the work, so the whole 505 s count as time spent
    // before Apple's processing begins.
    clock_.advance(505s);  // the steps take 8m 25s
    settle();
    EXPECT_EQ(controller->status().kind, Kind::processingOnASC);
    EXPECT_EQ(statuses_, (std::vector<Kind>{Kind::preparing, Kind::building, Kind::exporting, Kind::uploading,
                                            Kind::processingOnASC}));
    ASSERT_TRUE(controller->ipaURL().has_value());
    // The archive's files sit two levels down: the app's folder under Builds, then a folder of the
    // run, then the IPA.
    EXPECT_EQ(controller->ipaURL()->parent_path().parent_path(), work_.path() / "Builds" / "com.x.notes");
    EXPECT_EQ(files::readFileIfExists(work_.path() / "build"), "8\n");  // 7 raised past ASC's 5

    // The key folder: under the runtime folder, owner-only while altool ran, gone now.
    const auto calls = xcrun_.calls();
    // Each recorded call keeps its arguments and the key folder it was given, which lets the test
    // look for that folder after the run has removed it.
    const auto upload =
        std::find_if(calls.begin(), calls.end(), [](const auto& c) { return c.arguments[0] == "altool"; });
    ASSERT_NE(upload, calls.end());
    const fs::path keys = upload->keysDir;
    EXPECT_EQ(keys.parent_path(), runtime_.path());
    EXPECT_EQ(keys.filename().string().rfind("pondrel-asc-key-", 0), 0u);
    EXPECT_FALSE(fs::exists(keys));
    const std::string saw = files::readFileIfExists(work_.path() / "altool-saw").value_or("");
    // The tool wrote down the modes it found while running: 700 for the folder, then 600 for the
    // key file. They can't be checked afterwards, as both are gone.
    EXPECT_EQ(saw.rfind("700\n600\n", 0), 0u) << saw;
    // Arguments of a process can be read by others on the same machine, so the key's text must
    // reach the tool through its file and in no argument.
    for (const auto& call : calls)
        for (const auto& argument : call.arguments)
            EXPECT_EQ(argument.find("SECRETKEYTEXT"), std::string::npos);
    EXPECT_EQ(saw.find("SECRETKEYTEXT"), std::string::npos);

    // App Store Connect lists the upload: first still processing, then ready after 12m 5s.
    world_.insert(world_.begin(), build("newbuild1", "8", "PROCESSING"));
    nextPoll();
    ASSERT_TRUE(controller->processingProgress().has_value());
    EXPECT_EQ(controller->processingProgress()->lastState, BuildProcessingState::processing);
    // The exemption is declared as soon as the build is listed, while it is still processing. The
    // same count is checked after completion, because later polls must not declare it again.
    EXPECT_EQ(client_->callCount("setBuildEncryptionExempt"), 1u);
    world_.front().attributes.processingState = "VALID";
    world_.front().attributes.usesNonExemptEncryption = false;
    // The earlier poll took 30 s, so processing lasts 30 + 695 = 725 s, or 12m 5s. With the 505 s
    // of steps that makes 1230 s, the 20m 30s in the message.
    nextPoll(695s);

    EXPECT_EQ(controller->status(),
              (BuildController::Status{Kind::completed,
                                       "Build is ready for review (v8). Took 20m 30s including "
                                       "12m 5s of Apple processing."}));
    EXPECT_FALSE(controller->processingProgress().has_value());
    EXPECT_EQ(controller->readyBuildId(), "newbuild1");
    EXPECT_EQ(controller->readyBuildVersion(), "8");
    EXPECT_EQ(shipped_, std::vector<std::string>{"ios"});
    // Only the last attachment is examined, so the test does not fix how often the signal is sent.
    ASSERT_FALSE(attached.empty());
    EXPECT_EQ(attached.back().versionId, "ver-IOS");
    EXPECT_EQ(attached.back().platform, "IOS");
    EXPECT_EQ(attached.back().appStoreId, "123");
    ASSERT_EQ(notifications_.shown.size(), 1u);
    EXPECT_EQ(notifications_.shown[0].title, "Notes is ready to submit");
    EXPECT_EQ(notifications_.shown[0].body, "Build v8 finished App Store Connect processing.");
    EXPECT_TRUE(notifications_.shown[0].appID.isEmpty());
    EXPECT_EQ(client_->callCount("setBuildEncryptionExempt"), 1u);

    const std::string log = logText(*controller);
    EXPECT_NE(log.find("Using xcrun at "), std::string::npos);
    EXPECT_NE(log.find("MARKETING_VERSION 1.0 matches the editable ASC version"), std::string::npos);
    EXPECT_NE(log.find("Bumped CFBundleVersion to 8 (ASC max was 5)."), std::string::npos);
    EXPECT_NE(log.find("Compiling App"), std::string::npos);
    EXPECT_NE(log.find("Attached iOS build newbuild (v8)"), std::string::npos);
    EXPECT_EQ(log.find("SECRETKEYTEXT"), std::string::npos);
    for (const auto& nameSpace : namespaces_)
        EXPECT_EQ(nameSpace, "app-0a1b2c3d-0000-4000-8000-000000000001");

    // Without a notification server nothing is shown.
    notifications_.available = false;
    controller->startBuild();
    settle();
    // The first run left the project's number at 8, which is now also the highest listed, so this
    // run uploads 9. It is valid on the first poll and completes straight away.
    world_.insert(world_.begin(), build("third001", "9", "VALID"));
    nextPoll();
    EXPECT_EQ(controller->status().kind, Kind::completed);
    EXPECT_EQ(notifications_.shown.size(), 1u);
}

// One way for a run to fail. The arrange step changes the world before the controller is made, the
// message is compared by its start only, and keepsIPA is true for failures that come after a
// finished export.
struct FailureCase {
    const char* name;
    std::function<void(BuildControllerTest&)> arrange;
    const char* messageStart;
    bool keepsIPA;
};

TEST_F(BuildControllerTest, EachFailingStepEndsTheRunWithItsText) {
    const FailureCase cases[] = {
        {"no xcrun", [](BuildControllerTest&) { ::setenv("VANTREL_XCRUN", "/nonexistent/xcrun", 1); },
         "xcrun not found at /nonexistent/xcrun \u2014 install Xcode command-line tools.\nOn Linux, Xcode's "
         "tools "
         "run behind VANTREL_XCRUN (see the README).",
         false},
        {"archive",
         [](BuildControllerTest& t) { files::writeFileAtomically(t.work_.path() / "FAIL_ARCHIVE", ""); },
         "Archiving failed (exit 65).", false},
        {"export",
         [](BuildControllerTest& t) { files::writeFileAtomically(t.work_.path() / "FAIL_EXPORT", ""); },
         "Exporting failed (exit 70).", false},
        {"upload",
         [](BuildControllerTest& t) { files::writeFileAtomically(t.work_.path() / "FAIL_UPLOAD", ""); },
         "Uploading failed", true},
        {"credentials", [](BuildControllerTest& t) { t.keyStored_ = false; },
         "ASC credentials missing: ", true},
        {"locked version",
         [](BuildControllerTest& t) {
             // No version is editable and the latest one, 1.0, is already on sale. The project
             // also says 1.0, so its number can't take another build and the run ends before there
             // is an IPA.
             t.client_->setHandler<Versions>("getEditableAppStoreVersions",
                                             [](const JSON&) { return Versions{}; });
             auto closed = editable("IOS", "1.0");
             closed.attributes.appStoreState = "READY_FOR_SALE";
             t.client_->enqueueAnswer("getRecentAppStoreVersions", Versions{closed});
         },
         "Marketing version 1.0 is locked on App Store Connect (state: ready for sale)", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Read before arrange, because the first case overwrites the variable and the path has to
        // be put back for the following ones.
        const std::string xcrun = xcrun_.path().string();
        c.arrange(*this);
        auto controller = make();
        controller->startBuild();
        settle();
        EXPECT_EQ(controller->status().kind, Kind::failed);
        const std::string message = controller->status().message.toStdString();
        // An rfind from position 0 can match only at the start, so this is a prefix test. The rest
        // of the message may hold output of the tool.
        EXPECT_EQ(message.rfind(c.messageStart, 0), 0u) << message;
        EXPECT_EQ(controller->ipaURL().has_value(), c.keepsIPA);
        EXPECT_FALSE(controller->stage().has_value());
        EXPECT_FALSE(controller->isBusy());
        EXPECT_TRUE(fs::is_empty(runtime_.path()));  // no key folder left behind
        // Reset what the case changed.
        ::setenv("VANTREL_XCRUN", xcrun.c_str(), 1);
        // Removing a marker that is not there is no error, so all three are removed whichever case
        // ran.
        for (const char* marker : {"FAIL_ARCHIVE", "FAIL_EXPORT", "FAIL_UPLOAD"})
            fs::remove(work_.path() / marker);
        keyStored_ = true;
        // Puts back the editable version 1.0 that the locked case took away; without it, every run
        // after that case would fail at the version check.
        client_->setHandler<Versions>("getEditableAppStoreVersions",
                                      [](const JSON&) { return Versions{editable("IOS", "1.0")}; });
    }
    // Error lines of the tools are flagged in the log.
    files::writeFileAtomically(work_.path() / "FAIL_ARCHIVE", "");
    auto controller = make();
    controller->startBuild();
    settle();
    const auto& lines = controller->log().lines();
    const auto banner = std::find_if(lines.begin(), lines.end(),
                                     [](const auto& l) { return l.text == "** ARCHIVE FAILED **"; });
    // Has to be an assertion that stops the test, since the lines below dereference the iterator.
    ASSERT_NE(banner, lines.end());
    EXPECT_TRUE(banner->isError);
    EXPECT_EQ(banner->stage, BuildStage::archiving);
}

// altool logs a refusal behind a time stamp and its process tag, may go on writing for long after it,
// and exits 0: the run fails all the same and never says the upload completed.
TEST_F(BuildControllerTest, ALoggedRefusalFailsTheRunWhateverFollowsIt) {
    // The refusal goes to stderr first, followed by 800 progress lines and a success answer on
    // stdout, with exit code 0. A check that looked only at the exit code, the last lines or the
    // answer would take this for a finished upload.
    xcrun_.answer(
        "altool",
        "echo \"2024-03-01 10:11:12.345 altool[4242:99123] *** Error: Error uploading 'App.ipa'.\" >&2\n"
        "yes 'Uploading package: a long stream of progress lines' | head -n 800 >&2\n"
        "echo '{\"success-message\":\"No errors uploading\"}'\n");
    auto controller = make();
    controller->startBuild();
    settle();
    EXPECT_EQ(controller->status().kind, Kind::failed);
    // The message quotes the refusal from "*** Error" on, without the time stamp and process tag,
    // and gives the exit code as it was, 0.
    EXPECT_EQ(controller->status().message.toStdString(),
              "Uploading failed (exit 0).\n*** Error: Error uploading 'App.ipa'.");
    EXPECT_EQ(logText(*controller).find("Upload to ASC complete."), std::string::npos);
    // The export had succeeded before the upload was refused, so the IPA stays available.
    EXPECT_TRUE(controller->ipaURL().has_value());
}

// A retried chunk's words beside altool's success answer: the upload completed and the watch begins.
TEST_F(BuildControllerTest, AltoolsSuccessAnswerStartsTheWatchWhateverARetrySaid) {
    // The retry line on stderr contains "failed" but is no refusal. Together with the test above
    // it marks the line between words that end a run and words that must not.
    xcrun_.answer("altool",
                  "echo 'Package upload failed for chunk 3, retrying (attempt 2 of 3)' >&2\n"
                  "echo '{\"success-message\": \"No errors uploading App.ipa\", \"product-errors\": []}'\n");
    auto controller = make();
    controller->startBuild();
    settle();
    EXPECT_EQ(controller->status().kind, Kind::processingOnASC);
    EXPECT_NE(logText(*controller).find("Upload to ASC complete."), std::string::npos);
}

TEST_F(BuildControllerTest, AToolASignalEndedFailsTheRunNamingTheSignal) {
    // The script kills its own shell, so there is no exit code to report. SIGKILL can't be caught,
    // which makes the ending certain.
    xcrun_.answer("altool", "kill -KILL $$\n");
    auto controller = make();
    controller->startBuild();
    settle();
    EXPECT_EQ(controller->status().kind, Kind::failed);
    EXPECT_EQ(controller->status().message.toStdString(), "Uploading failed: ended by signal 9 (SIGKILL).\n");
    EXPECT_EQ(logText(*controller).find("Upload to ASC complete."), std::string::npos);
}

TEST_F(BuildControllerTest, RunsThatCannotStartSayWhy) {
    auto controller = make();
    // A scheme made of blanks counts as missing, just like an empty one.
    edit(*controller, [](BuildConfig& c) { c.scheme = " \t"; });
    controller->startBuild();
    EXPECT_EQ(controller->status().message, "Build config incomplete \u2014 pick project and scheme.");
    // The refusal is decided at once, before anything reaches the worker, so no settle is needed.
    EXPECT_EQ(pool_.queued(), 0u);

    // The bundle ID becomes a folder name under Builds. An empty one would mean Builds itself,
    // ".." and "../x" would lead out of it, and "a/b" would make two levels.
    for (const char* bundleId : {"", "..", "../x", "a/b"}) {
        app_.bundleId = bundleId;
        BuildConfig config;
        config.projectPath = project_.string();
        config.scheme = "App";
        // A complete configuration is stored under the odd ID first. Otherwise the run would stop
        // at the incomplete configuration and never get to the check of the ID.
        BuildConfigStore(settings_, mirror()).save(config, bundleId, TargetPlatform::iOS);
        auto odd = make();
        odd->startBuild();
        EXPECT_EQ(odd->status().message, "The app's bundle ID can't name a builds folder.") << bundleId;
        EXPECT_EQ(pool_.queued(), 0u);
    }
    // Covers the whole test: none of the refused starts ran a tool.
    EXPECT_TRUE(xcrun_.calls().empty());
}

TEST_F(BuildControllerTest, ProcessingEndsFailedInvalidOrTimedOut) {
    struct Case {
        const char* state;
        const char* message;
    };
    const Case cases[] = {
        {"FAILED",
         "Apple rejected the build during processing: Build marked FAILED. Check App Store Connect for "
         "details."},
        {"INVALID",
         "Apple rejected the build during processing: Build marked INVALID \u2014 likely missing "
         "entitlements, code signing, or export compliance.. Check App Store Connect for details."},
    };
    for (const auto& c : cases) {
        auto controller = make();
        controller->startBuild();
        settle();
        // The run raised 7 to 8, so the listed build must carry 8 to be taken for the uploaded
        // one.
        world_.insert(world_.begin(), build("n-" + std::string(c.state), "8", c.state));
        nextPoll();
        EXPECT_EQ(controller->status().message, c.message);
        // Together with the number put back to 7, this gives every run the same start. With the
        // listed 8 or the raised number left in place, the next upload would no longer be 8.
        world_.erase(world_.begin());
        files::writeFileAtomically(work_.path() / "build", "7\n", 0644);
    }

    auto controller = make();
    controller->startBuild();
    settle();
    world_.insert(world_.begin(), build("slow0001", "8", "PROCESSING"));
    // A poll moves the clock by 30 s, so 180 of them reach 5400 s exactly, which is still within
    // the limit. The one after that makes 5430 s and ends the watch.
    for (int i = 0; i < 180; ++i)
        nextPoll();
    EXPECT_EQ(controller->status().kind, Kind::processingOnASC);  // 5400 s still polls
    nextPoll();
    EXPECT_EQ(controller->status().message,
              "Apple processing took longer than expected (over 90m 0s). Check App "
              "Store Connect \u2014 the build may still finish.");
}

TEST_F(BuildControllerTest, StopEndsEachPhase) {
    // Before the worker got to it.
    auto controller = make();
    controller->startBuild();
    // Nothing has run yet, since queued work waits for settle. The cancelled run must then end
    // without starting an archive.
    controller->cancel();
    settle();
    EXPECT_EQ(controller->status(), (BuildController::Status{Kind::failed, "Cancelled."}));
    const auto calls = xcrun_.calls();
    EXPECT_TRUE(
        std::none_of(calls.begin(), calls.end(), [](const auto& c) { return c.arguments[1] == "archive"; }));

    // While waiting for App Store Connect: no further request.
    controller->startBuild();
    settle();
    ASSERT_EQ(controller->status().kind, Kind::processingOnASC);
    // Counted before the stop, so that the poll that follows it can be shown to ask nothing more.
    const auto polls = client_->callCount("getRecentBuilds");
    controller->cancel();
    EXPECT_EQ(controller->status().message, "Cancelled while waiting for App Store processing.");
    nextPoll();
    EXPECT_EQ(client_->callCount("getRecentBuilds"), polls);
    EXPECT_TRUE(fs::is_empty(runtime_.path()));
}

TEST_F(BuildControllerTest, StopEndsARunningArchive) {
    files::writeFileAtomically(work_.path() / "HOLD_ARCHIVE", "");
    // The shared pool runs the archive on a thread of its own while this thread goes on to cancel
    // it. With the default pool the held tool would run inside settle, and the test could not act
    // in the meantime.
    auto controller = make(&WorkerPool::shared());
    controller->startBuild();
    // The tool may start before the GUI thread heard of the phase it is in.
    ASSERT_TRUE(testing::processUntil([&] {
        return fs::exists(work_.path() / "ARCHIVING") && controller->status().kind == Kind::building;
    }));
    EXPECT_EQ(controller->status().kind, Kind::building);
    controller->cancel();
    // Cancelling only asks the run to end; the controller stays busy until the worker reports
    // back, so the test has to process events until then.
    ASSERT_TRUE(testing::processUntil([&] { return !controller->isBusy(); }));
    EXPECT_EQ(controller->status().message, "Cancelled.");
    fs::remove(work_.path() / "HOLD_ARCHIVE");
}

TEST_F(BuildControllerTest, StopAndQuitEndAToolThatIgnoresTermination) {
    // The stand-in tools ignore SIGTERM; the runner kills them soon after.
    const PosixProcessRunner quickToKill(std::chrono::milliseconds(50));
    runner_ = &quickToKill;
    files::writeFileAtomically(work_.path() / "IGNORE_TERM", "");
    struct Case {
        const char* hold;
        const char* started;  // where the held tool writes its pid
        bool quit;            // the controller is destroyed, as quitting does
    };
    // Holds the archive and the upload in turn, each once with a stop and once with the controller
    // destroyed. The upload cases matter for the key, which is on disk while that tool runs.
    const Case cases[] = {{"HOLD_ARCHIVE", "ARCHIVING", false},
                          {"HOLD_ARCHIVE", "ARCHIVING", true},
                          {"HOLD_UPLOAD", "UPLOADING", false},
                          {"HOLD_UPLOAD", "UPLOADING", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.hold) + (c.quit ? " quit" : " stop"));
        const auto pidFile = work_.path() / c.started;
        files::writeFileAtomically(work_.path() / c.hold, "");
        auto controller = make(&WorkerPool::shared());
        controller->startBuild();
        // Waits for the line end and not just for the file, because a file that exists may still
        // be empty or hold only part of the pid.
        ASSERT_TRUE(testing::processUntil(
            [&] { return files::readFileIfExists(pidFile).value_or("").find('\n') != std::string::npos; }));
        const pid_t tool = std::stoi(*files::readFileIfExists(pidFile));
        if (c.quit) {
            // Destroying the controller in the middle of a run has to end the tool too. No status
            // can be read afterwards, so the checks below look at the process and the folder
            // alone.
            controller.reset();
        } else {
            controller->cancel();
            ASSERT_TRUE(testing::processUntil([&] { return !controller->isBusy(); }));
            EXPECT_EQ(controller->status().message, "Cancelled.");
        }
        // Asks about the process itself: a controller that is no longer busy would not prove that
        // the tool has ended.
        EXPECT_TRUE(vantrel::testing::awaitGone(tool));
        EXPECT_TRUE(fs::is_empty(runtime_.path()));  // no staged key left
        fs::remove(work_.path() / c.hold);
        // A pid file left here would satisfy the next case's wait at once, with the pid of a tool
        // that is already gone.
        fs::remove(pidFile);
    }
}

TEST_F(BuildControllerTest, FindsTheUploadByTheNumberItsArchiveCarries) {
    // agvtool says 7 (raised to 8); a build phase stamps 1234 into the archive. Someone else's build
    // comes first among the new ones.
    files::writeFileAtomically(work_.path() / "STAMP", "1234");
    auto controller = make();
    controller->startBuild();
    settle();
    ASSERT_EQ(controller->status().kind, Kind::processingOnASC);
    // The foreign build 9 comes first and is still processing. Taking the first new build, or the
    // 8 that was written to the project, would miss the right one; only 1234 from the archive
    // finds it.
    world_.insert(world_.begin(),
                  {build("foreign01", "9", "PROCESSING"), build("stamped1", "1234", "VALID")});
    nextPoll();
    EXPECT_EQ(controller->status().kind, Kind::completed);
    EXPECT_EQ(controller->readyBuildId(), "stamped1");
    EXPECT_EQ(controller->readyBuildVersion(), "1234");
}

// The archive says 8. The snapshot before the upload fails, so App Store Connect's old build 5 is not
// known as old; then another uploader's build comes first. Neither is taken for ours: the watch declares
// and attaches nothing until build 8 is listed.
TEST_F(BuildControllerTest, WaitsForTheArchivedNumberPastOldAndForeignBuilds) {
    files::writeFileAtomically(work_.path() / "STAMP", "8");
    bool snapshotFailed = false;
    // Only the first request with a limit of 30 fails, which is the snapshot taken before the
    // upload. Every later request gets the current list, so the watch itself works normally.
    client_->setHandler<Builds>("getRecentBuilds", [this, &snapshotFailed](const JSON& arguments) {
        if (arguments["limit"] == 30 && !snapshotFailed) {
            snapshotFailed = true;
            throw ASCError::networkFailure("offline");
        }
        return world_;
    });
    auto controller = make();
    controller->startBuild();
    settle();
    // Makes sure the failure really happened; without it the test would pass through the ordinary
    // path and prove nothing about a lost snapshot.
    ASSERT_TRUE(snapshotFailed);
    ASSERT_EQ(controller->status().kind, Kind::processingOnASC);
    // At this poll the list holds only the old build, which must not be taken for new just because
    // the snapshot is lacking.
    nextPoll();
    world_.insert(world_.begin(), build("foreign01", "9", "VALID"));
    nextPoll();
    EXPECT_EQ(controller->status().kind, Kind::processingOnASC);
    EXPECT_EQ(client_->callCount("setBuildEncryptionExempt"), 0u);
    EXPECT_EQ(client_->callCount("attachBuildToAppStoreVersion"), 0u);
    EXPECT_NE(logText(*controller).find("Waiting for ASC to index our new build\u2026"), std::string::npos);

    // Placed behind the foreign build on purpose, so that its number decides and not its place in
    // the list.
    world_.insert(world_.begin() + 1, build("ours0008", "8", "VALID"));
    nextPoll();
    EXPECT_EQ(controller->status().kind, Kind::completed);
    EXPECT_EQ(controller->readyBuildId(), "ours0008");
    EXPECT_EQ(controller->readyBuildVersion(), "8");
    EXPECT_EQ(client_->calls("attachBuildToAppStoreVersion").front().arguments["buildId"], "ours0008");
}

TEST_F(BuildControllerTest, AClearedConfigurationBuildsRelease) {
    auto controller = make();
    // The empty text is stored as it is; Release is put in its place only when the archive command
    // and the log line are made.
    edit(*controller, [](BuildConfig& c) { c.configuration = ""; });
    controller->startBuild();
    settle();
    const auto calls = xcrun_.calls();
    const auto archive = std::find_if(calls.begin(), calls.end(), isArchive);
    ASSERT_NE(archive, calls.end());
    const auto flag = std::find(archive->arguments.begin(), archive->arguments.end(), "-configuration");
    // Stops the test if the flag is absent, because the value is read from the argument after it.
    ASSERT_NE(flag, archive->arguments.end());
    EXPECT_EQ(*std::next(flag), "Release");
    EXPECT_NE(logText(*controller).find("Starting archive of App (Release)"), std::string::npos);
    EXPECT_EQ(controller->config().configuration, "");  // the field keeps what the user left
}

TEST_F(BuildControllerTest, ASecondStartStopsTheFirstAndStartsAfterItEnded) {
    auto controller = make();
    int ended = 0;
    QObject::connect(controller.get(), &BuildController::runEnded, [&] { ++ended; });
    // The second call comes before any queued work has run. It cancels the first run and waits its
    // turn, and the status stays at preparing throughout.
    controller->startBuild();
    controller->startBuild();
    EXPECT_EQ(controller->status().kind, Kind::preparing);
    settle();
    // Only the stopped run has ended, as the second is still waiting for App Store Connect. One
    // archive and one version bump show that the first was stopped before it reached either.
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(controller->status().kind, Kind::processingOnASC);
    const auto calls = xcrun_.calls();
    EXPECT_EQ(std::count_if(calls.begin(), calls.end(), isArchive), 1);
    EXPECT_EQ(std::count_if(calls.begin(), calls.end(),
                            [](const auto& c) { return c.arguments[1] == "next-version"; }),
              1);
}

TEST_F(BuildControllerTest, FollowsItsStoredConfigurationAndReportsAFailedSave) {
    auto controller = make();
    EXPECT_TRUE(controller->config().autoDeclareEncryptionExempt);
    // The per-app Settings tab turns compliance off through the same store.
    BuildConfig elsewhere = controller->config();
    elsewhere.autoDeclareEncryptionExempt = false;
    // Saves through another store object over the same settings. The controller's configuration
    // must show the change at once, without being told to reload.
    BuildConfigStore(settings_, mirror()).save(elsewhere, app_.bundleId, TargetPlatform::iOS);
    EXPECT_FALSE(controller->config().autoDeclareEncryptionExempt);
    BuildConfig edit = controller->config();
    edit.configuration = "Debug";
    controller->editConfig(edit);
    // The edit touches only the build configuration's name, so saving it must not bring back the
    // switch that was turned off elsewhere.
    EXPECT_FALSE(BuildConfigStore(settings_, mirror())
                     .load(app_.bundleId, TargetPlatform::iOS)
                     .autoDeclareEncryptionExempt);
    EXPECT_TRUE(controller->lastSavedAt().has_value());
    EXPECT_FALSE(controller->lastSaveError().has_value());
}

TEST_F(BuildControllerTest, PlatformAndSchemesFollowTheProject) {
    // Prints the listing in the layout of xcodebuild, with the schemes indented below their
    // heading.
    xcrun_.answer(
        "xcodebuild",
        "printf 'Information about project \"App\":\\n    Schemes:\\n        App\\n        AppMac\\n'");
    auto controller = make();
    controller->selectPlatform(TargetPlatform::iOS);
    EXPECT_EQ(pool_.queued(), 0u);  // the current platform changes nothing

    controller->selectPlatform(TargetPlatform::macOS);
    // Nothing is stored for macOS yet, so switching shows that platform's default and not the iOS
    // values.
    EXPECT_EQ(controller->config(), BuildConfigStore::defaultConfig(TargetPlatform::macOS));
    EXPECT_EQ(controller->status().kind, Kind::idle);  // no project: nothing to list

    controller->setProject(QString::fromStdString(project_.string()));
    EXPECT_EQ(controller->status().kind, Kind::discoveringSchemes);
    // Both listings are queued by now. The result of the first must be dropped, or it could
    // overwrite what the second one found.
    controller->setProject(QString::fromStdString(project_.string()));  // supersedes the first listing
    settle();
    EXPECT_EQ(controller->status().kind, Kind::idle);
    EXPECT_EQ(controller->schemesAvailable(), (std::vector<std::string>{"App", "AppMac"}));
    EXPECT_EQ(controller->config().scheme, "App");
    // The listing fills in the scheme and also saves it, under the platform that is selected now.
    EXPECT_EQ(BuildConfigStore(settings_, mirror()).load(app_.bundleId, TargetPlatform::macOS).scheme, "App");

    // Stop ends a listing.
    controller->discoverSchemes();
    EXPECT_TRUE(controller->isBusy());
    controller->cancel();
    // A listing ends at once on cancel, unlike an archive that has to be waited for. The work
    // still queued runs in settle and must not change the status any more.
    EXPECT_FALSE(controller->isBusy());
    settle();
    EXPECT_EQ(controller->status().kind, Kind::idle);

    xcrun_.answer("xcodebuild", "echo 'no such project' >&2; exit 66");
    controller->discoverSchemes();
    settle();
    EXPECT_EQ(controller->status().kind, Kind::failed);
    EXPECT_EQ(controller->status().message.toStdString().rfind("Could not list schemes: ", 0), 0u);
    // The schemes found earlier are cleared by the failure, so none can be picked from an outdated
    // list.
    EXPECT_TRUE(controller->schemesAvailable().empty());

    EXPECT_TRUE(BuildController::isProjectPath("/p/App.xcodeproj"));
    EXPECT_TRUE(BuildController::isProjectPath("/p/App.xcworkspace"));
    // The ending is compared with its exact case.
    EXPECT_FALSE(BuildController::isProjectPath("/p/App.XCODEPROJ"));
    EXPECT_FALSE(BuildController::isProjectPath("/p/Package.swift"));
}

// Fractions are cut off and not rounded, so 59.9 gives 59s. Minutes are never turned into hours:
// 3725 s is 62 times 60 plus 5, hence "62m 5s". A negative time, as after the clock was set back,
// reads as 0s.
TEST(BuildControllerDurationTest, WholeSecondsAndMinutes) {
    const std::pair<double, const char*> cases[] = {{45, "45s"},   {59.9, "59s"},    {60, "1m 0s"},
                                                    {65, "1m 5s"}, {3725, "62m 5s"}, {5400, "90m 0s"},
                                                    {-3, "0s"}};
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ(BuildController::formatDuration(seconds), text) << seconds;
}

}  // namespace
}  // namespace vantrel::app
